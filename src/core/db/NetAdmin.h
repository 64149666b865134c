#pragma once
#include "core/base/BuildProfile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

class Feedback;
class RunWatch;

// The networks of the working directory as the network window administers them: the catalogue NET of
// Data/ (NET_NAME, NET_COUNT), a folder Data/Net<n>.DB per network with its members (NETNODE), numbering
// (NETGLOB), cross-dial matrix (QUER) and board table (NODETAB), and the side of each member node
// (GLOBAL.NETZ holds n). Every write into a member node goes through WriteMemberNode (its lock).

inline constexpr int kMaxNetNameLength = 30;

// Numbering of a network (NETGLOB.NUMERIERUNG) and of a pair (QUER.NUMBERING).
enum NetNumbering : int { NumberingOpen = 0, NumberingHidden = 1, NumberingIndividual = 2 };

// --- The store -----------------------------------------------------------------------------------------
// The first of Data/, Data/NET and Data/ZDV that is missing, as the message names it; empty when all are
// there.
QString MissingNetStorePath();
// Network names of the catalogue in table order; raises StoreError.
QStringList NetworkNames();
// The folder of the catalogue's network name (the resolved Data/Net<n>.DB), empty when the catalogue has no
// such name or its number is no positive whole number; raises StoreError.
QString CatalogueNetFolder(const QString& name);

// --- Schema upgrades of a network folder (each all or nothing, errors swallowed)
// ---------------------------- QUER gains NUMBERING, every row set to the network's NUMERIERUNG (0 without a
// NETGLOB record).
void UpgradeQuerTable(const QString& netDir);
// NETNODE gains NodeStatus, every member 1 (generated).
void UpgradeNetNodeTable(const QString& netDir);
// Every catalogued network of a structure older than the program's (build) is converted with its members
// and stamped; a catalogued network whose folder is gone is reported (its row stays). Failures go to watch.
void UpgradeNetDatabases(const BuildProfile& build, RunWatch& watch);

// --- Reconciliation with the node catalogue (each time the network window is shown) ---------------------
// Networks whose folder is gone leave the catalogue; members the node catalogue knows by name follow its
// number (their QUER rows too); members known by neither name nor number go with their QUER rows. One
// transaction per network; every finding is told to fb.
void ReconcileNetworks(Feedback& fb);

// --- Creating, opening, deleting -----------------------------------------------------------------------
struct NetCreation {
    bool created = false;
    int number = 0;
    QString folder;
};
// A new network name: the name rules (not empty, at most 30 characters, CheckNameChars) and not taken (the
// message in the UI language, english or German). It gets the smallest number n for which neither a
// Data/Net<n>.DB folder nor a catalogue row exists; the folder with its empty tables and net.dat appears
// whole, then its catalogue row. Raises nothing; a failure is told to fb.
NetCreation CreateNetwork(const QString& name, bool english, Feedback& fb);
// net.dat: the name, a line of one blank, "Datum : " and "Zeit  : " with the current date and time.
bool WriteNetDat(const QString& netDir, const QString& name);

// The folder of the selected network; when it is gone its catalogue row is removed and the answer is empty.
// Raises StoreError.
QString SelectNetwork(const QString& name);

enum class NetDeletion { RowRemoved, Deleted, Cancelled, Failed };
// Deletes the network: a network without its folder loses only its catalogue row; otherwise fb is asked
// ("Die ausgewählte Datenbank wirklich löschen?", OK/Cancel), every member is taken out of it (DeleteNetNode)
// and the folder and catalogue row go. Only a Data/Net<n>.DB folder of the store is ever deleted.
NetDeletion DeleteNetwork(const QString& name, Feedback& fb);

// --- Members -------------------------------------------------------------------------------------------
// Names of the members whose NodeStatus is not 2, in table order; raises StoreError.
QStringList ActiveMemberNames(const QString& netDir);
// NUMERIERUNG of the first NETGLOB record; none without a record or on an error.
std::optional<int> ReadNumbering(const QString& netDir);
// NUMERIERUNG := numbering (a record is made when there is none); below 2 every QUER row carries it too.
// Raises StoreError.
void StoreNumbering(const QString& netDir, int numbering);

struct AddableNodes {
    QStringList free;      // nodes of no (existing) network, in catalogue order
    QStringList otherNets; // "<node> ( <network> )", for information
};
// The nodes the network may take in. A node whose NETZ names a network that is gone, or names this network
// without being its member, is free again: its NETZ is cleared (under its lock) and its flag file updated.
// Nodes without a cordless version are left out. Errors are told to fb; what was listed stays.
AddableNodes ListAddableNodes(const QString& netDir, Feedback& fb);
// Adds the named nodes to the network: a node already in another network is refused (told), a removed
// member becomes 0 again, a new one is appended with status 0; each node's NETZ is set under its lock.
void AddNodesToNetwork(const QString& netDir, const QStringList& names, Feedback& fb);
// Takes the named members out (DeleteNetNode each, in order).
void RemoveMembers(const QString& netDir, const QStringList& names, Feedback& fb);
// One row of NETNODE with the member's NodeStatus (as GetNodeStatus reads it).
struct NetMemberState {
    QString name;
    int nodeCount = 0;
    int status = 0;
};
// Every member in table order; raises StoreError when the table cannot be read.
QList<NetMemberState> NetMemberStates(const QString& netDir);
// QMX_VERS of the member's GLOBAL; raises StoreError when it cannot be read.
int MemberQmxVersion(const QString& netDir, const QString& name);

// --- Pending board changes and regeneration --------------------------------------------------------------
// Mode 0: all active members; mode 1: the members named in selected. True when a member has a board that is
// new (0 or blank status), changed (2), has data links (256) or is to be regenerated (32), or has no board at
// all (mode 0), or a selected name is no member (mode 1); subscriberDeleted when such a board has bit 8.
// Missing member folders or board tables are told to fb and do not stop the walk; other errors give false.
bool HasPendingBoardChanges(const QString& netDir, int mode, const QStringList& selected,
                            bool& subscriberDeleted, Feedback& fb);
// After a network is opened with pending board changes: in every member whose identification (DECT_SYS,
// NODE_NR, BRQ_REGNR) is complete, each generated board is marked to be regenerated (Status | 32); an active
// member without boards is taken out of the network (DeleteNetNode) and nothing else of it is touched. Each
// member is written under its lock.
void MarkNetworkForRegeneration(const QString& netDir, Feedback& fb);

} // namespace cordavo
