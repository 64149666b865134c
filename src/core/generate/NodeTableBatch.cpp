#include "core/generate/NodeTableBatch.h"

#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QFile>
#include <QFileInfo>

namespace cordavo {

bool GenerateNodeTableBatch(TGenerationDriver& driver) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.directory = GetBatchDir();
    request.fileName = QStringLiteral("NodeTable.amo");
    request.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
    const QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return false;
    Program().Settings().WriteString("SavePath", "Stapel", QFileInfo(chosen).absolutePath());

    TGenerateParam& gen = driver.GenerateParam;
    const QString work = driver.NodeFile("NodeTable.amo.part");
    bool written = false;
    try {
        gen.SetOutputFile(work);
        if (gen.OpenFile(1)) {
            driver.BindTables();
            driver.OpenTables();
            // The prompt is a template too: it comes from this node's set.
            driver.SetNodeTemplateContext();
            GenerateMacroPrompt(gen);
            TSectionContext ctx(gen, driver.TableGlobal, driver.TableKRMB, driver.TableKRMB2,
                                driver.NodeDir());
            ctx.Node = &driver.Session();
            GenerateNodeTable(ctx, 2);
            gen.CloseFile(1);
            driver.CloseTables();
            ReportSkipped(ctx);
            written = CopyBatchFile(work, chosen, false);
            if (!written)
                ShowMsg(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen,
                        MessageKind::Error, BtnOk, false);
        }
    } catch (const std::exception& e) {
        try {
            gen.CloseFile(1);
        } catch (const std::exception&) {
        }
        driver.CloseTables();
        if (const auto* store = dynamic_cast<const StoreError*>(&e))
            ShowMsg(store->Message(), MessageKind::Error, BtnOk, false);
    }
    QFile::remove(work);
    if (written)
        ShowMsg(Translate("Der Stapel wurde in die Datei geschrieben:") + " " + chosen,
                MessageKind::Information, BtnOk, false);
    return written;
}

} // namespace cordavo
