/*
 * Carries out one upload of a node and reports on it, with small conversions between dialog
 * choices, upload type bits and board positions alongside. RunNodeUpload copies the request into a
 * ReadBackRun, which the later steps share, and lets them work on a staged copy of the node
 * folder. A configuration upload reads and parses the answers first and then goes through
 * StatisticsFlow, while a statistics upload goes through StatisticsFlow alone. A failed step ends
 * in one closure that logs the abort and fills the outcome. The staged copy is installed after the
 * last stop check, so the order of the steps matters.
 */
#include "core/app/NodeUpload.h"

#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/boards/ShelfUploads.h"
#include "core/db/NodeSession.h"
#include "core/generate/DataSubscribers.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/upload/CardContainerReads.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadFixups.h"
#include "core/upload/UploadQueries.h"
#include "core/upload/UploadStaging.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace cordavo {

namespace {

constexpr const char* kAbort = "*****Abbruch*******";
constexpr const char* kAborted = "Upload abgebrochen";

// The one reporting path of a run: a status line goes to the run's memo; a log line, and in an unattended
// run every message for the user, becomes a line with its kind's prefix in the result list (interactive:
// in the memo, while the messages are shown through the caller's Feedback).
class UploadReport {
public:
    // The two handlers capture this, so the report must stay where it was built while fb is in
    // use. The request, run, outcome and outer Feedback are held by reference and have to outlive
    // it.
    UploadReport(const NodeUploadRequest& request, ReadBackRun& run, NodeUploadOutcome& out, Feedback& outer)
        : request_(request), run_(run), out_(out), outer_(outer) {
        fb.OnNotice = [this](const Notice& n) {
            if (request_.Unattended)
                Log(n.text, n.kind, n.translate);
            else
                outer_.Tell(n.kind, n.text, n.translate);
        };
        // Nobody answers an unattended run: every question takes its default.
        fb.OnQuestion = [this](const Question& q) {
            return request_.Unattended ? q.defaultAnswer : outer_.Ask(q);
        };
    }
    // Information has no prefix. With translate set, prefix and text go through Translate as one
    // string; callers that join translated pieces with values leave it false and pass the finished
    // text.
    void Log(const QString& text, MessageKind kind = MessageKind::Information, bool translate = false) {
        const QString prefix = kind == MessageKind::Warning ? Translate("Warnung:") + " "
                               : kind == MessageKind::Error ? Translate("Fehler:") + " "
                                                            : QString();
        const QString line = translate ? Translate(prefix + text) : prefix + text;
        if (request_.Unattended)
            out_.ResultList << line;
        else
            run_.Status(line);
    }
    Feedback fb;

private:
    const NodeUploadRequest& request_;
    ReadBackRun& run_;
    NodeUploadOutcome& out_;
    Feedback& outer_;
};

// A stop can come from the run itself, from its link or from the caller's callback. The link is
// asked only when the run is online, and the callback is tested first because calling an empty
// std::function throws.
bool Stopped(const ReadBackRun& run) {
    return run.Stopped || (!run.Offline && run.link()->Stop) || (run.StopRequested && run.StopRequested());
}

// The node checks of the end report: the data-subscriber findings go into the memo.
void ReportNodeCheck(ReadBackRun& run) {
    // Reads the staged copy, because the node's own folder does not hold the new data until
    // Install has run.
    FolderDatabase db(run.StagedFolder, FolderDatabase::Mode::ReadOnly);
    RecordSet global(db, QStringLiteral("GLOBAL"));
    RecordSet boards(db, QStringLiteral("KRMB"));
    RecordSet users(db, QStringLiteral("USER"));
    global.Open();
    boards.Open();
    users.Open();
    // The GLOBAL record set is placed on its first record before the check receives it.
    global.First();
    QStringList lines;
    // A true result ends the report without a line; the findings are framed and printed only on
    // false.
    if (MdcNodeCheck(boards, users, global, lines)) return;
    run.Status(" ");
    run.Status("******************");
    for (const QString& line : lines)
        run.Status(line);
    run.Status("******************");
    run.Status(" ");
}

// The end report of the container reads.
void EndReport(ReadBackRun& run, UploadReport& report) {
    // Reached only after the container reads have succeeded and no stop was seen, so the report
    // never describes a half-read node.
    ReportNodeCheck(run);
    if (run.QmxVersionRaised)
        report.Log(Translate("Upload ist durchgeführt mit QMX-Version") + " '" +
                   (run.QmxVers == 4 ? "V2.3" : "V2.3 EN") + "'");
    // MultiNodeState picks at most one of the three messages; a value other than 1, 2 or 3 logs
    // nothing.
    if (run.MultiNodeState == 1)
        report.Log("Multi-Knoten in der Pexon erkannt (abgesetzte Shelves).", MessageKind::Information, true);
    if (run.MultiNodeState == 2)
        report.Log(
            "Multi-Knoten in der Pexon erkannt (abgesetzte Shelves). ZDV konnte die Hauptknotennummer nicht "
            "eindeutig ermitteln. Der Knoten mit der niedrigsten LTU-Nummer wird als Hauptknoten angenommen. "
            "Eventuell Konfiguration in ZDV ändern.",
            MessageKind::Information, true);
    // State 3 is logged as an error but does not fail the run: this function returns nothing, and
    // StatisticsFlow goes on to return success.
    if (run.MultiNodeState == 3)
        report.Log(
            Translate("Multi-Knoten in der Pexon erkannt (abgesetzte Shelves). Bei abgesetzten Shelves darf "
                      "jeweils nur eine Knotennummer einer LTU-Nr. zugeordnet sein!") +
                " \r\n" +
                Translate(
                    "Konfigurationsfehler: Es gibt in der Pexon mehr als 1 BRQ-Knoten-Nr., die mehreren "
                    "LTUs zugeordnet ist."),
            MessageKind::Error);
}

// The statistics flow: the base-station ids emptied, the board states, the statistics rows and the card
// containers. S: statistics, C: configuration.
CommandResult StatisticsFlow(ReadBackRun& run, bool s, bool c, UploadReport& report) {
    // Each step returns early on failure, so the later ones can count on the earlier ones having
    // finished.
    if (CommandResult r = ClearBaseStationIds(run); !r) return r;
    // A failed read and a stop share this exit. The last error recorded in fb becomes the reason,
    // and when there is none, the general abort text takes its place.
    if (!ReadBoardStates(run, report.fb) || Stopped(run))
        return CommandResult::Failure(report.fb.LastError().isEmpty() ? Translate(kAborted)
                                                                      : report.fb.LastError());
    if (s) {
        // The block limits the life of db: it is destroyed before the card containers are read.
        FolderDatabase db(run.StagedFolder);
        PrepareStatRows(run, db);
    }
    if (CommandResult r = ReadCardContainers(run, s, c, report.fb); !r) return r;
    // Checked again after the longer read, so that a stopped run gives no end report and its copy
    // is never installed.
    if (Stopped(run)) return CommandResult::Failure(Translate(kAborted));
    EndReport(run, report);
    return {};
}

// A node of a network read as a single node loses its network flag; either way the memo says so.
void ReportNetworkFlag(ReadBackRun& run, bool asNetworkNode) {
    // Looks in the node's own folder, not in the staged copy, which is why the caller runs it
    // after Install. Without a flag file nothing is reported.
    const QString flag = QDir(run.NodeFolder).filePath(QStringLiteral("NetFlag.zdv"));
    if (!QFileInfo::exists(flag)) return;
    QString text = Translate("Der Knoten ist Teil eines Netzes.");
    // The file is removed only for a node read as a single one, and the deletion is mentioned only
    // if the removal succeeded.
    if (!asNetworkNode && QFile::remove(flag))
        text += " " + Translate("Die Netzkennung wurde in ZDV gelöscht.");
    run.Status(text);
}

// The temporary database lives until the end of the full expression, long enough for the query and
// the conversion to text.
QString ConnectionName(const QString& folder) {
    return FolderDatabase(folder, FolderDatabase::Mode::ReadOnly)
        .QueryValue("SELECT CONN_NAME FROM GLOBAL")
        .toString();
}

} // namespace

// Any choice other than 0 and 1 means statistics alone. Example: choice 1 for one board without
// the PBX gives 0x1 + 0x2 + 0x10 + 0x8 = 0x1B.
int ComposeUploadType(int choice, bool oneBoard, bool fromPbx) {
    int type = choice == 0   ? kUploadConfiguration
               : choice == 1 ? kUploadConfiguration | kUploadStatistics
                             : kUploadStatistics;
    if (!fromPbx) type |= kUploadOffline;
    if (oneBoard) type |= kUploadOneBoard;
    return type;
}

// The list has no entries for 6 to 9, so the offset changes after position 4: position 4 gives 5,
// position 5 gives 10.
int PinArtOfPosition(int position) {
    return position <= 4 ? position + 1 : position + 5;
}

// Undoes PinArtOfPosition for 1 to 5 and 10 to 15: 12 goes back to position 7, 5 to position 4.
int PositionOfPinArt(int pinArt, bool versionKnown) {
    if (!versionKnown || pinArt < 1) return 0;
    return pinArt >= 10 && pinArt <= 15 ? pinArt - 5 : pinArt - 1;
}

// Gives 17 consecutive slots and 18 in steps of six, 35 items in all; 18 itself is not among them.
QStringList UploadSlotItems() {
    QStringList items;
    for (int slot = 1; slot <= 17; ++slot)
        items << QString::number(slot);
    for (int slot = 19; slot <= 121; slot += 6)
        items << QString::number(slot);
    return items;
}

// Text that is not a number turns into 0 before the query, so a blank field looks for a board
// whose column holds 0.
int BoardNumberAt(const QString& nodeFolder, const QString& ltg, const QString& ltu, const QString& slot) {
    return FolderDatabase(nodeFolder, FolderDatabase::Mode::ReadOnly)
        .QueryValue("SELECT KRMB FROM KRMB WHERE LTG = ? AND LTU = ? AND SLOT = ?",
                    {ltg.toInt(), ltu.toInt(), slot.toInt()})
        .toInt();
}

// Each bit set in the type adds one part, in the fixed order below. With the German texts, type
// 0x12 gives "-- STATISTIK -- OFFLINE MODUS -- " on the second line.
QString UploadHeaderLine(int uploadType, const QString& ltg, const QString& ltu, const QString& slot) {
    QString line = Translate("Selektierte Upload-Funktion") + ":\r\n-- ";
    auto add = [&](const QString& text) { line += text.toUpper() + " -- "; };
    if (uploadType & kUploadConfiguration) add(Translate("Konfiguration"));
    if (uploadType & kUploadStatistics) add(Translate("Statistik"));
    if (uploadType & kUploadResetStatistics) add(Translate("Reset Statistik"));
    if (uploadType & kUploadOneBoard)
        add(Translate("nur 1 BRQ") + " : " + Translate("Lage") + " " + ltg + "-" + ltu + "-" + slot);
    if (uploadType & kUploadNameFromPbx) add(Translate("Name aus Pexon übernehmen"));
    if (uploadType & kUploadOffline) add(Translate("Offline Modus"));
    return line + "\r\n";
}

NodeUploadOutcome RunNodeUpload(const NodeUploadRequest& request, Feedback& outer) {
    NodeUploadOutcome out;
    ReadBackRun run;
    run.NodeFolder = request.NodeFolder;
    run.Link = request.Link;
    run.UploadType = request.UploadType;
    run.Offline = (request.UploadType & kUploadOffline) != 0;
    run.UploadV362 = request.UploadV362;
    run.ShelfNodes = request.ShelfNodes;
    run.Build = request.Build;
    // The board's location and number are taken over only for a one-board upload; otherwise the
    // run keeps its own defaults, even if the request has these fields filled.
    if (run.OneBoardUpload()) {
        run.Ltg = request.Ltg;
        run.Ltu = request.Ltu;
        run.Slot = request.Slot;
        run.BoardNumber = request.BoardNumber;
    }
    run.OnStatus = request.OnStatus;
    run.OnProgress = request.OnProgress;
    run.StopRequested = request.StopRequested;
    // Made after the run has its callbacks, since the first log line below may already go to
    // OnStatus through run.Status.
    UploadReport report(request, run, out, outer);
    Feedback& fb = report.fb;
    const bool configuration = (request.UploadType & kUploadConfiguration) != 0;
    const bool statistics = (request.UploadType & kUploadStatistics) != 0;

    report.Log(UploadHeaderLine(request.UploadType, run.Ltg, run.Ltu, run.Slot));
    // The common way out on failure. The status lines are copied last, because both the abort line
    // and, in an interactive run, the log line are added to them first. Result keeps its initial
    // 2, and an empty reason becomes the general abort text.
    auto failed = [&](const QString& why) {
        run.Status(Translate(kAbort));
        report.Log(Translate(kAborted) + "\r\n");
        out.Error = why.isEmpty() ? Translate(kAborted) : why;
        out.StatusLines = run.StatusLines;
        return out;
    };
    // A type with neither of the two main bits, for example the offline bit alone, has nothing to
    // read and is refused.
    if (!configuration && !statistics) return failed(QString());
    // Tested before the session is opened, so a node that cannot be written costs no connection to
    // the PBX.
    if (NodeHeldReadOnly(run.NodeFolder)) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt.") + "\r\n" + run.NodeFolder, false);
        return failed(fb.LastError());
    }
    try {
        // Stays empty in an offline run. Online it lives to the end of the try block, so every
        // return and every exception from here on also destroys the session.
        std::optional<ReadBackSession> session;
        if (!run.Offline) {
            if (request.Unattended) {
                // The node's own log-on: the password goes to the link and nowhere else.
                NodeLogin login;
                // These values must be on the link before the session is created from it.
                if (!ReadNodeLogin(run.NodeFolder, login)) return failed(Translate("Datenbankfehler"));
                run.link()->SetConnectionName(login.connectionName);
                run.link()->SetPexonUser(login.user);
                run.link()->SetPexonPW(login.password);
            }
            session.emplace(run.link(), fb);
            // The reason is the text of the last notice in fb, if the session left one there.
            if (!session->Ok()) return failed(fb.Notices().isEmpty() ? QString() : fb.Notices().last().text);
            report.Log("Connection: " + ConnectionName(run.NodeFolder));
        }
        UploadStaging staging(run.NodeFolder);
        // Every step writes the copy, the queries too: the node changes only at the end.
        run.StagedFolder = staging.Folder();
        if (request.PinArt > 0)
            FolderDatabase(run.StagedFolder)
                .Exec("UPDATE GLOBAL SET PEXON_VERS = ?, AMO_LANG = 0, QMX_VERS = ?, PIN_ART = ?",
                      {run.build().UploadPexonPreset, run.build().OwnQmxVersion, request.PinArt});
        // Comes after the preset above, so the run's values are loaded when the copy already holds
        // the dialog's start values.
        if (!LoadNodeValues(run, fb)) return failed(fb.LastError());
        if (configuration) {
            // The read-back comes before the emptying, and the frame table, virtual nodes and
            // parsed answers come after it; emptying the copy later would put what they wrote at
            // risk.
            if (CommandResult r = ReadNodeBack(run, fb); !r) return failed(r.Error());
            staging.EmptyForUpload(run);
            // Filled from the run only now, after LoadNodeValues and ReadNodeBack, and used again
            // for the virtual numbering further down. A later change to run.AmoLang would not
            // reach it.
            ShelfUploadRequest shelves;
            shelves.Folder = run.StagedFolder;
            shelves.AmoLang = run.AmoLang;
            shelves.Offline = run.Offline;
            shelves.Link = run.Link;
            shelves.GatewayShelves = run.build().FrameGatewayColumns;
            run.Status("Start reading Frame Types");
            if (CommandResult r = UploadFrameTable(shelves, fb); !r) return failed(r.Error());
            run.Status("End reading Frame Types");
            run.Status("Start reading Virtual Nodes");
            if (CommandResult r = UploadVirtualNodes(shelves, fb); !r) return failed(r.Error());
            run.Status("End reading Virtual Nodes");
            if (CommandResult r = ParseConfigAnswers(run, fb); !r) return failed(r.Error());
            if (!SetDefaultBsPorts(run, fb)) return failed(fb.LastError());
            if (Stopped(run)) return failed(QString());
            // The card containers bring what the read-back answers do not; the statistics rows only when
            // asked for.
            if (CommandResult r = StatisticsFlow(run, statistics, true, report); !r) return failed(r.Error());
            // These two steps and the virtual numbering work on the copy after both the parse and
            // the container reads have gone through.
            if (CommandResult r = PrefixDeregNumbers(run); !r) return failed(r.Error());
            if (CommandResult r = MarkDummySubscribers(run); !r) return failed(r.Error());
            // Only success or failure counts here; the value of the result is not used.
            const auto numbering = UploadVirtualNumbering(shelves, fb);
            if (!numbering) return failed(numbering.Error());
        } else {
            staging.EmptyForUpload(run); // statistics alone empty nothing but their rows
            if (CommandResult r = StatisticsFlow(run, true, false, report); !r) return failed(r.Error());
        }
        // The last point at which a stop still leaves the node as it was; a request that comes
        // during or after Install is not looked at.
        if (Stopped(run)) return failed(QString());
        staging.Install(run);
        // An unattended run leaves the network flag alone, whatever ReadAsNetworkNode says.
        if (!request.Unattended) ReportNetworkFlag(run, request.ReadAsNetworkNode);
    } catch (const StoreError& e) {
        // Turns a database error from any step in the block into an ordinary failed outcome.
        // Exceptions of other types pass on to the caller.
        return failed(Translate("Datenbankfehler") + ": " + e.Message());
    }
    run.Status(Translate("*****Fertig*******"));
    report.Log("\r\n" + Translate("Upload durchgeführt"));
    if (!configuration) fb.Inform("Ende des Statistik-Uploads");
    out.Result = 1;
    // Copied after the closing lines, so that the outcome contains them too.
    out.StatusLines = run.StatusLines;
    return out;
}

QString MissingDeregNumbersReport(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // Null and blank numbers are left out, and upper() on both sides makes the comparison ignore
    // case. Sorting by KRMB gives the list its order.
    Query q(db, "SELECT KRMB, DEREG_NR FROM KRMB k WHERE trim(coalesce(DEREG_NR, '')) <> '' AND NOT EXISTS "
                "(SELECT 1 FROM USER u WHERE upper(u.Rufnummer) = upper(k.DEREG_NR)) ORDER BY KRMB");
    q.Open();
    int missing = 0;
    QString list;
    for (; !q.Eof(); q.Next()) {
        ++missing;
        list += q.FieldByName("KRMB").AsString() + QString(7, u' ') + q.FieldByName("DEREG_NR").AsString() +
                QString(7, u' ') + "DEREG_NR on port 152 is missing !\r\n";
    }
    if (missing == 0) return QString();
    // Up to 40 missing numbers are listed one by one; from 41 on, only the count is given and the
    // list built above is dropped.
    if (missing > 40)
        return "WARNING : Configuration discrepancy !\r\nMore then " + QString::number(missing) +
               " deregistration subscriber numbers on port 152 are missing.\r\nSubscriber configuration "
               "should be "
               "manually checked.";
    return "WARNING : Configuration discrepancy !\r\nDeregistration subscriber numbers are missing, see "
           "below:\r\nKRMB "
           "DEREG_NR   Port \n\r=================================\n\r" +
           list;
}

} // namespace cordavo
