#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
struct TSectionContext;

// The numbering lines a network member's batch carries: the node and hunt table over every member's boards,
// the dial-plan entries that route the other members' numbers (kept in the member's WABENet), and the
// extension-link ports and hunt group of a new board. The context is the member being generated: its folder
// (NodeDir), its GLOBAL row (AMO_LANG, QMX_VERS), its board table and the open output.

// --- Node table of the network (NODETAB of the network folder) ---
// Rows BRQ 0..maxBoardNumber, each owned by the active member whose KRMB holds that board number (the later
// member in table order wins). One transaction: on a failure the table stays as it was. Messages go to fb;
// false when NODETAB could not be rebuilt.
bool GenerateNodeTab(const QString& netDir, int maxBoardNumber, Feedback& fb);

// The node and hunt table lines of member nodeCount (the context's node): position 22 with the network's
// highest card number, one 18-byte entry per board number up to one past the highest assigned one, the end
// entry and, with readBack, the read-back line. A member that is removed (NodeStatus 2) gets a table of its
// own boards only. A board number whose owner lacks the board, or whose hunt number exceeds 12 digits, is
// written as a free entry and named in ctx.Skipped.
void GenerateNodeAndHuntTable(TSectionContext& ctx, const QString& netDir, int nodeCount, bool readBack,
                              int maxBoardNumber = 511);

// The node id text of board in member nodeCount: its BRQ_OWN_NODE_ID, else NODE_NR as three digits, "999"
// without a GLOBAL record.
QString GetNodeIdText(int nodeCount, int board);

// --- Dial-plan lines of the other members (WABENet of the generated member) ---
enum class NetNumberingClass { Plain, AllVirtual, Mixed, Undetermined };
// The class of the network as member nodeName sees it: every member (removed ones and itself included) with
// NUNP_ACTIVE 1 is virtual. Undetermined when that member is not active or no member could be read.
NetNumberingClass NumberingClassOf(const QString& netDir, const QString& nodeName);

struct NetDialPlanRequest {
    QString netDir;
    QString nodeName;          // the generated member
    int mode = 0;              // 0 first generation, 1 delta
    bool wabeCommands = false; // create and remove lines under virtual numbering
    bool adminPorts = false;   // the network announces the boards' admin ports
};
enum class NetDialPlanResult { Written, Undetermined, DatabaseError };
// Writes the create and change lines of every number of every active member reached from the generated
// member by a hidden pair, and (mode 1) the remove lines of numbers gone; WABENet follows. A database error
// is told ("Datenbankfehler: ...") and ends the dial-plan part; WABENet is then left as it was. Under an
// undetermined class nothing is written or stored and that is told.
NetDialPlanResult GenerateWABE(TSectionContext& ctx, const NetDialPlanRequest& request);

// --- Extension links of a new board (the context's current board, ports 24..VV_Anz+23) ---
// The dial-plan part of the ports, one port line each, and the hunt group (by prefix or by hunting code);
// nothing when the node's QMX_VERS is 0.
void GenerateNetExtensionLinks(TSectionContext& ctx);
// The hunt group of a board without hunting code, with the message-waiting line from QMX_VERS 2 on.
void GenerateVvHuntGroup(TSectionContext& ctx, int first, int last);

} // namespace cordavo
