/*
 * Runs the container reads of an upload as a table of entries, each naming a display command, a
 * protocol file and a parser. ReadOne takes one entry through removal of the old file, display and
 * parsing into the staged copy, and the first failure ends the run. The order of the table
 * matters, because later parsers use what earlier entries left in files or tables. With the
 * configuration, the follow-up steps for names, hunt groups and classes of service then work on
 * the filled copy.
 */
#include "core/upload/CardContainerReads.h"

#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/upload/CardContainers.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/HandsetContainers.h"
#include "core/upload/HuntGroupCodes.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadFixups.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <functional>

namespace cordavo {

namespace {

using Parser = std::function<ContainerParseReport(FolderDatabase&, int amoLang, const QString& file)>;

// Kind selects the protocol file for both the upload run and the parser, so the two cannot point
// at different files.
struct ContainerRead {
    const char* Name; // of the status lines
    QString Command;
    int Kind;
    Parser Parse; // none: the answer is read by a later parser
};

// Displays one container into its protocol file and parses it. The old file goes first, so a display that
// did not come back leaves nothing another run or node left behind to be read.
bool ReadOne(ReadBackRun& run, const ContainerRead& read, Feedback& fb, QString& error) {
    run.Status(QString("Start reading ") + read.Name);
    const QString file = ProtocolFileName(read.Kind);
    if (!run.Offline) {
        QFile::remove(file);
        if (!WriteWorkFile({read.Command}, fb)) {
            error = Translate("Die Arbeitsdatei konnte nicht geschrieben werden.") + " (" + read.Name + ")";
            return false;
        }
        UploadRunRequest request;
        request.Kind = read.Kind;
        request.Link = run.Link;
        const UploadRunOutcome outcome = UploadRun(request, fb);
        if (!outcome.Completed) {
            // The flag is sticky: once set it stays set. It is raised when the display did not run
            // at all, not when it ran and failed to complete.
            run.Stopped = run.Stopped || !outcome.Ran;
            error = QString(read.Name) + ": " + UploadRunOutcomeText(outcome);
            return false;
        }
    }
    // The staged copy is opened for this one parser and released at the end of the block. An entry
    // without a parser leaves only its file behind.
    if (read.Parse) {
        FolderDatabase db(run.StagedFolder);
        const ContainerParseReport report = read.Parse(db, run.AmoLang, file);
        // A failure stops the read, whereas skipped records, missing rows and notices are gathered
        // into one message and the read goes on.
        if (!report.Failure.isEmpty()) {
            error = report.Failure;
            return false;
        }
        if (!report.Skipped.isEmpty() || !report.MissingRows.isEmpty() || !report.Notices.isEmpty() ||
            report.WithoutEnhancedData > 0)
            fb.Inform(report.Text(read.Name), false);
    }
    run.Status(QString("End reading ") + read.Name);
    return true;
}

} // namespace

QString ContainerFilter(int amoLang, const QString& ltu, const QString& slot) {
    // Only when both parts are empty is there no filter; with one of them empty the filter is
    // still built, with that value left blank.
    if (ltu.isEmpty() && slot.isEmpty()) return QString();
    return amoLang != 0 ? ",TYPE=DATA,LTU=" + ltu + ",SLOT=" + slot
                        : ",TYP=DATEN,LTU=" + ltu + ",EBT=" + slot;
}

// The filter brings its own leading comma, so an empty one simply closes the command: type CDAC in
// English gives "DISP-BRQB:CTYPE=CDAC;".
QString ContainerDisplayCommand(int amoLang, const QString& type, const QString& filter) {
    return (amoLang != 0 ? "DISP-BRQB:CTYPE=" : "AB-BRQB:CTYP=") + type + filter + ";";
}

CommandResult ReadCardContainers(ReadBackRun& run, bool statistics, bool configuration, Feedback& fb) {
    if (run.StagedFolder.isEmpty())
        return CommandResult::Failure(Translate("Keine Arbeitskopie der Datenbank."));
    const int lang = run.AmoLang;
    const BuildProfile& build = run.build();
    try {
        // The version is set in the staged copy and in the run together, before any container is
        // read, so that both hold the same value for the steps that follow.
        FolderDatabase(run.StagedFolder).Exec("UPDATE GLOBAL SET QMX_VERS = ?", {build.OwnQmxVersion});
        run.QmxVers = build.OwnQmxVersion;
        const QString filter = run.OneBoardUpload() ? ContainerFilter(lang, run.Ltu, run.Slot) : QString();
        auto command = [&](const char* type) { return ContainerDisplayCommand(lang, type, filter); };
        QList<ContainerRead> reads;
        // Needed by both kinds of read, but listed once, so asking for both does not display it
        // twice.
        if (statistics || configuration)
            reads << ContainerRead{"Base Station Status Container", command("BSSC"), PrtBssc,
                                   ParseBsscLogAll};
        // The lambda fits a parser that also needs the build profile to the common Parser
        // signature. It holds the profile by reference, which is valid because the list does not
        // outlive this function.
        if (statistics)
            reads << ContainerRead{"Base Station Dynamic Container", command("BSDC"), PrtBsdc,
                                   [&build](FolderDatabase& db, int l, const QString& f) {
                                       return ParseBsdcLogAll(db, l, f, build);
                                   }}
                  << ContainerRead{"Common Data Dynamic Container", command("CDDC"), PrtCddc, ParseCddcLog};
        if (configuration) {
            const QString dbc = ProtocolFileName(PrtDbc);
            // The system type comes before the global container because ParseGacLog reads the file
            // of the "REG-DBC;" answer. The global container must in turn precede the common ones,
            // whose parsers look up the node number it stores for each board.
            reads << ContainerRead{"Base Station Admin Container", command("BSAC"), PrtBsac, ParseBsacLog}
                  << ContainerRead{"Pexon Type", "REG-DBC;", PrtDbc, {}}
                  << ContainerRead{"Global Data Admin Container",
                                   lang != 0 ? "DISP-BRQB:CTYPE=GAC,TYPE=DATA;"
                                             : "AB-BRQB:CTYP=GAC,TYP=DATEN;",
                                   PrtGac,
                                   [dbc](FolderDatabase& db, int l, const QString& f) {
                                       return ParseGacLog(db, l, f, dbc);
                                   }}
                  << ContainerRead{"Common Data Admin Container", command("CDAC"), PrtCdac,
                                   [&build](FolderDatabase& db, int l, const QString& f) {
                                       return ParseCdacLog(db, l, f, build);
                                   }}
                  << ContainerRead{"Common Data Status Container", command("CDSC"), PrtCdsc, ParseCdscLog}
                  << ContainerRead{"Portable Part Admin Container", command("PPAC"), PrtPpac, ParsePpacLog}
                  << ContainerRead{"Portable Part Status Container", command("PPSC"), PrtPpsc,
                                   [&build](FolderDatabase& db, int l, const QString& f) {
                                       return ParsePpscLog(db, l, f, build);
                                   }};
        }
        // Containers parsed before a failure stay in the staged copy; nothing is undone here.
        for (const ContainerRead& read : reads) {
            QString error;
            if (!ReadOne(run, read, fb, error)) return CommandResult::Failure(error);
        }
        // A read of statistics alone ends here; the steps below concern the configuration only.
        if (!configuration) return {};
        if (CommandResult names = UpdateMaintenanceNames(run); !names) return names;
        // There are three results: an error ends the run, true reads the hunt group codes, false
        // goes straight on to the check.
        const Result<bool> numbering = QueryVirtualNumbering(run, fb);
        if (!numbering) return CommandResult::Failure(numbering.Error());
        if (numbering.Value()) {
            const QString offline = run.Offline ? " -offline" : "";
            run.Status(Translate("Start VNR SA prufen") + offline);
            if (CommandResult codes = ReadHuntGroupCodes(run, fb); !codes) return codes;
            run.Status(Translate("Ende VNR SA prufen") + offline);
        }
        run.Status(Translate("Uberprufen der SA-Konfiguration"));
        // Runs whether or not the codes were read above.
        if (CommandResult check = CheckVnrHuntGroups(run, fb); !check) return check;
        run.Status(Translate("Ende uberprufen der SA-Konfiguration"));
        run.Status(Translate("Start COS Update"));
        {
            // The block releases the database before the end of the update is told.
            FolderDatabase db(run.StagedFolder);
            UpdateGlobalCos(db);
        }
        run.Status(Translate("Ende COS Update"));
    } catch (const StoreError& e) {
        // Turns a database error from any step above into a failed result, so callers need not
        // catch it.
        return CommandResult::Failure(e.Message());
    }
    return {};
}

} // namespace cordavo
