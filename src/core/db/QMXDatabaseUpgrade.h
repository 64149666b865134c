#pragma once
#include "core/base/BuildProfile.h"
#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class TLinkora;
class TerminalSession;

// The card-data format this program works with ("5.00" in VERQMXDB of GLOBAL).
inline constexpr const char* kProgramQmxVersion = "5.00";

struct UpgradeBoard {
    QString ltu, slot, ownNodeId;
};

// The boards of a node database (LTU, SLOT, BRQ_OWN_NODE_ID of KRMB as text), in table order.
QList<UpgradeBoard> ReadUpgradeBoards(const QString& dbPath);

// False (told to fb) when a board's LTU or slot is not a plain number: they stand bare in positional
// commands.
bool UpgradeBoardsSafe(const QList<UpgradeBoard>& boards, Feedback& fb);

// The commands that bring a node's containers from major 2, 3 or 4 to 5.00, in the node's language (0 German,
// 1 English): boards off, version "05-00", fill lengths, boards on (unless switchOn is false).
QStringList UpgradeCommandList(int nodeMajor, int language, const QList<UpgradeBoard>& boards,
                               bool switchOn = true);
// The commands that take them back from 5.00 to major 4, 3 or 2. For 2 the PPSC fill length stands first in a
// batch file and last when sent directly.
QStringList DowngradeCommandList(int targetMajor, int language, const QList<UpgradeBoard>& boards,
                                 bool forBatchFile);

// What sending a list of commands came to.
struct SendOutcome {
    int total = 0;
    int accepted = 0;
    bool linkUsable = true;
    QStringList refused; // sent, with an answer that was not positive
    QStringList unsent;
    bool Complete() const { return linkUsable && accepted == total; }
};
// Sends every command and judges every reply; a failed command does not stop the rest.
SendOutcome SendCommands(TerminalSession& session, const QStringList& commands);
// Tells fb what was sent and what the version in the database is now; note closes the text of a complete
// run.
void ReportSendOutcome(const SendOutcome& outcome, const QString& versionKept, const QString& versionWritten,
                       Feedback& fb, const QString& note = QString());

// The file a batch of commands goes to, chosen by the user; empty when cancelled.
using BatchFileChooser = std::function<QString(const FileRequest& request)>;

// What a check, upgrade or undo of a node's card-data format works with, filled by the window that runs it.
struct QmxUpgradeRequest {
    QString dbPath;
    bool sendDirectly = true;
    bool readOnly = false;
    TLinkora* link = nullptr; // null: the program's link
    int language = 0;         // UI language (0 German, 1 English): the texts of the upgrade's method choice
    bool developer = false;   // "/DEV": a major upgrade put off leaves the database usable
    QString batchFolder;      // where the choice of a batch file starts
    BatchFileChooser chooseBatchFile; // unset: no file is chosen, no batch is written
    // The program running it: the older one asks before it switches the boards on again and offers its own
    // downgrade targets.
    const BuildProfile* build = &BuildProfile::NewerBuild();
};

// Writes the commands one a line into a batch file the user chooses through the request (caption, proposed
// name); true when the file was written whole. A cancelled choice writes nothing; a failed write is told to
// fb.
bool WriteCommandBatch(const QStringList& commands, const QString& caption, const QString& proposedName,
                       const QmxUpgradeRequest& request, Feedback& fb);

// Whether the node database in dbPath already is at the version the upgrade leads to; the store's error
// text when its version cannot be read.
Result<bool> IsQmxDatabaseUpgraded(const QString& dbPath);

// The choices of the upgrade and its undo (Question::key): the way (Yes: at once, No: a batch) and the
// target of an undo (Yes, No, OK: the program's targets in their order, V4, V3, V2 in the newer program);
// Cancel ends the run, and is what nobody answers.
inline constexpr const char* kUpgradeWayChoice = "QmxUpgradeWay";
inline constexpr const char* kDowngradeWayChoice = "QmxDowngradeWay";
inline constexpr const char* kDowngradeTargetChoice = "QmxDowngradeTarget";
// Asked by the older program before an upgrade: Yes switches the boards on again at its end.
inline constexpr const char* kBoardRestartQuestion = "Restart of all linecards after adaption?";
// A choice as fb asks it: a confirmation with the given buttons, its text as it stands, Cancel when nobody
// answers.
Question QmxChoiceQuestion(const QString& text, int buttons, const char* key);
// The captions of a choice's buttons in their order (Yes, No, OK, Cancel), in the UI language; empty for a
// question that is not one of these choices. A window asks a choice in a box with these captions.
QStringList QmxChoiceCaptions(const QString& key, int language, const BuildProfile& build);
// The text that closes an upgrade which left the boards switched off.
QString BoardsLeftOffNote();

// Brings a node's card-data format in the PBX to 5.00, directly or through a batch file; VERQMXDB of GLOBAL
// is changed only when every command was accepted or the batch file was written whole. What was sent and
// written is told to fb.
class QMXDatabaseUpgrade {
public:
    // Reads AMO_LANG and VERQMXDB of the request's database; an empty VERQMXDB becomes "5.00" (unless
    // readOnly). Raises ConversionError for a version that is not two numbers separated by "." and StoreError
    // for the store.
    QMXDatabaseUpgrade(const QmxUpgradeRequest& request, Feedback& fb);

    int MajorDifference() const { return programMajor_ - nodeMajor_; }
    int MinorDifference() const { return programMinor_ - nodeMinor_; }
    int NodeMajor() const { return nodeMajor_; }

    // VERQMXDB := version.
    void WriteTargetVersion(const QString& version = QString::fromLatin1(kProgramQmxVersion));
    // The program version as card bytes, "05-00".
    QString VersionBytes() const;

    // The GAC version bytes only (same major); version written when the PBX accepted them.
    void SendVersionMinor();
    // Sends the upgrade of the node's major: the old layout (major 0 or 1, minor at most 23) or the fill
    // lengths (major above 1). Version written when every command was accepted.
    void RunUpgrade();
    void ChangeFillLengths(TerminalSession& session);
    void ConvertOldLayout(TerminalSession& session);
    // The upgrade commands into a batch file; version written when the file was written whole.
    void WriteUpgradeBatch();
    // False: the upgrade leaves every board switched off (no switch-on commands at its end).
    void SetBoardRestart(bool restart) { boardRestart_ = restart; }

    // The commands of ConvertOldLayout and what it refused: the reads are sent while the list is built.
    // Regenerated replies that are not the expected card-data write go to refused; a GAC number that is no
    // 32-bit number too.
    QStringList BuildOldLayoutCommands(TerminalSession& session, QStringList& refused);

private:
    void sendAndRecord(TerminalSession& session, const QStringList& commands, const QString& version);

    QmxUpgradeRequest request_;
    Feedback& fb_;
    int language_ = 0; // AMO_LANG: the language of the commands
    QString programVersion_ = QString::fromLatin1(kProgramQmxVersion);
    QString nodeVersion_;
    int nodeMajor_ = 0, nodeMinor_ = 0, programMajor_ = 5, programMinor_ = 0;
    bool boardRestart_ = true;
};

// Compares the node's VERQMXDB with 5.00 and offers what fits, asking fb; true when the database must not be
// used.
bool CheckDatabaseVersion(const QmxUpgradeRequest& request, Feedback& fb);

// Takes the node's containers back from 5.00 to one of the program's targets (4.00, 3.00 or 2.00) after
// asking fb how and to which.
void UndoDatabaseUpgrade(const QmxUpgradeRequest& request, Feedback& fb);

} // namespace cordavo
