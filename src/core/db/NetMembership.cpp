/*
 * Changes and reads the link between a node and its network, which is stored on both sides: NETZ
 * in the node's GLOBAL and a row in the network's NETNODE. Removal runs through DeleteNetNode,
 * which first clears NETZ, then has the dial-plan rows of the members reset, and touches the
 * member row last. Writes into GLOBAL and WABENet of a node pass through WriteMemberNode, so a
 * node that is held elsewhere is reported and skipped. The remaining functions work on one node
 * folder: one keeps its flag file in step with its board table, the other looks up the network's
 * number and name.
 */
#include "core/db/NetMembership.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/store/TableLock.h"

#include <QFile>
#include <QFileInfo>

namespace cordavo {

namespace {

// Accepts 1 to 9 characters that parse as an int and begin with a digit, so "12" and "007" pass
// while "-5", "+5", " 5" and an empty text fail. The caller puts the text into a folder name
// unchanged, which is why a sign or a leading blank must not get through.
bool isNumber(const QString& text) {
    bool ok = false;
    text.toInt(&ok);
    return ok && !text.isEmpty() && text.size() <= 9 && text[0].isDigit();
}

} // namespace

// The result tells only whether write ran and was committed. When write throws, Commit is not
// reached and the exception goes on to the caller, so callers must tell a refusal (false) from a
// failed write (StoreError).
bool WriteMemberNode(const QString& nodeFolder, const QString& label, Feedback& fb,
                     const std::function<void(FolderDatabase&)>& write) {
    const QString folder = ResolvePath(WithoutTrailingSlash(nodeFolder));
    if (NodeHeldReadOnly(folder)) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + label, false);
        return false;
    }
    // Declared before the database and the transaction so that it is destroyed after them: the
    // lock is still held while both are closed.
    TableLock lock;
    if (!lock.TryAcquire(folder, QStringLiteral("GLOBAL"))) {
        fb.Error(Translate("Diese Datenbank ist zurzeit in einer anderen Applikation geöffnet") + ":\n" +
                     label,
                 false);
        return false;
    }
    FolderDatabase db(folder);
    Transaction t(db);
    write(db);
    t.Commit();
    return true;
}

bool IsNodeNotDeleted(RecordSet& netNode) {
    try {
        return netNode.FieldByName("NodeStatus").AsInteger() != kNodeStatusRemoved;
    } catch (const StoreError&) {
        return true; // a member table without NodeStatus lists no removed members
    }
}

int GetNodeStatus(RecordSet& netNode) {
    try {
        return int(netNode.FieldByName("NodeStatus").AsInteger());
    } catch (const StoreError&) {
        return kNodeStatusGenerated; // a member table without NodeStatus holds generated members only
    }
}

// A failed Post would leave the record set in edit mode, so the edit is cancelled before false is
// returned and the caller can go on using the row.
bool SetNodeStatus(RecordSet& netNode, int status) {
    try {
        netNode.Edit();
        netNode.FieldByName("NodeStatus").SetAsInteger(status);
        netNode.Post();
        return true;
    } catch (const StoreError&) {
        try {
            netNode.Cancel();
        } catch (const StoreError&) {
            // The edit is abandoned either way; false tells the caller.
        }
        return false;
    }
}

// True means that no exception ended the work, not that the node is gone: it is also returned for
// a name that is no member, a node missing from ZDV, a refused write and a missing folder. Callers
// that need to know must look at the member row.
bool DeleteNetNode(RecordSet& netNode, const QString& nodeName, Feedback& fb) {
    try {
        if (!netNode.FindKey({nodeName})) return true;
        // The exact name, whatever its case: "A_B" is not "AxB".
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        Query find(catalogue, QStringLiteral("SELECT DB_COUNT FROM ZDV WHERE DB_NAME = ? COLLATE NOCASE "
                                             "ORDER BY DB_NAME"));
        find.SetParams({nodeName});
        find.Open();
        if (find.IsEmpty()) {
            fb.Error("NET-DB/ZDV-DB inconsistent.\nNo Entry in ZDV.DB: " + nodeName, false);
            return true;
        }
        const int dbCount = int(find.FieldByName("DB_COUNT").AsInteger());
        const int nodeCount = int(netNode.FieldByName("NodeCount").AsInteger());
        // If ZDV says 5 and NETNODE says 7, the folder of node 5 is used and its NETZ is cleared,
        // but the dial-plan rows and the member row stay, because the number they depend on is in
        // doubt.
        const bool consistent = dbCount == nodeCount;
        if (!consistent)
            fb.Error(QStringLiteral("NET-DB/ZDV-DB inconsistent.\nPexon %1: ZDV.DB->DB_Count=%2  "
                                    "NetNode.DB->NodeCount=%3")
                         .arg(nodeName)
                         .arg(dbCount)
                         .arg(nodeCount),
                     false);
        const QString folder = NodeFolderPath(dbCount);
        const bool present = StoreFolderExists(folder);
        // A node this copy may not write stays in the network as it is.
        bool cleared = false;
        if (present) {
            try {
                cleared = WriteMemberNode(folder, nodeName, fb, [](FolderDatabase& node) {
                    node.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = NULL"));
                });
            } catch (const StoreError&) {
                cleared = true; // as before: a GLOBAL that cannot be written does not keep the node in
            }
            if (!cleared) return true;
        }
        // Must run before the member row is deleted: the reset finds its nodes by walking NETNODE,
        // and the removed node gets its own rows reset only while it is still listed there.
        if (consistent) ResetWabeNetStatus(netNode.DatabaseName(), nodeCount, fb);
        if (!present) {
            fb.Error(folder + " existiert nicht!", false);
            return true;
        }
        // Status 0 deletes the row at once, status 1 becomes 2, and a row already at 2 is deleted
        // by a second call. Without a NodeStatus column the status reads as 1 but cannot be
        // stored, so the row is deleted as well.
        if (consistent) {
            // A node the PBX knows stays listed as removed until the network generation removes it there.
            if (GetNodeStatus(netNode) != kNodeStatusGenerated || !SetNodeStatus(netNode, kNodeStatusRemoved))
                DeleteNetNodeRows(netNode);
        }
        return true;
    } catch (const std::exception&) {
        fb.Error(QStringLiteral("Error in DelNetNode"), false);
        return false;
    }
}

void ResetWabeNetStatus(const QString& netFolder, int removedNumber, Feedback& fb) {
    try {
        FolderDatabase net(netFolder, FolderDatabase::Mode::ReadOnly);
        RecordSet members(net, QStringLiteral("NETNODE"));
        members.Open();
        for (members.First(); !members.Eof(); members.Next()) {
            const int number = int(members.FieldByName("NodeCount").AsInteger());
            const QString folder = NodeFolderPath(number);
            if (!StoreFolderExists(folder)) continue;
            // A member that cannot be written is left as it is.
            try {
                // The result is not needed: a refusal has already been told to fb, and the walk
                // goes on with the next member.
                WriteMemberNode(
                    folder, members.FieldByName("NodeName").AsString(), fb, [&](FolderDatabase& db) {
                        // Removing node 5 from members 3, 5 and 8 resets the rows with DBNum 5 in
                        // nodes 3 and 8, and every row in node 5.
                        if (number != removedNumber)
                            db.Exec(QStringLiteral("UPDATE WABENet SET Status = 0 WHERE DBNum = ?"),
                                    {QString::number(removedNumber)});
                        else
                            db.Exec(QStringLiteral("UPDATE WABENet SET Status = 0"));
                    });
            } catch (const StoreError&) {
                // left as it is
            }
        }
    } catch (const StoreError&) {
        fb.Error(Translate("Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden:") + " " +
                     netFolder,
                 false);
    }
}

// The number is read first because the row set no longer stands on this member after Delete. QUER
// goes first: if that statement throws, the member row is still there and the removal can be
// repeated.
void DeleteNetNodeRows(RecordSet& netNode) {
    const qint64 number = netNode.FieldByName("NodeCount").AsInteger();
    FolderDatabase net(netNode.DatabaseName());
    net.Exec(QStringLiteral("DELETE FROM QUER WHERE \"FROM\" = ? OR \"TO\" = ?"), {number, number});
    netNode.Delete();
}

void UpdateNetFlagFile(const QString& nodeFolder) {
    // With a BRQNode table the node's own numbers are all those listed there; without one there is
    // just NODE_NR from GLOBAL.
    const bool withShelfNodes =
        TableInFolder(nodeFolder, QStringLiteral("BRQNode")) == TablePresence::Present;
    const QString own =
        withShelfNodes
            ? QStringLiteral("SELECT NodeNr FROM BRQNode WHERE NodeNr IS NOT NULL")
            : QStringLiteral("SELECT CAST(NODE_NR AS INTEGER) FROM GLOBAL WHERE NODE_NR IS NOT NULL "
                             "AND NODE_NR <> ''");
    // Own numbers 3 and 4 with boards on 3, 4 and 7 leave the board on 7 as foreign. NULL is
    // filtered out of the own numbers because NOT IN against a list holding NULL is never true,
    // and no foreign board would be found.
    const int others = QueryCount(
        nodeFolder, "SELECT BRQ FROM NODETAB WHERE NodeCount IS NOT NULL AND NodeCount NOT IN (" + own + ")");
    const QString flag =
        ResolvePath(JoinPath(WithoutTrailingSlash(nodeFolder), QStringLiteral("NetFlag.zdv")));
    // The file stays empty; its existence alone is the signal.
    if (others >= 1) {
        QFile file(flag);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
    } else if (QFileInfo::exists(flag)) {
        QFile::remove(flag);
    }
}

// The result depends on NETZ alone: a value that is no number, or a network without net.dat, still
// gives true with netName untouched. Callers should therefore set netName before the call.
bool GetNodeNetInfo(const QString& dataFolder, const QString& nodeFolder, QString& netName,
                    QString& netNumber, Feedback& fb) {
    bool result = false;
    const QString folder = WithoutTrailingSlash(nodeFolder);
    // Leaves before either output is written, so both keep the caller's values.
    if (TableInFolder(folder, QStringLiteral("GLOBAL")) == TablePresence::Missing) return false;
    try {
        FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
        netNumber = node.QueryValue(QStringLiteral("SELECT NETZ FROM GLOBAL")).toString().trimmed();
        if (!netNumber.isEmpty()) {
            result = true;
            // NETZ is stored data: only a number becomes part of a path.
            if (isNumber(netNumber)) {
                const QString net =
                    ResolvePath(JoinPath(WithoutTrailingSlash(dataFolder), "Net" + netNumber + ".DB"));
                const QString dat = ResolvePath(JoinPath(net, QStringLiteral("net.dat")));
                if (FileExists(dat)) netName = FirstLineOf(dat);
            }
        }
    } catch (const StoreError&) {
        // An unreadable node names no network: the load's own check reports its tables.
        if (folder.size() > kMaxNodePathLength)
            fb.Error(Translate("Zu langer Datenbankpfad") + "\n" + folder, false);
    }
    return result;
}

} // namespace cordavo
