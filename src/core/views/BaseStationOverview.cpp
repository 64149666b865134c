/*
 * Reads base station boards and their ports from a node's database, refreshes them from the PBX,
 * and prints, lists or edits the result. Reading joins a board's KRMB row with its STAT and BS
 * rows into a view of 24 port rows, which printout and list file then format. A refresh queries
 * one board after another through the shared work file, parses the protocol files and replaces the
 * board's STAT rows in one transaction, so a board is renewed whole or keeps its old values.
 * Locations are written to BS by hand entry or by import.
 */
#include "core/views/BaseStationOverview.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/link/Linkora.h"
#include "core/link/LiteralCommands.h"
#include "core/link/ProgramLink.h"
#include "core/link/QueryBatch.h"
#include "core/upload/CardContainers.h"
#include "core/upload/ProtocolRecord.h"
#include "core/upload/WorkFileRun.h"
#include "core/views/ListFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace cordavo {

namespace {

// Works on the query's current row, whose SELECT must name KRMB, LTG, LTU, SLOT and BRQ_TYPE. LTG
// 1, LTU 3 and SLOT 49 give the position "1-3-49".
PortBoard BoardOf(Query& q) {
    PortBoard b;
    b.number = int(q.FieldByName("KRMB").AsInteger());
    b.position = q.FieldByName("LTG").AsString() + "-" + q.FieldByName("LTU").AsString() + "-" +
                 q.FieldByName("SLOT").AsString();
    b.type = int(q.FieldByName("BRQ_TYPE").AsInteger());
    b.ltu = int(q.FieldByName("LTU").AsInteger());
    b.slot = int(q.FieldByName("SLOT").AsInteger());
    return b;
}

// A case-sensitive search inside the text, so a longer state holding one of the words counts as
// ready. BuildView passes the state already translated, hence the test for the translated "EIN"
// beside the German one.
bool ReadyState(const QString& state) {
    return state.contains("READY") || state.contains("SOFTLOCK") || state.contains("EIN") ||
           state.contains(Translate("EIN"));
}

// Tab, carriage return and line feed belong to this category too, so a location can never break
// into several lines or columns of a list.
bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// One read into its emptied protocol file; offline the file an earlier run left is read.
bool RunOne(const QStringList& lines, int kind, const PortRefreshRequest& request, Feedback& fb,
            bool& linkGone) {
    if (request.offline) return true;
    // The old answer goes before anything is sent, so a run that fails cannot leave it behind to
    // be parsed as the new one. A failure here concerns this read only and leaves linkGone alone.
    if (!RemoveStaleAnswer(ProtocolFileName(kind), fb) || !WriteWorkFile(lines, fb)) return false;
    UploadRunRequest run;
    run.Kind = kind;
    run.Link = request.link;
    run.Replies = request.replies;
    run.NoPolling = true;
    const UploadRunOutcome outcome = UploadRun(run, fb);
    // A PBX that took at least one line and then refused one is still there: with Sent 1 and no
    // lost connection only this read fails. A missing link or busy batch files leave Ran false and
    // were already told by UploadRun, so they are not told again here.
    if (!outcome.Completed && (!outcome.Ran || outcome.Report.ConnectionLost || outcome.Report.Sent == 0)) {
        // No PBX to talk to: told once, and the refresh ends.
        if (!linkGone && outcome.Ran) fb.Error(UploadRunOutcomeText(outcome), false);
        linkGone = true;
    }
    return outcome.Completed;
}

// A stop can come from the link or from the caller's callback; either may be absent.
bool Stopped(const PortRefreshRequest& request, TLinkora* link) {
    return (link && link->Stop) || (request.stopRequested && request.stopRequested());
}

// A failure is raised as StoreError so that it takes the same way out as a database error, past
// the commit in RefreshPortBoards. Skipped records and notices are only told, and the board is
// still stored.
void TellParse(const ContainerParseReport& report, const char* container, Feedback& fb) {
    if (!report.Failure.isEmpty()) throw StoreError(report.Failure);
    if (!report.Skipped.isEmpty() || !report.Notices.isEmpty()) fb.Inform(report.Text(container), false);
}

// Pads on the left but never cuts: "7" in width 3 becomes two blanks and "7", while "12345" stays
// whole and pushes the columns after it to the right.
QString Right(const QString& value, int width) {
    return value.rightJustified(width, u' ');
}

} // namespace

// Raises StoreError to the caller; RefreshPortBoards and SendPortSwitching catch it.
QList<PortBoard> ReadPortBoards(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    Query q(db, "SELECT KRMB, LTG, LTU, SLOT, BRQ_TYPE FROM KRMB ORDER BY KRMB");
    q.Open();
    QList<PortBoard> boards;
    for (q.First(); !q.Eof(); q.Next())
        boards << BoardOf(q);
    return boards;
}

namespace {

// One STAT row as stored: the port counts from 0, and the status stays untranslated until
// BuildView.
struct StatRow {
    int port = 0;
    QString status, hw, sw, fw;
};
using StatRows = QHash<int, QList<StatRow>>;                  // by board
using Locations = QHash<int, QList<std::pair<int, QString>>>; // by board: port, PNAME

// BuildView fetches these columns by name, so both of its callers select them through here.
// Columns count from 1 and ports from 0: ID1 and IBS1 belong to port 0, ID24 and IBS24 to port 23.
QString BoardColumns() {
    QString columns = "KRMB, LTG, LTU, SLOT, BRQ_TYPE";
    for (int n = 1; n <= 24; ++n)
        columns += QString(", ID%1, IBS%1").arg(n);
    return columns;
}

// The condition is a template such as " AND %1 = ?", because the board number is called BRQ_NR in
// STAT and KRMB in BS. The same parameters serve both queries. An empty condition reads the rows
// of every board, and the results are added to the two hashes by board number.
void ReadStatAndLocations(FolderDatabase& db, const QString& where, const QVariantList& params,
                          StatRows& stat, Locations& bs) {
    Query q(db,
            "SELECT BRQ_NR, PORT, Status, FP_HW_Vers, FP_SW_Vers, FP_FW_Vers FROM STAT WHERE PORT BETWEEN 0 "
            "AND 23" +
                (where.isEmpty() ? where : where.arg("BRQ_NR")));
    q.SetParams(params);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        stat[int(q.FieldByName("BRQ_NR").AsInteger())]
            << StatRow{int(q.FieldByName("PORT").AsInteger()), q.FieldByName("Status").AsString(),
                       q.FieldByName("FP_HW_Vers").AsString(), q.FieldByName("FP_SW_Vers").AsString(),
                       q.FieldByName("FP_FW_Vers").AsString()};
    Query b(db, "SELECT KRMB, Port, PNAME FROM BS WHERE Port BETWEEN 0 AND 23" +
                    (where.isEmpty() ? where : where.arg("KRMB")));
    b.SetParams(params);
    b.Open();
    for (b.First(); !b.Eof(); b.Next())
        bs[int(b.FieldByName("KRMB").AsInteger())]
            << std::pair(int(b.FieldByName("Port").AsInteger()), b.FieldByName("PNAME").AsString());
}

// Needs a board query standing on a row with the BoardColumns. The steps build on each other: the
// type settles the port count, the count limits which ports are filled, and the RPN needs the base
// station read before it. The view has 24 rows in every case, but only the first portCount of them
// are filled.
PortBoardView BuildView(Query& board, const QList<StatRow>& stat, const QList<std::pair<int, QString>>& bs,
                        bool qmxV23OrHigher) {
    PortBoardView v;
    v.rows.resize(24);
    v.found = true;
    v.board = BoardOf(board);
    // Only a type above 3 with the version flag set gets 24 ports. In the other cases the count
    // stays at the default of PortBoardView, and a type above 3 is marked as needing the upgrade.
    if (v.board.type > 3) {
        if (qmxV23OrHigher)
            v.portCount = 24;
        else
            v.needsUpgrade = true;
    }
    // Indexed like the columns from 1 to 24, so entry 0 stays unused. All 24 are read even when
    // fewer ports are shown, because the check on a base station number below may look at any of
    // them.
    QVariant ids[25];
    for (int n = 1; n <= 24; ++n)
        ids[n] = board.FieldByName(QString("ID%1").arg(n)).Value();
    for (int n = 1; n <= v.portCount; ++n) {
        PortRow& r = v.rows[n - 1];
        r.dChannel = ids[n].isValid() && ids[n].toInt() == 1;
        r.baseStation = board.FieldByName(QString("IBS%1").arg(n)).AsString();
    }
    for (const StatRow& s : stat) {
        // Keeps STAT rows beyond the shown ports out, for instance port 20 of a board shown with
        // 16.
        if (s.port < 0 || s.port >= v.portCount) continue;
        PortRow& r = v.rows[s.port];
        r.hasStat = true;
        const QString state = Translate(s.status);
        // The versions are taken over only for a port whose own ID is 1; on the others they stay
        // empty.
        if (ids[s.port + 1].isValid() && ids[s.port + 1].toInt() == 1) {
            r.hw = s.hw;
            r.sw = s.sw;
            r.fw = s.fw;
            r.state = state;
        } else {
            // A port of a base station on several ports: the state of the base station's own port row.
            bool ok = false;
            const int m = r.baseStation.toInt(&ok);
            r.state = ok && m >= 0 && m < 24 && ids[m + 1].isValid() ? state : QString();
        }
        // Judged from the state finally shown, so a port whose state was left empty is in alarm.
        // Ports without a STAT row never get here and keep the default.
        r.alarm = !ReadyState(r.state);
    }
    for (int n = 0; n < v.portCount; ++n) {
        PortRow& r = v.rows[n];
        // Sixteen numbers per board, repeating every 16 boards: board 18 with base station 5 gives
        // (18 % 16) * 16 + 5 = 37, the same as board 2. A base station text that is no number
        // counts as 0.
        if (r.dChannel) r.rpn = QString::number((v.board.number % 16) * 16 + r.baseStation.toInt());
    }
    for (const auto& [port, name] : bs)
        if (port >= 0 && port < v.portCount) v.rows[port].location = name;
    return v;
}

} // namespace

PortBoardView ReadPortBoardView(const QString& nodeFolder, int boardNumber, bool qmxV23OrHigher) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    Query q(db, "SELECT " + BoardColumns() + " FROM KRMB WHERE KRMB = ?");
    q.SetParams({boardNumber});
    q.Open();
    // An unknown board gives a view that is not marked as found but still has its 24 rows, so a
    // caller may index them without asking first.
    if (q.Eof()) {
        PortBoardView none;
        none.rows.resize(24);
        return none;
    }
    StatRows stat;
    Locations bs;
    ReadStatAndLocations(db, " AND %1 = ?", {boardNumber}, stat, bs);
    return BuildView(q, stat.value(boardNumber), bs.value(boardNumber), qmxV23OrHigher);
}

// STAT and BS are read once for all boards and then looked up by number, instead of twice for each
// board. A board without rows there gets empty lists and still appears in the result.
QList<PortBoardView> ReadAllPortBoardViews(const QString& nodeFolder, bool qmxV23OrHigher) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    StatRows stat;
    Locations bs;
    ReadStatAndLocations(db, QString(), {}, stat, bs);
    Query q(db, "SELECT " + BoardColumns() + " FROM KRMB ORDER BY KRMB");
    q.Open();
    QList<PortBoardView> views;
    for (q.First(); !q.Eof(); q.Next()) {
        const int number = int(q.FieldByName("KRMB").AsInteger());
        views << BuildView(q, stat.value(number), bs.value(number), qmxV23OrHigher);
    }
    return views;
}

QString UpgradeNeededText(bool enVariant) {
    return Translate("BRQ24 benötigt Upgrade auf QMX") + " " + (enVariant ? "V2.3 Standard/V2.3 EN" : "V2.3");
}

// --- Commands

QString BsscCommand(int amoLang, int ltu, int slot) {
    // Language 0 is German; every other value takes the English form. LTU 2 and slot 49 in English
    // give "DISP-BRQB:CTYPE=BSSC,TYPE=DATA,LTU=2,SLOT=49;".
    return amoLang == 0 ? QString("AB-BRQB:CTYP=BSSC,TYP=DATEN,LTU=%1,EBT=%2;").arg(ltu).arg(slot)
                        : QString("DISP-BRQB:CTYPE=BSSC,TYPE=DATA,LTU=%1,SLOT=%2;").arg(ltu).arg(slot);
}

// Gives two lines, or only the data query for an older build. Both answers go into the same
// protocol file, as the lines are sent in one run.
QStringList BsdcCommands(int amoLang, int ltu, int slot, bool olderBuild) {
    QStringList lines;
    if (!olderBuild)
        lines << (amoLang == 0 ? "AB-BRQB:CTYP=BSDC,TYP=FUELLNG;" : "DISP-BRQB:CTYPE=BSDC,TYPE=FILLEN;");
    lines << (amoLang == 0 ? QString("AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=%1,EBT=%2;").arg(ltu).arg(slot)
                           : QString("DISP-BRQB:CTYPE=BSDC,TYPE=DATA,LTU=%1,SLOT=%2;").arg(ltu).arg(slot));
    return lines;
}

// Writes the field "06" once for each of the 24 ports, joined by "-". RefreshPortBoards sends it
// before DChannelReadCommand, whose answer then supplies the port states.
QString DChannelRequestCommand(int amoLang, int ltu, int slot) {
    return BuildCdacWriteCommand(amoLang, "YES", QString::number(ltu), QString::number(slot),
                                 QString::number(kDChannelPosition), QStringList(24, "06").join('-'), -1, 0);
}

// The closing 24 asks for as many bytes as ReadinLOG_QMXv30 takes from a record, one per port;
// change them together.
QString DChannelReadCommand(int amoLang, int ltu, int slot) {
    return QString(amoLang == 0 ? "AB-BRQB:CDAC,DATEN,%1,%2,71,24;" : "DISP-BRQB:CDAC,DATA,%1,%2,71,24;")
        .arg(ltu)
        .arg(slot);
}

// Empty when the version or the board type has no such switching. Otherwise each port gives one
// byte: 01 for on, 02 for off, 03 for both and 00 for neither. On {true, false} with off {true,
// true} starts "03-02" and goes on with "00", since ports beyond the end of a list count as not
// set.
QStringList PortSwitchingCommands(int amoLang, int qmxVers, const PortBoard& board, const QList<bool>& on,
                                  const QList<bool>& off) {
    if (qmxVers <= 1 || board.type <= 3) return {};
    QStringList bytes;
    for (int i = 0; i < 24; ++i) {
        const bool a = i < on.size() && on[i], b = i < off.size() && off[i];
        bytes << (a && b ? "03" : b ? "02" : a ? "01" : "00");
    }
    return {BuildCdacWriteCommand(amoLang, "YES", QString::number(board.ltu), QString::number(board.slot),
                                  QString::number(kDChannelPosition), bytes.join('-'), -1, 0)};
}

// The German word is what STAT stores; BuildView translates it for display. Every other value,
// also the -1 for an unreadable byte, gives an empty state.
QString PortStateText(int byte) {
    return byte == 4 ? QStringLiteral("EIN") : byte == 5 ? QStringLiteral("AUS") : QString();
}

// An existing row has only its Status changed, so versions the earlier parsers wrote into it stay.
void StorePortState(FolderDatabase& db, int board, int port, const QString& state) {
    if (db.QueryValue("SELECT COUNT(*) FROM STAT WHERE BRQ_NR = ? AND PORT = ?", {board, port}).toInt() == 0)
        db.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (?, ?, ?)", {board, port, state});
    else
        db.Exec("UPDATE STAT SET Status = ? WHERE BRQ_NR = ? AND PORT = ?", {state, board, port});
}

void ReadinLOG_QMXv30(FolderDatabase& db, int amoLang, const PortBoard& board, const QString& file) {
    ProtocolRecordReader reader;
    reader.SetLanguage(amoLang);
    // Without a readable file the states stay as the parsers before left them, and nothing is
    // told.
    if (!reader.Open(file)) return;
    for (QString r = reader.ReadProtocolRecord(); !r.isEmpty(); r = reader.ReadProtocolRecord()) {
        // The file may hold records of other boards; only those at this board's LTU and slot
        // count.
        if (reader.RecordLtu != board.ltu || reader.RecordSlot != board.slot) continue;
        for (int i = 0; i < 24; ++i) {
            // Byte i belongs to port i. A field that cannot be read stores an empty state rather
            // than leaving the former one, and a later record of the same board overwrites an
            // earlier one.
            const auto byte = HexFieldToInt(r, i, 1, HexBigEndian);
            StorePortState(db, board.number, i, PortStateText(byte ? int(*byte) : -1));
        }
    }
}

// Boards are handled independently: a refused query or a failed store marks one board as failed
// and the next is tried, while a lost link or a stop ends the loop. Offline the same steps run on
// the protocol files left from before, without touching the link.
PortRefreshOutcome RefreshPortBoards(const PortRefreshRequest& request, Feedback& fb) {
    PortRefreshOutcome out;
    TLinkora* link = request.link ? request.link : ProgramLink();
    int amoLang = 0;
    QList<PortBoard> boards;
    // Language and boards are read once, before the link is used, so a database error ends the
    // refresh with nothing sent.
    try {
        amoLang = FolderDatabase(request.nodeFolder, FolderDatabase::Mode::ReadOnly)
                      .QueryValue("SELECT AMO_LANG FROM GLOBAL")
                      .toInt();
        boards = ReadPortBoards(request.nodeFolder);
    } catch (const StoreError& e) {
        fb.Error(Translate("Datenbankfehler!") + " " + e.Message(), false);
        return out;
    }
    if (!request.offline) {
        // The link is switched on before it is judged, as an inactive one would otherwise count as
        // missing.
        if (!link->Active) link->SetActive(true);
        QString errorText;
        if (link->IsNotAvailable() || link->IsNotInstalled(errorText) || !link->Active) {
            // Told once for the whole refresh; no board is touched.
            fb.Warning(Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\r\n" +
                           link->ErrorText,
                       false);
            out.linkMissing = true;
            return out;
        }
        // Clears a stop left from an earlier run, which would end this refresh at its first board.
        link->SetStop(false);
    }
    for (const int number : request.boards) {
        const auto it = std::find_if(boards.cbegin(), boards.cend(),
                                     [number](const PortBoard& b) { return b.number == number; });
        // An unknown number is told and passed over; it does not appear among the failed boards.
        if (it == boards.cend()) {
            fb.Warning(Translate("BRQ-Nr. existiert nicht in KRMB-DB") + ": " + QString::number(number),
                       false);
            continue;
        }
        const PortBoard& board = *it;
        if (request.onStatus)
            request.onStatus("BRQ " + QString::number(number) + ": " +
                             Translate("Aktualisiere D-Kanal-Belegung, Statusfeld"));
        bool linkGone = false;
        // The second query is sent only when the first completed, as the && stops at a failure.
        bool complete =
            RunOne({BsscCommand(amoLang, board.ltu, board.slot)}, PrtBssc, request, fb, linkGone) &&
            RunOne(BsdcCommands(amoLang, board.ltu, board.slot, request.olderBuild), PrtBsdc, request, fb,
                   linkGone);
        // The caller's pause comes between the two data queries and the state request, and is left
        // out when they failed or a stop was asked for.
        if (complete && !Stopped(request, link) && request.waitBeforeState) request.waitBeforeState();
        if (linkGone || Stopped(request, link)) {
            // Its states were not read: the board keeps its rows, as the boards after it do.
            out.stopped = true;
            break;
        }
        // Both runs use the same protocol kind, and the second empties the file again. So the
        // answer to the write is dropped, and only the answer to the read is there to be parsed.
        if (complete)
            complete =
                RunOne({DChannelRequestCommand(amoLang, board.ltu, board.slot)}, PrtCdac, request, fb,
                       linkGone) &&
                RunOne({DChannelReadCommand(amoLang, board.ltu, board.slot)}, PrtCdac, request, fb, linkGone);
        if (linkGone || Stopped(request, link)) {
            out.stopped = true;
            // When all four answers are in, a stop does not throw them away: this board is still
            // stored and the loop ends after it. An incomplete board is left as it was and is not
            // listed as failed.
            if (!complete) break;
        }
        if (!complete) {
            out.failed << number;
            fb.Warning(Translate("Baugruppe") + " " + QString::number(number) + ": " +
                           Translate("nicht aktualisiert, die bisherigen Werte bleiben erhalten."),
                       false);
            continue;
        }
        try {
            // Each board has its own transaction, so an error here cannot undo boards already
            // refreshed.
            FolderDatabase db(request.nodeFolder);
            Transaction tx(db);
            // The old rows go first and 24 blank ones take their place, so a port missing from the
            // new answers shows nothing instead of its former state.
            db.Exec("DELETE FROM STAT WHERE BRQ_NR = ?", {number});
            for (int port = 0; port < 24; ++port)
                db.Exec("INSERT INTO STAT (BRQ_NR, PORT) VALUES (?, ?)", {number, port});
            TellParse(ParseBsscLog(db, amoLang, ProtocolFileName(PrtBssc), board.ltu, board.slot), "BSSC",
                      fb);
            TellParse(ParseBsdcLog(db, amoLang, ProtocolFileName(PrtBsdc), board.ltu, board.slot), "BSDC",
                      fb);
            // Comes last because it sets the Status of all 24 ports and so has the final word over
            // the two parsers before it.
            ReadinLOG_QMXv30(db, amoLang, board, ProtocolFileName(PrtCdac));
            tx.Commit();
            out.refreshed << number;
        } catch (const StoreError& e) {
            // The exception skipped the commit, so the board keeps the rows it had before the
            // delete.
            out.failed << number;
            fb.Error(Translate("Datenbankfehler!") + " " + e.Message(), false);
        }
        if (out.stopped) break;
    }
    return out;
}

// Builds the switching command from the stored language, version and board, and returns true
// online only when the run completed. Offline it is enough that the work file was written.
bool SendPortSwitching(const QString& nodeFolder, int boardNumber, const QList<bool>& on,
                       const QList<bool>& off, bool offline, TLinkora* link, Feedback& fb) {
    QStringList lines;
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        const int amoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
        const int qmx = db.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt();
        for (const PortBoard& b : ReadPortBoards(nodeFolder))
            if (b.number == boardNumber) lines = PortSwitchingCommands(amoLang, qmx, b, on, off);
    } catch (const StoreError& e) {
        fb.Error(Translate("Datenbankfehler!") + " " + e.Message(), false);
        return false;
    }
    // For an unknown board or one without such switching the list is empty; the work file is
    // rewritten all the same, so commands of an earlier exchange do not remain in it.
    if (!WriteWorkFile(lines, fb)) return false;
    if (offline) return true;
    UploadRunRequest run;
    run.Kind = PrtCdac;
    run.Link = link;
    run.NoPolling = true;
    return UploadRun(run, fb).Completed;
}

// --- Locations

CommandResult SaveStandort(const QString& nodeFolder, int board, const QStringList& texts) {
    // All texts are checked before the database is opened, so one bad text keeps the whole list
    // from being stored. The index is the port number: the fourth text is told as "Port 3".
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (HasControlCharacter(texts[i]))
            return CommandResult::Failure(Translate("Der Standort enthält Steuerzeichen:") + " Port " +
                                          QString::number(i));
    try {
        FolderDatabase db(nodeFolder);
        Transaction tx(db);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Cut before the comparison; otherwise a text longer than the limit would count as
            // changed at every save.
            const QString text = texts[i].left(kPortLocationLength);
            // COALESCE keeps two cases apart: a row without a location gives an empty but valid
            // value, a missing row an invalid one. Only the latter needs the insert.
            const QVariant stored = db.QueryValue(
                "SELECT COALESCE(PNAME, '') FROM BS WHERE KRMB = ? AND Port = ?", {board, int(i)});
            if (!stored.isValid()) db.Exec("INSERT INTO BS (KRMB, Port) VALUES (?, ?)", {board, int(i)});
            // CHANGED is set only for a real difference. A new row with an empty text is inserted
            // but not marked, as the missing value also reads as empty. An emptied location is
            // stored as NULL.
            if (stored.toString() != text)
                db.Exec("UPDATE BS SET PNAME = ?, CHANGED = 1 WHERE KRMB = ? AND Port = ?",
                        {text.isEmpty() ? QVariant() : QVariant(text), board, int(i)});
        }
        tx.Commit();
    } catch (const StoreError&) {
        return CommandResult::Failure(Translate("Datenbankfehler!") + ":Table BS");
    }
    return {};
}

QString StandortFormatMessage() {
    return Translate("Das Format der Importdaten muss sein: 'BRQ-Nr;Port;Standort'") + "\r\n" +
           Translate("Bitte Semikolons als Trennzeichen verwenden.");
}

// Goes through the file line by line in one transaction. The first faulty line ends the import
// with a message, and result.stored tells how many lines before it were kept.
StandortImport ImportStandort(const QString& nodeFolder, const QString& fileName) {
    StandortImport result;
    // Gives back the result so that it can end the function directly; inside the loop that value
    // is ignored and a break follows.
    auto refuse = [&result](const QString& text) {
        result.ok = false;
        result.message = text;
        return result;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(Translate("Die Datei kann nicht gelesen werden:") + " " + fileName);
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence switches the whole file, not just its line: a single byte 0xFC is no
    // valid UTF-8 and is then read as "ü".
    if (utf8.hasError()) text = QString::fromLatin1(bytes); // a file of the old program: its 8-bit text
    QStringList lines = text.split('\n');
    // Drops the one empty entry that a final line end leaves. A blank line elsewhere stays, has no
    // semicolon and ends the import.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    bool skipped = false, data = false;
    try {
        FolderDatabase db(nodeFolder);
        Transaction tx(db);
        // Holds the port count of each known board: 24 for a type above 3, else 16. It also serves
        // as the test whether a board exists.
        QMap<int, int> portLimits;
        {
            Query q(db, "SELECT KRMB, BRQ_TYPE FROM KRMB");
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                portLimits[int(q.FieldByName("KRMB").AsInteger())] =
                    q.FieldByName("BRQ_TYPE").AsInteger() > 3 ? 24 : 16;
        }
        for (qsizetype n = 0; n < lines.size() && result.ok; ++n) {
            QString line = lines[n];
            if (line.endsWith('\r')) line.chop(1);
            const qsizetype first = line.indexOf(';');
            if (first < 0) {
                refuse(StandortFormatMessage());
                break;
            }
            // Only the first two semicolons divide the line: "12; 3;Hall;A" gives board "12", port
            // "3" and location "Hall;A". Blanks are removed from the two numbers but kept in the
            // location.
            const QString field1 = RemoveBlanksAndTabs(line.left(first));
            const QString rest = line.mid(first + 1);
            const qsizetype second = rest.indexOf(';');
            const QString field2 = second < 0 ? QString() : RemoveBlanksAndTabs(rest.left(second));
            const QString field3 = second < 0 ? rest : rest.mid(second + 1);
            // Tested before the second semicolon, so a caption line is passed over even when it
            // has only one. This holds anywhere in the file, not just at its top.
            if (!IsInteger(field1)) {
                skipped = true;
                continue;
            }
            data = true;
            if (second < 0) {
                refuse(StandortFormatMessage());
                break;
            }
            if (!IsInteger(field2)) {
                refuse(field2 + ": " + Translate("Diese Port-Nr ist nicht nummerisch.") + "\r\n" +
                       Translate("Das Format der Importdaten muss sein: 'BRQ-Nr;Port;Standort'"));
                break;
            }
            const int board = field1.toInt(), port = field2.toInt();
            if (!portLimits.contains(board)) {
                refuse(field1 + ": " + Translate("Diese BRQ-Nr existiert nicht in der ZDV-Datenbank."));
                break;
            }
            // A board of 16 ports takes 0 to 15, and the message names that upper end.
            const int limit = portLimits.value(board);
            if (port < 0 || port >= limit) {
                refuse(Translate("Die Port-Nr ist nicht im Bereich:") + " 0 ... " +
                       QString::number(limit - 1) + " (BRQ " + field1 + ")");
                break;
            }
            // Cut first, so a control character beyond the stored length does not matter.
            const QString location = field3.left(kPortLocationLength);
            if (HasControlCharacter(location)) {
                refuse(Translate("Zeile") + " " + QString::number(n + 1) + ": " +
                       Translate("Der Standort enthält Steuerzeichen."));
                break;
            }
            if (!db.QueryValue("SELECT 1 FROM BS WHERE KRMB = ? AND Port = ?", {board, port}).isValid())
                db.Exec("INSERT INTO BS (KRMB, Port) VALUES (?, ?)", {board, port});
            // Unlike SaveStandort this marks the row as changed even when the location is the
            // same. An empty location is stored as NULL.
            db.Exec("UPDATE BS SET PNAME = ?, CHANGED = 1 WHERE KRMB = ? AND Port = ?",
                    {location.isEmpty() ? QVariant() : QVariant(location), board, port});
            ++result.stored;
        }
        // What was stored before a refusal stays stored.
        tx.Commit();
    } catch (const StoreError& e) {
        // The transaction was not committed, so the lines counted so far are not in the database.
        result.stored = 0;
        return refuse(Translate("Datenbankfehler!") + " " + e.Message());
    }
    // Lines were there but none began with a number, so the file has the wrong format. An empty
    // file gets no message and counts as a success with nothing stored.
    if (result.ok && skipped && !data) refuse(StandortFormatMessage());
    return result;
}

// --- Printout and list file

namespace {

void PrintHead(PageDrawer& d, const PortsPrintHeader& h) {
    d.Text(8, 4, Translate("Übersicht: Basisstationen"), PageFont{14, true, true});
    // Uses the time handed in, not the current one, so all pages of one printout carry the same
    // stamp.
    const QString stamp = QLocale::system().toString(h.printedAt, QLocale::ShortFormat);
    d.Text(34, 5,
           Translate("von DB \"") + h.nodeName + Translate("\" am") + " " + stamp + " " + Translate("mit") +
               " " + h.versionText,
           PageFont{10, true, false});
}

void PrintBoard(PageDrawer& d, const PortBoardView& v, int offset) {
    const PageFont bold{10, true, false}, regular{10, false, false};
    d.Text(8, 10 + offset, Translate("Baugruppe:") + " " + QString::number(v.board.number), bold);
    d.Text(26, 10 + offset, Translate("Lage:") + " " + v.board.position, bold);
    d.Text(8, 14 + offset, Translate("Ist-Zustand:"), regular);
    static const struct {
        const char* caption;
        int column;
    } columns[] = {{"Port", 8},        {"BS", 12},         {"D-Kanal", 15},
                   {"RPN", 21},        {"Standort", 25},   {"Status", 55},
                   {"HW-Version", 63}, {"SW-Version", 73}, {"FW-Version", 84}};
    for (const auto& c : columns)
        d.Text(c.column, 17 + offset, Translate(c.caption), regular);
    for (int p = 0; p < v.portCount; ++p) {
        const PortRow& r = v.rows[p];
        const double line = 20 + 2 * p + offset;
        // Same order and number as the columns above, since value i is drawn at column i; a new
        // column needs an entry in both and a higher loop limit.
        const QString values[] = {QString::number(p),
                                  r.baseStation,
                                  r.dChannel ? "X" : "",
                                  r.rpn,
                                  r.location,
                                  r.state,
                                  r.hw,
                                  r.sw,
                                  r.fw};
        for (int i = 0; i < 9; ++i)
            if (!values[i].isEmpty()) d.Text(columns[i].column, line, values[i], regular);
    }
}

} // namespace

// Puts two boards on a page, each page being a print job of its own: three views give one job with
// two boards and one with the last. A failed job ends the printout, with the pages before it
// already handed over. An empty list prints nothing and succeeds.
CommandResult PrintPortsOverview(PageDrawer& drawer, const QList<PortBoardView>& views,
                                 const PortsPrintHeader& header, PageOrientation orientation) {
    const PrintJob job{Translate("Übersicht: Basisstationen"), kPortsPrintGrid, orientation};
    for (qsizetype i = 0; i < views.size(); i += 2) {
        const CommandResult done = RunPrintJob(drawer, job, [&](PageDrawer& d) {
            PrintHead(d, header);
            PrintBoard(d, views[i], 0);
            if (i + 1 < views.size()) PrintBoard(d, views[i + 1], 60);
        });
        if (!done) return done;
    }
    return {};
}

bool IsSemicolonListFile(const QString& fileName) {
    // Only the file's own name is searched, so a dot in a folder name is not taken for the
    // extension. "Ports.CSV" matches, "ports.csv.txt" does not.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) return false;
    const QString ext = name.mid(dot + 1);
    return ext.size() <= 3 && ext.compare("csv", Qt::CaseInsensitive) == 0;
}

// Each board gives a block of its own: title, board line, caption, one line per shown port and an
// empty line.
QStringList PortsListLines(const QList<PortBoardView>& views, bool semicolons) {
    QStringList lines;
    // The fixed-width caption and the port lines below are laid out to the same 122 characters,
    // with RPN ending at 36, the location at 70 and the status at 81 in both. A width changed in
    // one has to be changed in the other.
    const QString caption =
        semicolons
            ? "Ports;" + Translate("Basisstation") + ";" + Translate("D-Kanal") + ";RPN;" +
                  Translate("Standort") + ";Status;HW Version;SW Version;FW Version"
            : "Port" + Right(Translate("Basisstation"), 15) + Right(" ", 2) + Right(Translate("D-Kanal"), 9) +
                  Right("RPN", 6) + Right(" ", 14) + Right(Translate("Standort"), 8) + Right(" ", 12) +
                  Right(" ", 5) + Right("Status", 6) + Right(" ", 2) + Right("HW Version", 13) +
                  Right("SW Version", 13) + Right("FW Version", 13);
    for (const PortBoardView& v : views) {
        lines << Translate("Übersicht: Basisstationen");
        lines << Translate("Baugruppe:") + " " + QString::number(v.board.number) + "\t" + Translate("Lage:") +
                     " " + v.board.position;
        lines << caption;
        for (int p = 0; p < v.portCount; ++p) {
            const PortRow& r = v.rows[p];
            const QString x = r.dChannel ? "X" : " ";
            if (semicolons) {
                // The nine values follow the order of the semicolon caption; a port without D
                // channel gives a blank here, not an empty field.
                lines << ListLine(
                    {QString::number(p), r.baseStation, x, r.rpn, r.location, r.state, r.hw, r.sw, r.fw});
            } else {
                lines << " " + Right(QString::number(p), 2) + " " + Right(" ", 7) + Right(r.baseStation, 2) +
                             Right(" ", 6) + Right(" ", 5) + Right(x, 1) + Right(" ", 5) + Right(" ", 3) +
                             Right(r.rpn, 3) + Right(" ", 3) + Right(r.location, 31) + Right(" ", 2) +
                             Right(r.state, 9) + Right(" ", 2) + Right(" ", 6) + Right(r.hw, 4) +
                             Right(" ", 3) + Right(r.sw, 13) + Right(" ", 3) + Right(r.fw, 10);
            }
        }
        lines << QString();
    }
    return lines;
}

} // namespace cordavo
