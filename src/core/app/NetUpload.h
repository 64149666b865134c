#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class Feedback;
struct BuildProfile;
struct NodeUploadOutcome;
struct NodeUploadRequest;

// UPLOAD_TYPE bits of the network upload beside those of the single-node upload (NodeUpload.h).
inline constexpr int kUploadNewDatabase = 0x40; // chosen in the dialog only, never stored
inline constexpr int kUploadTimed = 0x80;
inline constexpr int kUploadNetMember = 0x100;

// The start of an immediate member: due at the first look.
inline constexpr char kImmediateDate[] = "2000/01/01";
inline constexpr char kImmediateTime[] = "00:00:00";
// The stored forms of the start; written and read with these formats only.
inline constexpr char kUplDateFormat[] = "yyyy/MM/dd";
inline constexpr char kUplTimeFormat[] = "HH:mm:ss";

// One member's network upload settings as the configuration dialog holds them, from its GLOBAL. The
// password is the opened (clear) one and lives in memory only.
struct UplRec {
    QString NodeName;
    int NodeCount = 0;
    QString PRESET_UPL_DATE, PRESET_UPL_TIME;
    QString UploadTypeText;
    int UploadType = 0;
    bool DbEmpty = false;
    bool NewDb = false;
    QString PEXON_VERS, QMX_VERS, AMO_LANG, PIN_ART;
    QString CONN_NAME, Login, PEXON_PW;
};

enum class UplInclusion { None = 0, Immediate = 1, Timed = 2 };
// The content choice: 0 configuration, 1 configuration + statistics, 2 statistics only.
UplInclusion InclusionOf(const UplRec& rec);
int ContentChoiceOf(int uploadType);
int ComposeNetUploadType(UplInclusion inclusion, int contentChoice, bool resetStatistics, bool offline);

// The members of the network in NETNODE order (removed ones too). A member that cannot be read stops the
// loading: the records read so far are returned and error tells why.
QList<UplRec> LoadUplRecs(const QString& netDir, QString* error = nullptr);
// The grid: its header and the cells of a record (translated).
QStringList UplGridHeader();
QStringList UplGridRow(const UplRec& rec);
QString PexonVersionName(const QString& code);
// The name as the program's grid shows it: cordavo3 names 12 "Norvane V7.0" and none above.
QString PexonVersionName(const QString& code, const BuildProfile& build);
QString QmxVersionName(const QString& code);

// What an included member still lacks, in the order the dialog puts the focus there.
enum class UplMissing { Nothing, Connection, User, Password };
UplMissing CheckUplComplete(UplInclusion inclusion, const QString& connection, const QString& user,
                            const QString& password);
QString UplIncompleteMessage();

// The settings of the detail panel to be accepted for one member.
struct UplSettings {
    UplInclusion Inclusion = UplInclusion::None;
    int ContentChoice = 0;
    bool ResetStatistics = false;
    bool Offline = false;
    QDateTime Start; // timed only
    QString Connection, User, Password;
    int PinArt = 0;      // 0: empty
    QString NewDatabase; // not empty: a new database of this name replaces the member first
};

// Stores the settings in the member's GLOBAL under its lock (the password sealed). With a new database the
// member is replaced first: the new node from the empty template takes the old one's place in NETNODE and
// both NETZ; a failure leaves the network as it was. The member's (possibly new) name goes to nodeName.
// False when nothing was stored; the reason is told to fb.
bool AcceptUplSettings(const QString& netDir, QString& nodeName, const UplSettings& settings, Feedback& fb);

// --- The timed run -----------------------------------------------------------------------------------------
struct UploadQueueEntry {
    QString Name, Date, Time;
};
// The included members of the network (bit 0x100 and a start date), sorted by start, equal starts in
// NETNODE order. Raises StoreError when the network cannot be read.
QList<UploadQueueEntry> BuildUploadQueue(const QString& netDir);
// Due once the clock is past the start (an entry for 10:00:00 is due from 10:00:01).
bool IsUploadDue(const UploadQueueEntry& entry, const QDateTime& now);

// The queue's position, retry budget and end. A failed member goes to the end of the queue while the budget
// lasts; a failure at the last entry with the budget used up aborts the run.
class TimedUploadQueue {
public:
    explicit TimedUploadQueue(QList<UploadQueueEntry> entries);
    bool IsEmpty() const { return entries_.isEmpty(); }
    qsizetype Count() const { return entries_.size(); }
    const UploadQueueEntry& Current() const { return entries_.at(position_); }
    qsizetype Position() const { return position_; }
    int Budget() const { return budget_; }
    bool Aborted() const { return aborted_; }
    bool Finished() const { return finished_; }
    bool Ended() const { return aborted_ || finished_; }
    void Abort() { aborted_ = true; }
    void Succeeded();
    // A failed run: true when the failure line "Bearbeitung abgebrochen." belongs in the output.
    bool Failed();
    // The member is gone from the network: it is never retried.
    void Drop();
    QList<UploadQueueEntry> Entries() const { return entries_; }

private:
    QList<UploadQueueEntry> entries_;
    qsizetype position_ = 0;
    int budget_ = 0;
    bool aborted_ = false, finished_ = false;
};

// One queued member's run: looked up in NETNODE, refused when this build cannot upload it (a QMX_VERS other
// than the program's own), read back unattended through run (RunNodeUpload by default) and, once through,
// taken out of the next timed run, as the running program reads it (or build).
struct MemberUploadResult {
    bool Ok = false;
    bool Missing = false; // no longer a member
    QStringList Lines;    // for the output list; never a password
};
using NodeUploadRunner = std::function<NodeUploadOutcome(const NodeUploadRequest&, Feedback&)>;
MemberUploadResult RunQueuedMember(const QString& netDir, const UploadQueueEntry& entry, const QDateTime& now,
                                   Feedback& fb, const NodeUploadRunner& run = {});
MemberUploadResult RunQueuedMember(const QString& netDir, const UploadQueueEntry& entry, const QDateTime& now,
                                   Feedback& fb, const NodeUploadRunner& run, const BuildProfile& build);

// The whole queue at once, for the launch-file command: every member due at now, one after another, with
// the retry rule. Ok when every queued member came through.
struct NetUploadRunOutcome {
    bool Ok = true;
    int Uploaded = 0, Failed = 0;
    QStringList FailedNames; // the members not read back, in the order they first failed
    QStringList Lines;
};
NetUploadRunOutcome RunDueMembers(const QString& netDir, const QDateTime& now, Feedback& fb,
                                  const NodeUploadRunner& run = {});
NetUploadRunOutcome RunDueMembers(const QString& netDir, const QDateTime& now, Feedback& fb,
                                  const NodeUploadRunner& run, const BuildProfile& build);

} // namespace cordavo
