#include "core/generate/NodeTableBatch.h"

#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/base/Settings.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileInfo>

namespace cordavo {

bool GenerateNodeTableBatch(TGenerationDriver& driver, GenerationRequest& request) {
    const TGenerationDriver::Running running(driver, request);
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.directory = GetBatchDir();
    choice.fileName = QStringLiteral("NodeTable.amo");
    choice.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
    const QString chosen = request.ChosenFile(choice);
    if (chosen.isEmpty()) return false;
    request.RememberBatchFolder(chosen);

    TGenerateParam& gen = driver.GenerateParam;
    const QString work = driver.NodeFile("NodeTable.amo.part");
    bool written = false;
    const qsizetype errorsBefore = ErrorsTold(request.Fb);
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
                request.Fb.Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen,
                                 false);
        }
    } catch (const std::exception& e) {
        try {
            gen.CloseFile(1);
        } catch (const std::exception&) {
            // The batch failed already and is not copied: a failing close adds nothing.
        }
        driver.CloseTables();
        // The generator tells its file errors where they happen; a database error or anything nobody told yet
        // (a part file that could not be written) is told here.
        if (dynamic_cast<const StoreError*>(&e) || ErrorsTold(request.Fb) == errorsBefore)
            request.Fb.Error(QString::fromUtf8(e.what()), false);
    }
    QFile::remove(work);
    if (written)
        request.Fb.Inform(Translate("Der Stapel wurde in die Datei geschrieben:") + " " + chosen, false);
    return written;
}

} // namespace cordavo
