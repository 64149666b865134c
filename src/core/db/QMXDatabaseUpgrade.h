#pragma once
#include "core/base/CommandResult.h"
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class NodeSession;

class TLinkora;
class TerminalSession;

// The card-data format this program works with ("5.00" in VERQMXDB of GLOBAL).
inline constexpr const char* kProgramQmxVersion = "5.00";

struct UpgradeBoard {
    QString ltu, slot, ownNodeId;
};

// The boards of a node database (LTU, SLOT, BRQ_OWN_NODE_ID of KRMB as text), in table order.
QList<UpgradeBoard> ReadUpgradeBoards(const QString& dbPath);

// False (reported) when a board's LTU or slot is not a plain number: they stand bare in positional commands.
bool UpgradeBoardsSafe(const QList<UpgradeBoard>& boards);

// The commands that bring a node's containers from major 2, 3 or 4 to 5.00, in the node's language (0 German,
// 1 English): boards off, version "05-00", fill lengths, boards on.
QStringList UpgradeCommandList(int nodeMajor, int language, const QList<UpgradeBoard>& boards);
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
// Tells the user what was sent and what the version in the database is now.
void ReportSendOutcome(const SendOutcome& outcome, const QString& versionKept, const QString& versionWritten);

// Writes the commands one a line into a batch file the user chooses (caption, proposed name); true when the
// file was written whole. A cancelled choice writes nothing.
bool WriteCommandBatch(const QStringList& commands, const QString& caption, const QString& proposedName);

// Whether the node database in dbPath already is at the version the upgrade leads to; the store's error
// text when its version cannot be read.
Result<bool> IsQmxDatabaseUpgraded(const QString& dbPath);

// A message with caller-given button captions: buttons (MessageButton bits) in the dialog's order (Yes, No,
// OK, Cancel, ...) take the captions one by one. Returns the button pressed; closing the window counts as
// Cancel.
MessageButton ChoiceDialog(const QString& message, MessageKind kind, int buttons,
                           const QStringList& captions);

// Brings a node's card-data format in the PBX to 5.00, directly or through a batch file; VERQMXDB of GLOBAL
// is changed only when every command was accepted or the batch file was written whole.
class QMXDatabaseUpgrade {
public:
    // Reads AMO_LANG and VERQMXDB of dbPath; an empty VERQMXDB becomes "5.00" (unless readOnly). Raises
    // ConversionError for a version that is not two numbers separated by "." and StoreError for the store.
    QMXDatabaseUpgrade(const QString& dbPath, bool sendDirectly, bool readOnly = false,
                       TLinkora* link = nullptr);

    int MajorDifference() const { return programMajor_ - nodeMajor_; }
    int MinorDifference() const { return programMinor_ - nodeMinor_; }
    bool IsUpgrade2To5() const { return programMajor_ == 5 && nodeMajor_ == 2; }
    bool IsUpgrade3To5() const { return programMajor_ == 5 && nodeMajor_ == 3; }
    bool IsUpgrade4To5() const { return programMajor_ == 5 && nodeMajor_ == 4; }
    int NodeMajor() const { return nodeMajor_; }
    int NodeMinor() const { return nodeMinor_; }
    QString NodeVersion() const { return nodeVersion_; }
    int Language() const { return language_; }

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

    // The commands of ConvertOldLayout and what it refused: the reads are sent while the list is built.
    // Regenerated replies that are not the expected card-data write go to refused; a GAC number that is no
    // 32-bit number too.
    QStringList BuildOldLayoutCommands(TerminalSession& session, QStringList& refused);

private:
    void sendAndRecord(TerminalSession& session, const QStringList& commands, const QString& version);

    QString dbPath_;
    bool sendDirectly_;
    bool readOnly_;
    TLinkora* link_;
    int language_ = 0;
    QString programVersion_ = QString::fromLatin1(kProgramQmxVersion);
    QString nodeVersion_;
    int nodeMajor_ = 0, nodeMinor_ = 0, programMajor_ = 5, programMinor_ = 0;
};

// Compares the node's VERQMXDB with 5.00 and offers what fits; true when the database must not be used.
bool CheckDatabaseVersion(bool sendDirectly, const QString& dbPath, bool readOnly, TLinkora* link = nullptr);
// The same for an open node.
bool CheckDatabaseVersion(bool sendDirectly, const NodeSession& node);

// Takes the current node's containers back from 5.00 to 4.00, 3.00 or 2.00 after asking how and to which.
void UndoDatabaseUpgrade(const QString& dbPath, bool readOnly, TLinkora* link = nullptr);

} // namespace cordavo
