/*
 * Keeps the upload settings of a network's members and carries out their timed uploads. NETNODE in
 * the network folder says who is a member, while the settings sit in the GLOBAL of the member's
 * own node folder, so work on a member goes from name to number to folder. LoadUplRecs and
 * UplGridRow turn stored settings into display text, and AcceptUplSettings writes the user's
 * choices back. RunDueMembers takes what BuildUploadQueue finds, lets TimedUploadQueue decide who
 * is next and has RunQueuedMember upload it. Both halves depend on the same UPLOAD_TYPE bits and
 * date formats.
 */
#include "core/app/NetUpload.h"

#include "core/app/NodeUpload.h"
#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbRoutines.h"
#include "core/db/NetMembership.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "core/link/PexonLogin.h"
#include "platform/os/Secrets.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"

#include <algorithm>
#include <optional>

namespace cordavo {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Text that is empty or not a number gives nullopt and not 0, because 0 is a valid code in the
// version and language lookups below. Surrounding blanks are ignored.
std::optional<int> number(const QString& s) {
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

struct Member {
    QString name;
    int count = 0;
};

// There is no filter on NodeStatus, and the rowid order is what keeps equal start times in a fixed
// sequence in BuildUploadQueue.
QList<Member> members(const QString& netDir) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    Query q(net, "SELECT NodeName, NodeCount FROM NETNODE ORDER BY rowid");
    q.Open();
    QList<Member> list;
    for (; !q.Eof(); q.Next())
        list << Member{q.Fields(0).AsString(), int(q.Fields(1).AsInteger())};
    return list;
}

// The comparison is exact, including case, and the first match wins. Nothing is caught here, so a
// StoreError reaches the caller, which can then tell an unreadable network from an unknown name.
std::optional<Member> memberNamed(const QString& netDir, const QString& name) {
    for (const Member& m : members(netDir))
        if (m.name == name) return m;
    return std::nullopt;
}

} // namespace

// The timed bit counts only together with the member bit: 0x100 is Immediate, 0x180 is Timed, and
// 0x80 alone is None.
UplInclusion InclusionOf(const UplRec& rec) {
    if (rec.UploadTypeText.isEmpty() || !(rec.UploadType & kUploadNetMember)) return UplInclusion::None;
    return rec.UploadType & kUploadTimed ? UplInclusion::Timed : UplInclusion::Immediate;
}

// A type with neither content bit also gives 0, so a member without stored settings starts out as
// configuration only.
int ContentChoiceOf(int type) {
    if (!(type & kUploadStatistics)) return 0;
    return type & kUploadConfiguration ? 1 : 2;
}

// The content bits are set even for None, so an excluded member keeps its choice and the result is
// not 0. Timed with choice 1 gives 0x180 plus the configuration and statistics bits; a choice
// other than 0 or 1 is treated as statistics only.
int ComposeNetUploadType(UplInclusion inclusion, int contentChoice, bool resetStatistics, bool offline) {
    int type = inclusion == UplInclusion::None        ? 0
               : inclusion == UplInclusion::Immediate ? kUploadNetMember
                                                      : kUploadNetMember | kUploadTimed;
    type |= contentChoice == 0   ? kUploadConfiguration
            : contentChoice == 1 ? kUploadConfiguration | kUploadStatistics
                                 : kUploadStatistics;
    if (resetStatistics) type |= kUploadResetStatistics;
    if (offline) type |= kUploadOffline;
    return type;
}

QList<UplRec> LoadUplRecs(const QString& netDir, QString* error) {
    QList<UplRec> list;
    try {
        // The error text is written only on failure, so a caller that reuses the string has to
        // clear it first.
        for (const Member& m : members(netDir)) {
            UplRec r;
            r.NodeName = m.name;
            r.NodeCount = m.count;
            const QString folder = NodeFolderPath(m.count);
            FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
            Query q(db,
                    "SELECT PRESET_UPL_DATE, PRESET_UPL_TIME, UPLOAD_TYPE, PEXON_VERS, QMX_VERS, AMO_LANG, "
                    "PIN_ART, CONN_NAME, Login, PEXON_PW FROM GLOBAL");
            q.Open();
            if (q.Eof()) throw StoreError(Translate("GLOBAL.DB nicht gefunden.") + " " + m.name);
            // The index is the column's position in the SELECT above; inserting or moving a column
            // there shifts the assignments that follow.
            auto f = [&](int i) { return text(q.Fields(i).Value()); };
            r.PRESET_UPL_DATE = f(0);
            r.PRESET_UPL_TIME = f(1);
            r.UploadTypeText = f(2);
            // Missing or non-numeric text becomes 0; the text is kept beside the number so that
            // InclusionOf can still see that nothing was stored.
            r.UploadType = r.UploadTypeText.toInt();
            r.NewDb = r.UploadType & kUploadNewDatabase;
            r.PEXON_VERS = f(3);
            r.QMX_VERS = f(4);
            r.AMO_LANG = f(5);
            r.PIN_ART = f(6);
            r.CONN_NAME = f(7);
            r.Login = f(8);
            r.PEXON_PW = OpenStoredPassword(f(9));
            r.DbEmpty = db.QueryValue("SELECT count(*) FROM KRMB").toInt() == 0;
            list << r;
        }
    } catch (const StoreError& e) {
        if (error) *error = e.Message();
    }
    return list;
}

// The code is the index into the table, so the order of the names is fixed and the bound 16 has to
// follow its length. Code "12" gives "Norvane V7", while "16" or plain text gives an empty name.
QString PexonVersionName(const QString& code) {
    static const char* const names[] = {"V 3.4",       "Pexon V1.0",  "Pexon V2.0 (<06)", "Pexon V2.0 (>=06)",
                                        "Pexon V3.0",  "Pexon V3.1",  "Talvex V1.0",      "Talvex V2.0",
                                        "Talvex V3.0", "Talvex V4.0", "Talvex V5.0",      "Talvex V6.0",
                                        "Norvane V7",  "Norvane V8",  "Norvane V10",      "Norvane V11"};
    const auto n = number(code);
    return n && *n >= 0 && *n < 16 ? QString::fromLatin1(names[*n]) : QString();
}

QString PexonVersionName(const QString& code, const BuildProfile& build) {
    const auto n = number(code);
    // Only the upper limit is checked here; a negative code passes and gets its empty name from
    // the other overload.
    if (!n || *n > build.NewestPexonVersion) return QString();
    return *n == 12 && build.IsOlderBuild() ? QStringLiteral("Norvane V7.0") : PexonVersionName(code);
}

// The mapping can't be reversed, since 2 and 4 share a name. The -1 used for unreadable text falls
// into the default along with unlisted codes such as 6.
QString QmxVersionName(const QString& code) {
    switch (number(code).value_or(-1)) {
    case 0:
        return "V2.1";
    case 1:
        return "V2.2";
    case 2:
    case 4:
        return "V2.3";
    case 3:
        return "V2.3 EN";
    case 5:
        return "V3.0";
    case 7:
        return "V7.0";
    default:
        return QString();
    }
}

QStringList UplGridHeader() {
    return {Translate("Knotenname/Datenbank"),
            Translate("Upload") + " ?",
            Translate("Wann") + " ?",
            Translate("Was") + " ?",
            Translate("Reset S."),
            Translate("ZDV-DB"),
            Translate("Pexon-Vers."),
            Translate("QMX-Vers."),
            Translate("AMO-Spr."),
            Translate("X-PIN Art"),
            Translate("Verbindung")};
}

// The cells are matched to UplGridHeader by position alone, so a column added in one must be added
// at the same place in the other.
QStringList UplGridRow(const UplRec& r) {
    const int t = r.UploadType;
    QString when;
    if (t & kUploadNetMember) {
        if (t & kUploadTimed) {
            // If either part is missing, both are replaced, so a stored date is never combined
            // with a substitute time. The cell then shows 01.01.00/00:00.
            const bool empty = r.PRESET_UPL_DATE.isEmpty() || r.PRESET_UPL_TIME.isEmpty();
            const QDate d = QDate::fromString(empty ? kImmediateDate : r.PRESET_UPL_DATE, kUplDateFormat);
            const QTime tm = QTime::fromString(empty ? kImmediateTime : r.PRESET_UPL_TIME, kUplTimeFormat);
            when = d.toString("dd.MM.yy") + "/" + tm.toString("HH:mm");
        } else {
            when = Translate("sofort");
        }
    }
    QString what;
    if ((t & kUploadStatistics) && (t & kUploadConfiguration))
        what = Translate("Konf.+Stat.");
    else if (t & kUploadStatistics)
        what = Translate("nur Stat.");
    else if (t & kUploadConfiguration)
        what = Translate("nur Konf.");
    // A type of 0 leaves the cell blank, which keeps "nothing configured" apart from a configured
    // member without the reset.
    const QString reset = (t & kUploadResetStatistics) ? Translate("ja")
                          : t <= 0                     ? QString()
                                                       : Translate("nein");
    // The order sets the priority: an empty database is reported as such even when the
    // new-database bit is set or no type is stored.
    const QString db = r.DbEmpty                  ? Translate("ist leer")
                       : (t & kUploadNewDatabase) ? Translate("neu anlegen")
                       : t <= 0                   ? QString()
                                                  : Translate("überschreiben");
    const auto lang = number(r.AMO_LANG);
    const QString amo = !lang        ? QString()
                        : *lang == 0 ? Translate("Deutsch")
                        : *lang == 1 ? Translate("Englisch")
                                     : QString();
    return {r.NodeName,
            (t & kUploadNetMember) ? Translate("ja") : Translate("nein"),
            when,
            what,
            reset,
            db,
            PexonVersionName(r.PEXON_VERS, GetProgramProfile()),
            QmxVersionName(r.QMX_VERS),
            amo,
            r.PIN_ART,
            r.CONN_NAME};
}

// Reports the first gap only, so the caller asks again after each correction. An excluded member
// may be left incomplete.
UplMissing CheckUplComplete(UplInclusion inclusion, const QString& connection, const QString& user,
                            const QString& password) {
    if (inclusion == UplInclusion::None) return UplMissing::Nothing;
    if (connection.isEmpty()) return UplMissing::Connection;
    if (user.isEmpty()) return UplMissing::User;
    if (password.isEmpty()) return UplMissing::Password;
    return UplMissing::Nothing;
}

QString UplIncompleteMessage() {
    return Translate(
        "Sie haben nicht alle nötigen Einträge durchgeführt. Bitte vervollständigen Sie die Eingabe.");
}

namespace {

// A new node that did not take its place: out of the catalogue first (so it is never listed), then its
// folder.
void dropNewNode(int count) {
    try {
        FolderDatabase(WorkDataDir()).Exec("DELETE FROM ZDV WHERE DB_COUNT = ?", {count});
    } catch (const StoreError&) {
        return; // still listed: the folder stays with its row
    }
    RemoveDirectoryTree(NodeFolderPath(count));
    SaveDBZdvNet();
}

// The new database takes the old member's place. Each step that fails undoes the ones before it and the new
// node goes again, so the network and the catalogue stay as they were.
bool replaceMember(const QString& netDir, Member& member, const QString& newName, Feedback& fb) {
    // CreateDatabase returns the new node's number through this text; the folder path, the NETNODE
    // row and the undo all depend on it.
    QString numberText;
    if (!CreateDatabase(true, numberText, QString(), newName, fb)) return false;
    const int newCount = numberText.toInt();
    QString netNumber;
    NetNumberFromPath(netDir, netNumber);
    const QString oldFolder = NodeFolderPath(member.count);
    QString oldNetz;
    // The old NETZ is read in the same write that clears it, so restoreOld puts back exactly the
    // value that was removed.
    const bool oldCleared = WriteMemberNode(oldFolder, member.name, fb, [&](FolderDatabase& db) {
        oldNetz = text(db.QueryValue("SELECT NETZ FROM GLOBAL"));
        db.Exec("UPDATE GLOBAL SET NETZ = NULL");
    });
    if (!oldCleared) {
        dropNewNode(newCount);
        return false;
    }
    auto restoreOld = [&] {
        WriteMemberNode(oldFolder, member.name, fb, [&](FolderDatabase& db) {
            // An empty text goes back as NULL, because the text helper had merged the two when the
            // value was read.
            db.Exec("UPDATE GLOBAL SET NETZ = ?", {oldNetz.isEmpty() ? QVariant() : QVariant(oldNetz)});
        });
    };
    try {
        FolderDatabase net(netDir);
        // The transaction covers the network database only. The new node's GLOBAL is a separate
        // database, so it is written before the commit: if that write fails, the NETNODE changes
        // are still uncommitted and the catch block can undo the rest.
        Transaction tx(net);
        const int status =
            net.QueryValue("SELECT NodeStatus FROM NETNODE WHERE NodeName = ?", {member.name}).toInt();
        // A member already generated keeps its row, now with status 2, and members() goes on
        // listing it. In any other state the row is deleted together with the QUER rows that refer
        // to its number on either side.
        if (status == kNodeStatusGenerated) {
            net.Exec("UPDATE NETNODE SET NodeStatus = 2 WHERE NodeName = ?", {member.name});
        } else {
            net.Exec("DELETE FROM QUER WHERE \"FROM\" = ? OR \"TO\" = ?", {member.count, member.count});
            net.Exec("DELETE FROM NETNODE WHERE NodeName = ?", {member.name});
        }
        net.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, 0)",
                 {newName, newCount});
        FolderDatabase fresh(NodeFolderPath(newCount));
        fresh.Exec("UPDATE GLOBAL SET NETZ = ?", {netNumber});
        tx.Commit();
    } catch (const StoreError& e) {
        restoreOld();
        dropNewNode(newCount);
        fb.Error(e.Message(), false);
        return false;
    }
    // These follow the commit because the undo steps above no longer apply from here on.
    UpdateNetFlagFile(NodeFolderPath(newCount));
    ResetWabeNetStatus(netDir, member.count, fb);
    // Assigned last, so after a failure the caller's member still names the old node.
    member = Member{newName, newCount};
    return true;
}

} // namespace

bool AcceptUplSettings(const QString& netDir, QString& nodeName, const UplSettings& s, Feedback& fb) {
    std::optional<Member> member;
    try {
        member = memberNamed(netDir, nodeName);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    if (!member) return false;
    if (!s.NewDatabase.isEmpty() && !replaceMember(netDir, *member, s.NewDatabase, fb)) return false;
    // A replacement is already committed at this point, so the new name is handed back before the
    // steps that can still fail.
    nodeName = member->name;
    const int type = ComposeNetUploadType(s.Inclusion, s.ContentChoice, s.ResetStatistics, s.Offline);
    // For None both stay null and are stored as NULL. BuildUploadQueue skips a member without a
    // date, so this also takes it off the schedule. Immediate stores a fixed start in the past,
    // which makes the member due at any current clock time.
    QVariant date, time;
    if (s.Inclusion == UplInclusion::Timed) {
        date = s.Start.date().toString(kUplDateFormat);
        time = s.Start.time().toString(kUplTimeFormat);
    } else if (s.Inclusion == UplInclusion::Immediate) {
        date = QString::fromLatin1(kImmediateDate);
        time = QString::fromLatin1(kImmediateTime);
    }
    // Sealing can fail, which shows as an empty result for a non-empty password. Nothing is stored
    // then, as otherwise the NULL below would silently erase the saved password. An empty password
    // clears it on purpose.
    const QString sealed = s.Password.isEmpty() ? QString() : ProtectSecret(s.Password);
    if (!s.Password.isEmpty() && sealed.isEmpty()) {
        fb.Error(Translate("Das Passwort kann nicht geschützt gespeichert werden."), false);
        return false;
    }
    try {
        return WriteMemberNode(NodeFolderPath(member->count), member->name, fb, [&](FolderDatabase& db) {
            // There is no WHERE clause because GLOBAL is treated as a table with a single row. The
            // whole UPLOAD_TYPE is replaced, so bits not composed above are lost.
            db.Exec("UPDATE GLOBAL SET CONN_NAME = ?, Login = ?, PEXON_PW = ?, PIN_ART = ?, UPLOAD_TYPE = ?, "
                    "PRESET_UPL_DATE = ?, PRESET_UPL_TIME = ?",
                    {s.Connection, s.User, sealed.isEmpty() ? QVariant() : QVariant(sealed),
                     s.PinArt > 0 ? QVariant(s.PinArt) : QVariant(), type, date, time});
        });
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
}

// --- The timed run ---------------------------------------------------------------------------------------

QList<UploadQueueEntry> BuildUploadQueue(const QString& netDir) {
    QList<UploadQueueEntry> queue;
    for (const Member& m : members(netDir)) {
        FolderDatabase db(NodeFolderPath(m.count), FolderDatabase::Mode::ReadOnly);
        Query q(db, "SELECT UPLOAD_TYPE, PRESET_UPL_DATE, PRESET_UPL_TIME FROM GLOBAL");
        q.Open();
        // A member without a GLOBAL row is passed over and the rest still run, whereas LoadUplRecs
        // stops at such a member.
        if (q.Eof()) continue;
        const QString type = text(q.Fields(0).Value());
        const QString date = text(q.Fields(1).Value());
        if (type.isEmpty() || !(type.toInt() & kUploadNetMember) || date.isEmpty()) continue;
        queue << UploadQueueEntry{m.name, date, text(q.Fields(2).Value())};
    }
    // Comparing text gives the order in time because both formats run from the largest unit to the
    // smallest with fixed widths: "2024/09/30" sorts before "2024/10/01".
    std::stable_sort(queue.begin(), queue.end(), [](const UploadQueueEntry& a, const UploadQueueEntry& b) {
        return a.Date != b.Date ? a.Date < b.Date : a.Time < b.Time;
    });
    return queue;
}

// An entry with an empty time is due throughout its date, since any clock text compares greater
// than an empty one.
bool IsUploadDue(const UploadQueueEntry& e, const QDateTime& now) {
    const QString date = now.date().toString(kUplDateFormat);
    const QString time = now.time().toString(kUplTimeFormat);
    return date > e.Date || (date == e.Date && time > e.Time);
}

// The budget belongs to the whole queue, not to a member: three entries start with 3. It is
// initialised from entries_, which works because entries_ is declared before it.
TimedUploadQueue::TimedUploadQueue(QList<UploadQueueEntry> entries)
    : entries_(std::move(entries)), budget_(int(entries_.size())) {}

// Moving on costs one unit of the budget as well; success at the last position ends the run and
// leaves the budget as it is.
void TimedUploadQueue::Succeeded() {
    if (position_ < entries_.size() - 1) {
        ++position_;
        --budget_;
    } else {
        finished_ = true;
    }
}

// Entries [A, B] start with budget 2. A fails and moves back, giving [B, A] with budget 1; B
// succeeds, leaving position 1 and budget 0; A fails again in last place and the run is aborted. A
// lone entry is tried twice: its first failure moves it onto itself and uses up the budget.
bool TimedUploadQueue::Failed() {
    const bool last = position_ >= entries_.size() - 1;
    const bool told = !last || budget_ > 0;
    if (told) {
        // After a move the position stays put, because the next entry slides into it. With the
        // budget spent, the entry is passed over for good and the position advances; the budget
        // may then go below zero.
        if (budget_ > 0)
            entries_.move(position_, entries_.size() - 1);
        else
            ++position_;
        --budget_;
    } else {
        aborted_ = true;
    }
    return told;
}

// Requires a non-empty queue. The following entry slides into the freed position and no budget is
// used. If there is none, the run ends as aborted and the position is pulled back to the last
// remaining entry, or to 0 for an empty list.
void TimedUploadQueue::Drop() {
    entries_.removeAt(position_);
    if (position_ >= entries_.size()) {
        position_ = std::max<qsizetype>(0, entries_.size() - 1);
        aborted_ = true;
    }
}

MemberUploadResult RunQueuedMember(const QString& netDir, const UploadQueueEntry& entry, const QDateTime& now,
                                   Feedback& fb, const NodeUploadRunner& run) {
    return RunQueuedMember(netDir, entry, now, fb, run, GetProgramProfile());
}

MemberUploadResult RunQueuedMember(const QString& netDir, const UploadQueueEntry& entry, const QDateTime& now,
                                   Feedback& fb, const NodeUploadRunner& run, const BuildProfile& own) {
    MemberUploadResult out;
    std::optional<Member> member;
    try {
        member = memberNamed(netDir, entry.Name);
    } catch (const StoreError& e) {
        // Missing stays false here: an unreadable network doesn't prove that the member is gone,
        // so RunDueMembers treats this as a failure to retry and not as a reason to drop it.
        out.Lines << e.Message();
        return out;
    }
    if (!member) {
        out.Missing = true;
        out.Lines << Translate("Knoten ist nicht mehr im Netz:") + " " + entry.Name;
        return out;
    }
    out.Lines << Translate("Upload gestartet für:") + " " + entry.Name
              << Translate("Zeitpunkt:") + " " + now.toString(QString(kUplDateFormat) + " " + kUplTimeFormat);
    const QString folder = NodeFolderPath(member->count);
    // The member is switched to and written only under its lock, held for the whole run.
    TableLock lock;
    if (NodeHeldReadOnly(folder)) {
        out.Lines << Translate("Die Datenbank ist schreibgeschützt.") + " " + entry.Name;
        return out;
    }
    if (!lock.TryAcquire(folder, QStringLiteral("GLOBAL"))) {
        out.Lines << Translate("Diese Datenbank ist zurzeit in einer anderen Applikation geöffnet") + ": " +
                         entry.Name;
        return out;
    }
    int type = 0;
    int qmx = 0;
    try {
        // Done once the lock is held and before the read-only open below.
        EnsureBrqNodeAndBsTables(folder);
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        // The type is read again under the lock, so settings changed since the queue was built are
        // the ones that apply.
        type = db.QueryValue("SELECT UPLOAD_TYPE FROM GLOBAL").toInt();
        qmx = db.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt();
    } catch (const StoreError& e) {
        out.Lines << e.Message();
        return out;
    }
    if (qmx != own.OwnQmxVersion) {
        out.Lines << "Node " + entry.Name + QString::fromLatin1(own.OtherGenerationUploadRefusal);
        return out;
    }
    NodeUploadRequest request;
    request.NodeFolder = folder;
    request.Build = &own;
    // The runner gets only the bits that concern a single node: a stored 0x180 plus the
    // configuration bit arrives as the configuration bit alone.
    request.UploadType = type & ~(kUploadNetMember | kUploadTimed | kUploadNewDatabase);
    request.Unattended = true;
    const NodeUploadOutcome result = run ? run(request, fb) : RunNodeUpload(request, fb);
    out.Lines << result.ResultList;
    if (!result.Ok()) {
        // The error is added only if the result list doesn't already contain the same line.
        if (!result.Error.isEmpty() && !out.Lines.contains(result.Error)) out.Lines << result.Error;
        return out;
    }
    // Set before the follow-up writes, so a StoreError there adds a line but doesn't cause a
    // second upload in this run.
    out.Ok = true;
    // Through: the member leaves the next timed run, and NETNODE follows the name the PBX may have given.
    QString name;
    NodeNameFromPath(folder, name);
    try {
        WriteMemberNode(folder, entry.Name, fb, [](FolderDatabase& db) {
            // 384 is 0x180, the timed and member bits together. The content bits survive, so the
            // dialog still shows the earlier choice while InclusionOf reports None.
            db.Exec("UPDATE GLOBAL SET PRESET_UPL_DATE = NULL, PRESET_UPL_TIME = NULL, "
                    "UPLOAD_TYPE = UPLOAD_TYPE & ~384");
        });
        // The row is still found by the old name, and an unreadable or unchanged name leaves
        // NETNODE alone.
        if (!name.isEmpty() && name != entry.Name)
            FolderDatabase(netDir).Exec("UPDATE NETNODE SET NodeName = ? WHERE NodeName = ?",
                                        {name, entry.Name});
    } catch (const StoreError& e) {
        out.Lines << e.Message();
    }
    return out;
}

NetUploadRunOutcome RunDueMembers(const QString& netDir, const QDateTime& now, Feedback& fb,
                                  const NodeUploadRunner& run) {
    return RunDueMembers(netDir, now, fb, run, GetProgramProfile());
}

NetUploadRunOutcome RunDueMembers(const QString& netDir, const QDateTime& now, Feedback& fb,
                                  const NodeUploadRunner& run, const BuildProfile& build) {
    NetUploadRunOutcome out;
    QList<UploadQueueEntry> due;
    try {
        // The list is fixed against one value of now; a member that falls due while the uploads
        // are running waits for the next call.
        for (const UploadQueueEntry& e : BuildUploadQueue(netDir))
            if (IsUploadDue(e, now)) due << e;
    } catch (const StoreError& e) {
        out.Ok = false;
        out.Lines << e.Message();
        return out;
    }
    TimedUploadQueue queue(due);
    // Current() needs an entry at the position, so emptiness is tested before each round; dropping
    // the last member can empty the queue.
    while (!queue.IsEmpty() && !queue.Ended()) {
        const MemberUploadResult r = RunQueuedMember(netDir, queue.Current(), now, fb, run, build);
        out.Lines << r.Lines;
        // The name is recorded before the queue is told the result, because Failed, Drop and
        // Succeeded can all change what Current() returns. A retry that succeeds removes the name
        // again.
        if (!r.Ok && !out.FailedNames.contains(queue.Current().Name)) out.FailedNames << queue.Current().Name;
        if (r.Ok) {
            ++out.Uploaded;
            out.FailedNames.removeAll(queue.Current().Name);
            queue.Succeeded();
        } else if (r.Missing) {
            queue.Drop();
        } else {
            queue.Failed();
        }
    }
    // Counted from the original list, so members dropped or never reached after an abort are
    // included: 3 due, 2 uploaded and 1 gone from the network gives 1 failed and Ok false. With
    // nothing due the result is Ok.
    out.Failed = int(due.size()) - out.Uploaded;
    out.Ok = out.Failed == 0;
    return out;
}

} // namespace cordavo
