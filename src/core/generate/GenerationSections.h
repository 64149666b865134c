#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class NodeSession;
class TGenerateParam;
class RecordSet;
class FolderDatabase;
struct NetMemberRun;

// What the sections of a single-node generation work on: the driver's generator (output open, template set
// chosen) and tables bound to the node folder, and the generators of the driver they call. Unset callbacks
// write nothing.
struct TSectionContext {
    TSectionContext(TGenerateParam& gen, RecordSet& global, RecordSet& krmb, RecordSet& krmb2,
                    const QString& nodeDir)
        : Gen(gen), TableGlobal(global), TableKRMB(krmb), TableKRMB2(krmb2), NodeDir(nodeDir) {}

    TGenerateParam& Gen;
    RecordSet& TableGlobal; // the node's one GLOBAL row
    RecordSet& TableKRMB;  // the generator's board table; its current row is the board the templates describe
    RecordSet& TableKRMB2; // a second cursor on KRMB for the node table
    QString NodeDir;       // the node folder
    // The session of the node generated; its version limits follow the GLOBAL row the sections read.
    NodeSession* Node = nullptr;
    // The upgrade dialog's generation of a network member: the network's node table and dial plan in place
    // of the node's own.
    bool ForUpgrade = false;
    // The network member the run writes, when it is one (see NetMemberRun).
    NetMemberRun* NetMember = nullptr;

    std::function<void(bool delta)> GenerateBoard;        // board commands, trouble report, base stations
    std::function<void(bool delta)> GenerateBaseStations; // base-station changes of the current board
    std::function<void(bool delta)> GenerateGAC;          // the node's general card data
    std::function<void(bool delta)> GenerateDataLinks;    // data links of the current board
    std::function<void(bool delta)> GenerateLoadwareChange;
    // The data-subscriber commands of the current subscriber (GLOBAL MDC switch, its config, MSN, COS 1, 2).
    std::function<void(bool delta, int mdcSwitch, int mdcConfig, const QString& msn, int cos1, int cos2)>
        GenerateDataSubscriber;
    std::function<void(const QString& germanText, int position)> SetProgress;
    std::function<void()> StepProgress;

    // Boards, subscribers and values a section left out, one line each (shown by ReportSkipped).
    QStringList Skipped;
};

// --- Board section ---
void GenerateBoards(TSectionContext& ctx, bool delta);
// The extension-link block of the current board: hunting-code form or prefix form.
void GenerateExtensionLinkBlock(TSectionContext& ctx, bool huntingCodeForm);

// --- Extension links of a new board (ports from..to of the current board) ---
void GenerateExtensionLinkWabe(TSectionContext& ctx, int from, int to);
void WriteExtensionLinkPorts(TSectionContext& ctx, int from, int to);
void GenerateHuntGroupByPrefix(TSectionContext& ctx, int from, int to);
void GenerateHuntGroupByCode(TSectionContext& ctx, int from, int to);

// The member lines of a hunt group: header + "member&" per port; a break port or the last port closes the
// line with ";". memberPrefix + port is the member; extraBefore maps a port to a member written just before
// it.
struct HuntGroupLayout {
    QList<int> breakPorts;
    int insertBeforePort = -1; // the member insertMember is written before this port's member
    QString insertMember;
};
QStringList HuntGroupMemberLines(const QString& header, const QString& memberPrefix, int from, int to,
                                 const HuntGroupLayout& layout);
// The first line of template k's file, expanded once ("" for a comment line). A file that cannot be read
// raises TextFileError.
QString ExpandedFirstLine(TGenerateParam& gen, int k);
// The head of a hunt group's member lines in the command language of GLOBAL AMO_LANG: the pilot head, and
// the board's WABE_VV under virtual numbering.
QString HuntGroupHeader(TSectionContext& ctx, const QString& head);

// --- Node tables ---
// mode 0 first generation, 1 delta, 2 node-table batch.
void GenerateNodeTable(TSectionContext& ctx, int mode);
// The GAC data and execute commands of the node table in the command language (0 German, 1 English); data
// already formatted.
QString GacWriteLine(int amoLang, int position, const QString& data);
QString GacExecuteLine(int amoLang, int position, int length);
// The hunting-code field of a node-table entry: the key's digits, "FF" bytes in front up to 12 bytes.
QString HuntKeyData(const QString& key);
// Frame_Type of the LTU's Frames row; empty when QDCL is 1 or the LTU has none.
QString GetFrameType(const QString& dbDir, int ltu);

void GenerateNetNodeTable(TSectionContext& ctx, const QString& netFolder, int ownNodeCount, bool withExec);
// The node id of board in member nodeCount's folder (its own one with shelfNodes), "999" when unknown.
QString GetNodeOwnId(int nodeCount, int board, bool shelfNodes);
void GenerateNetDialPlan(TSectionContext& ctx, int mode, const QString& netFolder, int ownNodeCount,
                         const QString& ownNodeName);
// The two dial-plan commands of one block x&&y towards target.
void WriteWabeRange(TSectionContext& ctx, const QString& range, const QString& target, const QString& entry);
bool PutWabeNetRow(RecordSet& wabeNet, const QString& callNumber, const QString& status, int nodeCount);

// --- A network member's own parts ---
// The member's node and hunt table (of the network's NODETAB), with the read-back line when readBack.
void GenerateMemberNodeTable(TSectionContext& ctx, bool readBack);
// The member's dial-plan lines towards the other members; a database error raises.
void GenerateMemberDialPlan(TSectionContext& ctx, bool delta);

// --- Subscriber and activation sections ---
void GenerateSubscribers(TSectionContext& ctx, bool delta);

// A subscriber or board still to be generated has a Status other than 1. A statement whose condition holds
// this term finds such rows through an index of the marked rows alone (EnsureGenerationIndexes), so a delta
// costs what changed, not what the node holds.
inline constexpr const char* kPendingMark = "Status IS NOT 1";
// A base station whose location line a delta writes; also found through an index of these rows alone.
inline constexpr const char* kChangedStation = "CHANGED = 1";
// Creates the indexes of the few rows a generation looks for when the node lacks them: the marked
// subscribers and boards, the data subscribers (condition "User_MDC_Config > 0") the check before every
// generation counts, and the changed base stations. The database must be writable. They are no part of the
// table's definition: a table copied or rebuilt by its definition goes without them, and the next generation
// makes them again.
void EnsureGenerationIndexes(FolderDatabase& db);
void GenerateActivation(TSectionContext& ctx, bool delta);

// Tells one warning (through the generator's Feedback) naming what the sections skipped, when anything was;
// clears the list.
void ReportSkipped(TSectionContext& ctx);

// Checks of values that become command parameters.
bool IsDigitString(const QString& text);

} // namespace cordavo
