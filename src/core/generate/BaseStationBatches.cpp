#include "core/generate/BaseStationBatches.h"

#include "core/app/MainSession.h"
#include "core/app/MainTables.h"
#include "core/app/MessageBox.h"
#include "core/app/Translation.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/StoreError.h"

namespace cordavo {

bool GenerateBSStandortDelta(MainTables& tables, TGenerateParam& gen, const BatchOutput& output) {
    RecordSet& bs = tables.TableBS;
    const QString batchFile = CurrentDbPath + "/" + kBSNameBatchFile;
    bool outputOpen = false;
    try {
        tables.BindTables();
        tables.OpenTables();
        gen.Res.TableKRMB = &tables.TableKRMB;
        gen.Res.TableGlobal = &tables.TableGlobal;
        gen.Res.TableUser = &tables.TableUser;
        gen.Res.TableStat = &tables.TableStat;
        gen.Res.TableBRQNode = &tables.TableBRQNode;
        gen.Res.TableBS = &bs;
        // The node's own template set, not whichever another window selected last.
        RecordSet& global = tables.TableGlobal;
        global.First();
        SetTemplateContext(int(global.FieldByName("PEXON_VERS").AsInteger()),
                           int(global.FieldByName("QMX_VERS").AsInteger()),
                           int(global.FieldByName("AMO_LANG").AsInteger()), false);

        bs.Close();
        bs.SetFilter("CHANGED = ?", {1});
        bs.Open();
        gen.SetOutputFile(batchFile);
        if (!gen.OpenFile(1)) throw TextFileError(0, batchFile); // reported by OpenFile
        outputOpen = true;

        qint64 locatedBoard = -1;
        for (bs.First(); !bs.Eof();) {
            const qint64 board = bs.FieldByName("KRMB").AsInteger();
            if (board != locatedBoard) {
                if (!tables.TableKRMB.FindKey({board})) {
                    ShowMsg(Translate("Error in GenerateBSStandortDelta"), MsgError, BtnOk, false);
                    bs.Next();
                    continue;
                }
                locatedBoard = board;
            }
            gen.Res.Port = int(bs.FieldByName("Port").AsInteger());
            if (!bs.FieldByName("Rufnummer").AsString().isEmpty()) gen.ProcessTemplate(TplBSName);
            bs.Edit();
            bs.FieldByName("CHANGED").SetAsInteger(0);
            bs.Post();
            bs.Next();
        }
        bs.Close();
        bs.SetFilter(QString());
        gen.CloseFile(1);
        outputOpen = false;
        if (output) output(batchFile);
        tables.CloseTables();
        return true;
    } catch (const std::exception& e) {
        // File errors of the generator were reported where they happened; database errors are shown here.
        if (const auto* store = dynamic_cast<const StoreError*>(&e))
            ShowMsg(store->Message(), MsgError, BtnOk, false);
        bs.Close();
        bs.SetFilter(QString());
        if (outputOpen) {
            try {
                gen.CloseFile(1);
            } catch (const std::exception&) {
            }
        }
        tables.CloseTables();
        return false;
    }
}

} // namespace cordavo
