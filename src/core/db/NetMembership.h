#pragma once
#include <QString>
#include <functional>

namespace cordavo {

class Feedback;
class FolderDatabase;
class RecordSet;

// A node's membership of a network, read and changed from both sides: GLOBAL.NETZ of the node names the
// network, the network's NETNODE lists the node (NodeName, NodeCount = its catalogue number, NodeStatus:
// 0 added or changed, 1 generated, 2 removed with the removal still to be generated). The NETNODE record sets
// below are open on a network folder and positioned on a member row.

inline constexpr int kNodeStatusGenerated = 1;
inline constexpr int kNodeStatusRemoved = 2;

// Writes into another node's tables (its GLOBAL, KRMB, WABENet) under that node's lock, in one transaction.
// A node another copy holds, or one this copy holds read-only, is told to fb (label names it) and left as
// it is: false. The node this copy has open counts as held. StoreError of write reaches the caller.
bool WriteMemberNode(const QString& nodeFolder, const QString& label, Feedback& fb,
                     const std::function<void(FolderDatabase&)>& write);

// NodeStatus of the current row is not 2; true when it cannot be read.
bool IsNodeNotDeleted(RecordSet& netNode);
// NodeStatus of the current row; 1 when it cannot be read.
int GetNodeStatus(RecordSet& netNode);
// Stores the status in the current row; false when a step failed.
bool SetNodeStatus(RecordSet& netNode, int status);

// Takes the node out of the network: its NETZ is cleared, the other members' dial-plan work rows of it are
// to be generated again, and its member row goes at once (never generated) or is marked removed (generated:
// the next network generation removes it in the PBX). Inconsistencies with the catalogue are reported and
// what is consistent is done; a node whose lock is not to be had stays as it is (told). False only after
// "Error in DelNetNode". The network window's removal of a
// member calls it.
bool DeleteNetNode(RecordSet& netNode, const QString& nodeName, Feedback& fb);
// WABENet rows of the removed node in the other members, and all rows of the removed node itself, get
// Status 0. A member that cannot be written is left as it is; a network that cannot be read is reported.
void ResetWabeNetStatus(const QString& netFolder, int removedNumber, Feedback& fb);
// Deletes the cross-dial rows of the current member and its row.
void DeleteNetNodeRows(RecordSet& netNode);
// NetFlag.zdv of the node folder exists exactly when its node table names a node other than its own.
void UpdateNetFlagFile(const QString& nodeFolder);
// The network the node of nodeFolder belongs to: true when NETZ is set; netNumber is NETZ, netName line 1 of
// net.dat of dataFolder/Net<NETZ>.DB when that exists (otherwise netName is left as it was). A GLOBAL that
// cannot be read gives false; with a folder path too long for the older tools fb is told so.
bool GetNodeNetInfo(const QString& dataFolder, const QString& nodeFolder, QString& netName,
                    QString& netNumber, Feedback& fb);

} // namespace cordavo
