#include "core/generate/BaseStationBatches.h"

#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/StoreError.h"

#include <functional>
#include <optional>

namespace cordavo {

namespace {

void WriteLocations(TGenerationDriver& driver) {
    TGenerateParam& gen = driver.GenerateParam;
    RecordSet& bs = driver.TableBS;
    bs.Close();
    bs.SetFilter("CHANGED = ?", {1});
    bs.Open();
    qint64 locatedBoard = -1;
    for (bs.First(); !bs.Eof();) {
        const qint64 board = bs.FieldByName("KRMB").AsInteger();
        if (board != locatedBoard) {
            if (!driver.TableKRMB.FindKey({board})) {
                driver.Fb().Error(Translate("Error in GenerateBSStandortDelta"), false);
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
}

// Tables and generator of the driver on its node, the node's template set, the output file in the
// node folder; body writes; the database changes are kept only when the batch was written whole and handed
// on.
bool WriteNodeBatch(TGenerationDriver& driver, GenerationRequest& request, const QString& fileName,
                    const std::function<void()>& body) {
    // The batch settles the records it sends: none of it on a node held read-only.
    if (driver.Session().ReadOnly()) {
        request.Fb.Error(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + driver.NodeDir(), false);
        return false;
    }
    const TGenerationDriver::Running running(driver, request);
    TGenerateParam& gen = driver.GenerateParam;
    const QString batchFile = driver.NodeDir() + "/" + fileName;
    bool outputOpen = false;
    std::optional<Transaction> tx;
    const qsizetype errorsBefore = ErrorsTold(request.Fb);
    try {
        driver.BindTables();
        driver.OpenTables();
        driver.SetNodeTemplateContext();
        tx.emplace(driver.Db);
        gen.SetOutputFile(batchFile);
        if (!gen.OpenFile(1)) throw TextFileError(0, batchFile); // reported by OpenFile
        outputOpen = true;
        body();
        outputOpen = false;
        gen.CloseFile(1);
        // The records say what the PBX holds: they keep their new states only once the batch went out (or
        // into the chosen file). A send that failed leaves them pending for the next delta generation.
        if (!driver.OutputBatch(batchFile, request)) {
            tx.reset();
            driver.CloseTables();
            return false;
        }
        tx->Commit();
    } catch (const std::exception& e) {
        // The generator tells its file and database errors where they happen; a database error or anything
        // nobody told yet (a batch that could not be written) is told here.
        if (dynamic_cast<const StoreError*>(&e) || ErrorsTold(request.Fb) == errorsBefore)
            request.Fb.Error(QString::fromUtf8(e.what()), false);
        driver.TableBS.Close();
        driver.TableBS.SetFilter(QString());
        if (outputOpen) {
            try {
                gen.CloseFile(1);
            } catch (const std::exception&) {
                // The batch failed already and is not handed on: a failing close adds nothing.
            }
        }
        tx.reset();
        driver.CloseTables();
        return false;
    }
    driver.CloseTables();
    return true;
}

} // namespace

bool GenerateDirectBatch(TGenerationDriver& driver, GenerationRequest& request, bool withPrompt) {
    return WriteNodeBatch(driver, request, kDirectBatchFile, [&driver, withPrompt] {
        TGenerateParam& gen = driver.GenerateParam;
        if (withPrompt) gen.ProcessTemplate(TplLinkoraPrompt);
        RecordSet& boards = driver.TableKRMB;
        for (boards.First(); !boards.Eof(); boards.Next())
            if (!GenerateBaseStations(gen, true)) throw std::runtime_error("reported by the generator");
    });
}

bool GenerateBSStandortDelta(TGenerationDriver& driver, GenerationRequest& request) {
    return WriteNodeBatch(driver, request, kBSNameBatchFile, [&driver] { WriteLocations(driver); });
}

} // namespace cordavo
