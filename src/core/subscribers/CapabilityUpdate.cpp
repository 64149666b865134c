/*
 * Turns stored PT_CAP codes into states for an overview, and builds and runs the command batches
 * that query the handsets again. A CapabilityBatch gathers lines and distinct boards through
 * AddSubscriber; AddBoardActivations then appends one activation for each gathered board, so it
 * has to follow the subscribers. The finished lines go to RunCapabilityBatch, which writes them to
 * the shared work file under a lock and uploads them unless offline. UpdatePpData is a separate
 * path that reads handset data and reports the result.
 */
#include "core/subscribers/CapabilityUpdate.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/TerminalSession.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

namespace cordavo {

namespace {

QString Checked(const QString& value, const char* field, const QString& row) {
    return CheckedPosition(value, {"KRMB", field, row});
}

} // namespace

// Text that is not a number is treated like an empty one and gives code 0. Codes outside the named
// ranges, such as -5 or 300, are "unknown".
CapabilityState CapabilityStateOf(const QString& ptCap) {
    CapabilityState s;
    bool ok = false;
    const int code = ptCap.trimmed().toInt(&ok);
    s.code = ok ? code : 0;
    if (s.code == 0)
        s.status = "finished";
    else if (s.code >= 1 && s.code <= 255)
        s.status = "finished";
    else if (s.code == 777)
        s.status = "busy";
    else if (s.code == 888)
        s.status = "suspended";
    else if (s.code == 999)
        s.status = "not started";
    else
        s.status = "unknown";
    // Only 0 and 999 count as not ok, so the busy, suspended and unknown codes also appear under
    // the Ok filter.
    s.ok = s.code != 0 && s.code != 999;
    return s;
}

QList<CapabilityRow> LoadCapabilityRows(const QString& nodeFolder, CapabilityFilter filter) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // NULL has to be named because NULL < 16384 is not true in SQL and would hide those
    // subscribers. The inner join leaves out subscribers without a board row.
    Query q(db,
            QString("SELECT a.Rufnummer, a.KRMB, b.LTU, b.SLOT, a.Port, a.PT_CAP, a.DEREGFLAG, a.PP_TYPE "
                    "FROM USER a JOIN KRMB b ON a.KRMB = b.KRMB WHERE (a.Status < 16384 OR a.Status IS NULL) "
                    "ORDER BY a.Rufnummer"));
    q.Open();
    QList<CapabilityRow> rows;
    while (!q.Eof()) {
        CapabilityRow r;
        r.number = q.FieldByName("Rufnummer").AsString();
        r.board = int(q.FieldByName("KRMB").AsInteger());
        r.ltu = q.FieldByName("LTU").AsString();
        r.slot = q.FieldByName("SLOT").AsString();
        r.port = q.FieldByName("Port").AsString();
        r.ptCap = q.FieldByName("PT_CAP").AsString();
        r.state = CapabilityStateOf(r.ptCap);
        r.deregFlag = int(q.FieldByName("DEREGFLAG").AsInteger());
        r.ppType = int(q.FieldByName("PP_TYPE").AsInteger());
        // The inner comparison is true for Ok and false for NotOk, so comparing it with state.ok
        // keeps the matching rows for either filter.
        const bool shown = filter == CapabilityFilter::All || (filter == CapabilityFilter::Ok) == r.state.ok;
        if (shown) rows << r;
        q.Next();
    }
    return rows;
}

// A blank AMO_LANG reads as 0, which the batch treats as German.
int NodeCommandLanguage(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
}

QString RegisteredText(int deregFlag) {
    return deregFlag == 0 ? Translate("Ja") : deregFlag == 1 ? Translate("Nein") : QString();
}

QString ApplicationClassText(int ppType) {
    static const char* const names[] = {"SMT", "KMT", "GAP", "DATA"};
    // The range test guards the array index; a type outside 0..3 gives an empty text.
    return ppType >= 0 && ppType < 4 ? QString(names[ppType]) : QString();
}

QString CapabilitiesText(int code) {
    return FormatCardValue(QString::number(code), 2, CardHex);
}

void CapabilityBatch::AddSubscriber(const CapabilityRow& row, bool withReset) {
    // All three positions are checked before anything is appended, so a CommandValueError leaves
    // the lines and the board list unchanged.
    const QString ltu = Checked(row.ltu, "LTU", row.number);
    const QString slot = Checked(row.slot, "SLOT", row.number);
    const QString port = CheckedPosition(row.port, {"USER", "Port", row.number});
    const bool german = lang_ == 0;
    const QString where = german ? "LTU=" + ltu + ",EBT=" + slot + ",PORT=" + port
                                 : "LTU=" + ltu + ",SLOT=" + slot + ",PORT=" + port;
    const QString write = german ? "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN," + where + ",POS="
                                 : "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO," + where + ",POS=";
    const QString data = german ? ",FORMAT=HEX,KMDARY=" : ",FORMAT=HEX,CMDARY=";
    lines_ << write + "0" + data + "10;";
    // 03-E7 is 999 in hex (3 * 256 + 231), the code for "not started". It is written ahead of the
    // EXEC line so that it cannot overwrite the answer to this request.
    if (withReset) lines_ << write + "17" + data + "03-E7;";
    lines_ << (german ? "EXEC-BRQB:CTYP=PPAC," : "EXEC-BRQB:CTYPE=PPAC,") + where + ";";
    const QString board = ltu + "-" + slot;
    if (!boards_.contains(board)) boards_ << board;
}

void CapabilityBatch::AddBoardActivations() {
    // Splits at the first hyphen: "3-25" gives LTU 3 and slot 25. as_const keeps the loop from
    // detaching the shared list.
    for (const QString& board : std::as_const(boards_))
        AddBoardActivation(board.section('-', 0, 0), board.section('-', 1));
}

void CapabilityBatch::AddBoardActivation(const QString& ltu, const QString& slot) {
    const QString l = Checked(ltu, "LTU", ltu + "-" + slot);
    const QString s = Checked(slot, "SLOT", ltu + "-" + slot);
    lines_ << (lang_ == 0 ? "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=" + l + ",EBT=" + s +
                                ",POS=0,FORMAT=HEX,KMDARY=00-5B;"
                          : "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=" + l + ",SLOT=" + s +
                                ",POS=0,FORMAT=HEX,CMDARY=00-5B;");
}

CapabilityRunResult RunCapabilityBatch(const QStringList& lines, bool offline, Feedback& fb, TLinkora* link) {
    CapabilityRunResult r;
    // Held until the function returns, so that no other holder of the lock can replace the work
    // file between writing and upload.
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(BatchWorkLock::BusyText(), false);
        r.text = Translate("Es wurde nichts an die Anlage gesendet.");
        return r;
    }
    r.written = WriteWorkFile(lines, fb);
    if (!r.written) {
        r.text = Translate("Es wurde nichts an die Anlage gesendet.");
        return r;
    }
    if (offline) {
        // The work file stays in place and its name is shown to the user; written is already true
        // here.
        r.text = Translate("Offline: Es wurde nichts an die Anlage gesendet.") + "\r\n" + WorkFileName();
        return r;
    }
    // Declared after the lock and therefore destroyed before it: the session ends while the work
    // file is still reserved.
    TerminalSession session(link);
    // Without a connection the outcome keeps its default value, and the text below is made from
    // that.
    if (session.Connect()) r.outcome = UploadRun({.Kind = PrtDualmodeLog, .Link = link}, fb);
    r.text = UploadRunOutcomeText(r.outcome);
    return r;
}

HandsetRefreshResult UpdatePpData(const QString& nodeFolder, bool offline, Feedback& fb, TLinkora* link) {
    const HandsetRefreshResult r = RefreshHandsetData(nodeFolder, offline, link);
    // A reading that did not happen is not told as a plain success.
    fb.Tell(r.Failed ? MessageKind::Warning : MessageKind::Information,
            Translate("PP update has finished.") + "\n\n" + r.Text, false);
    return r;
}

} // namespace cordavo
