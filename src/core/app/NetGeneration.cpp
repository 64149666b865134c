/*
 * Generates the batches of a network's members, either of the whole network or of the marked ones.
 * Prepare runs first: it checks the network, settles what a delta has to carry and rebuilds the
 * node table. Run then passes one member at a time to Member, which compares its QMX_VERS with the
 * running build's and either generates it here through Own or gives it to the other build through
 * HandOver. The order of members matters, because a network change found in one run carries over
 * to the later ones. Results gather in out_, which is returned even when the walk ends early.
 */
#include "core/app/NetGeneration.h"

#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/NetAdmin.h"
#include "core/db/NetMembership.h"
#include "core/generate/NetNumbering.h"
#include "core/netplan/NetChecks.h"
#include "core/network/NetBoardNumber.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace cordavo {

namespace {

using MemberRow = NetMemberState;

// QMX_VERS of the member's GLOBAL; raises StoreError when it cannot be read.
int QmxVersionOf(int nodeCount) {
    const QString folder = MemberNodeFolder(QString::number(nodeCount));
    // A missing database raises the same exception type as an unreadable one, so callers need only
    // one handler.
    if (folder.isEmpty() || !FolderDatabase::Exists(folder))
        throw StoreError(Translate("Datenbank nicht gefunden:") + " " + QString::number(nodeCount));
    FolderDatabase member(folder, FolderDatabase::Mode::ReadOnly);
    return member.QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL")).toInt();
}

void SetStatus(const QString& netDir, const QString& name, int status) {
    FolderDatabase net(netDir);
    net.Exec(QStringLiteral("UPDATE NETNODE SET NodeStatus = ? WHERE NodeName = ?"), {status, name});
}

// Removed members leave the network with their cross-dial rows, in one transaction.
QStringList DeleteRemovedMembers(const QString& netDir) {
    FolderDatabase net(netDir);
    QStringList names;
    for (const MemberRow& row : NetMemberStates(netDir))
        if (row.status == kNodeStatusRemoved) names << row.name;
    if (names.isEmpty()) return names;
    Transaction tx(net);
    const QString numbers = QStringLiteral("SELECT NodeCount FROM NETNODE WHERE NodeStatus = ?");
    // QUER must go first: its subselects find the removed numbers in NETNODE, and after the next
    // statement they would match nothing.
    net.Exec("DELETE FROM QUER WHERE \"FROM\" IN (" + numbers + ") OR \"TO\" IN (" + numbers + ")",
             {kNodeStatusRemoved, kNodeStatusRemoved});
    net.Exec(QStringLiteral("DELETE FROM NETNODE WHERE NodeStatus = ?"), {kNodeStatusRemoved});
    tx.Commit();
    return names;
}

bool IsDelta(NetGenerationKind kind) {
    return kind == NetGenerationKind::Delta || kind == NetGenerationKind::SubscriberDelta;
}

NetMemberRun::Kind RunKind(NetGenerationKind kind) {
    switch (kind) {
    case NetGenerationKind::First:
        return NetMemberRun::Kind::First;
    case NetGenerationKind::NodeTable:
        return NetMemberRun::Kind::NodeTableOnly;
    case NetGenerationKind::Delta:
    case NetGenerationKind::SubscriberDelta:
        break;
    }
    // Both deltas run as the same kind; Own tells them apart through boardPart.
    return NetMemberRun::Kind::Delta;
}

QString BatchPrefix(NetGenerationKind kind) {
    return IsDelta(kind) ? QStringLiteral("Delta_")
                         : (kind == NetGenerationKind::NodeTable ? QStringLiteral("NodeTable_")
                                                                 : QStringLiteral("First_"));
}

class Walk {
public:
    explicit Walk(NetGenerationRequest& request) : r_(request), fb_(request.generation.Fb) {}
    NetGenerationOutcome Run();

private:
    bool Prepare();
    bool Stopped() const { return r_.StopRequested && r_.StopRequested(); }
    // False when the walk ends here.
    bool Member(const MemberRow& row);
    NetMemberResult Own(const MemberRow& row);
    NetMemberResult HandOver(const MemberRow& row);
    void Fail(const QString& name, const QString& error) {
        NetMemberResult failed;
        failed.nodeName = name;
        failed.error = error;
        Add(failed);
    }
    void Add(const NetMemberResult& member) {
        out_.members.append(member);
        // Such a result stays in members, and Summary counts it as failed, but it gets no line.
        if (!member.ok && member.file.isEmpty() && member.error.isEmpty()) return; // nothing happened
        out_.lines << NetResultLine(member, r_.otherTag);
    }

    NetGenerationRequest& r_;
    Feedback& fb_;
    NetGenerationOutcome out_;
    QString targetDir_;
    // Set by Prepare for deltas and raised by Own; once true it stays true for the rest of the
    // walk.
    bool networkChanged_ = false;
    bool subscriberDeleted_ = false;
    // Keeps the removed members' rows in place at the end of a whole board delta.
    bool anyFailed_ = false;
};

// False ends the run before any member is touched; out_ then says whether the check failed or the
// run was cancelled.
bool Walk::Prepare() {
    const bool delta = IsDelta(r_.kind);
    if (r_.checkNet) {
        const NetCheckOutcome check =
            CheckNet({r_.netDir, r_.numbering, r_.adminPorts, r_.StopRequested}, fb_);
        if (!check.ok) {
            out_.checkFailed = true;
            out_.checkLines = check.lines;
            return false;
        }
    }
    // A first generation rebuilds every member: the removals need no batch of their own.
    if (r_.wholeNetwork && !delta) out_.deletedMembers = DeleteRemovedMembers(r_.netDir);
    if (delta) {
        if (r_.wholeNetwork) {
            networkChanged_ = HasPendingBoardChanges(r_.netDir, 0, {}, subscriberDeleted_, fb_);
        } else {
            // The call stands before the || so that it runs in any case. IS NOT 1 also counts rows
            // whose status is NULL, which a plain <> would pass over.
            networkChanged_ = HasPendingBoardChanges(r_.netDir, 1, r_.marked, subscriberDeleted_, fb_) ||
                              QueryCount(r_.netDir, "SELECT 1 FROM NETNODE WHERE NodeStatus IS NOT 1") > 0;
        }
    }
    // One member of version 3 or higher raises the limit for the whole network: versions 1, 2 and
    // 4 give 511, versions 1 and 2 give 127. Members that are not marked count too, since the node
    // table covers the network.
    int maxBoard = 127;
    for (const MemberRow& row : NetMemberStates(r_.netDir)) {
        if (row.status == kNodeStatusRemoved) continue;
        try {
            if (QmxVersionOf(row.nodeCount) >= 3) maxBoard = 511;
        } catch (const StoreError&) {
            // Told with the member itself.
        }
    }
    if (!GenerateNodeTab(r_.netDir, maxBoard, fb_)) {
        out_.cancelled = true;
        return false;
    }
    return true;
}

NetMemberResult Walk::Own(const MemberRow& row) {
    NetMemberResult result;
    result.nodeName = row.name;
    NetMemberRun run;
    run.kind = RunKind(r_.kind);
    run.netDir = r_.netDir;
    run.nodeCount = row.nodeCount;
    run.nodeName = row.name;
    run.wabeCommands = r_.wabeCommands;
    run.adminPorts = r_.adminPorts;
    // A subscriber delta leaves out the board part; the other kinds include it.
    run.boardPart = r_.kind != NetGenerationKind::SubscriberDelta;
    run.networkChanged = networkChanged_;
    run.boardSubscriberDeleted = subscriberDeleted_;
    QString folder = targetDir_;
    // The generator gets either a folder (whole run) or a finished file name (marked member), not
    // both.
    if (!r_.wholeNetwork) {
        // A marked member's batch goes where the user says.
        FileRequest ask;
        ask.mode = FileRequest::Mode::Save;
        ask.directory = r_.batchFolder;
        ask.fileName = BatchPrefix(r_.kind) + row.name + ".amo";
        ask.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
        QString chosen = r_.generation.ChosenFile(ask);
        if (chosen.isEmpty()) {
            out_.cancelled = true;
            return result; // nothing written, nothing listed
        }
        // Only a name without any extension gets .amo; one typed with another extension is kept.
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".amo";
        r_.generation.RememberBatchFolder(chosen);
        run.file = chosen;
        folder.clear();
    }
    // Without a GenerateOwn replacement, program is dereferenced here and must be set.
    const NetMemberOutcome member = r_.GenerateOwn
                                        ? r_.GenerateOwn(run, folder, r_.generation)
                                        : GenerateNetMember(*r_.program, run, folder, r_.generation);
    // A member of the walk not yet generated changes every later member's node table too.
    networkChanged_ = networkChanged_ || run.networkChanged;
    result.ok = member.ok;
    result.file = member.file;
    result.error = member.ok ? QString() : member.error;
    return result;
}

NetMemberResult Walk::HandOver(const MemberRow& row) {
    NetMemberResult result;
    result.nodeName = row.name;
    result.handedOver = true;
    NetHandOverRequest hand;
    hand.programFile = r_.otherProgram;
    hand.workDir = r_.workDir;
    hand.netName = r_.netName;
    hand.nodeName = row.name;
    hand.mainPosition = r_.mainPosition;
    // NodeTable does not get this far, as Member settles it beforehand; both delta kinds are
    // handed over as a plain delta.
    hand.first = !IsDelta(r_.kind);
    hand.wabeCommands = r_.wabeCommands;
    hand.targetDir = r_.wholeNetwork ? targetDir_ : QString();
    hand.savedFolder = r_.batchFolder;
    // A stop while the other build works ends it: that member fails, the walk stops before the next.
    hand.stop = r_.StopRequested;
    const NetHandOverOutcome handed = r_.HandOver ? r_.HandOver(hand) : HandOverMember(hand);
    result.ok = handed.ok;
    result.file = handed.file;
    result.error = handed.error;
    return result;
}

// The return value says whether the walk goes on, not whether the member succeeded; a failed
// member of a first generation still returns true.
bool Walk::Member(const MemberRow& row) {
    if (r_.OnMember) r_.OnMember(row.name);
    int qmx = 0;
    try {
        qmx = QmxVersionOf(row.nodeCount);
    } catch (const std::exception& e) {
        Fail(row.name, QString::fromUtf8(e.what()));
        anyFailed_ = true;
        // An unreadable version ends a delta walk, whole or marked. cancelled stays false, so
        // Summary reports errors rather than a cancelled run.
        return !IsDelta(r_.kind);
    }
    const bool own = qmx == r_.ownQmxVersion;
    NetMemberResult result;
    if (own) {
        result = Own(row);
        // This must come before Add and the failure handling, so that a cancelled file prompt does
        // not count as a failed member.
        if (out_.cancelled) return false; // a file choice was cancelled
    } else if (r_.kind == NetGenerationKind::NodeTable) {
        // The other build has no node table of its own to write: the member counts as done.
        result.nodeName = row.name;
        result.ok = true;
        // Appended directly because Add would list an ok result without a file as an empty line.
        out_.members.append(result);
        if (r_.wholeNetwork) SetStatus(r_.netDir, row.name, kNodeStatusGenerated);
        return true;
    } else {
        result = HandOver(row);
    }
    Add(result);
    if (!result.ok) {
        anyFailed_ = true;
        // The deltas of the members after it would build on a network state it never reached.
        if (IsDelta(r_.kind) && r_.wholeNetwork) {
            // With members A, B and C and a failure in B, A keeps its generated status and C is
            // not visited. A marked delta goes on with the next name instead.
            out_.cancelled = true;
            return false;
        }
        return true;
    }
    // Reached only after success, so a failed member keeps its old status; marked runs leave the
    // status alone.
    if (r_.wholeNetwork) SetStatus(r_.netDir, row.name, kNodeStatusGenerated);
    return true;
}

NetGenerationOutcome Walk::Run() {
    try {
        if (!Prepare()) return out_;
        if (r_.wholeNetwork) {
            bool asked = false;
            for (const MemberRow& row : NetMemberStates(r_.netDir)) {
                if (Stopped()) {
                    out_.cancelled = true;
                    break;
                }
                if (row.status == kNodeStatusRemoved) continue;
                // The folder is asked for at the first member that is not removed, so a network
                // holding only removed members shows no prompt. An unset ChooseTargetDir counts as
                // cancelled.
                if (!asked) {
                    asked = true;
                    targetDir_ = r_.ChooseTargetDir ? r_.ChooseTargetDir(r_.batchFolder) : QString();
                    if (targetDir_.isEmpty()) {
                        out_.cancelled = true;
                        break;
                    }
                    if (!targetDir_.endsWith('/')) targetDir_ += '/';
                }
                if (!Member(row)) break;
            }
            // Only the board delta carries the node table that takes a removed member out of the others.
            if (r_.kind == NetGenerationKind::Delta && !out_.cancelled && !anyFailed_)
                out_.deletedMembers = DeleteRemovedMembers(r_.netDir);
        } else {
            const QList<MemberRow> rows = NetMemberStates(r_.netDir);
            // Marked members are generated in the order of the list, not of the network table.
            for (const QString& name : r_.marked) {
                if (Stopped()) {
                    out_.cancelled = true;
                    break;
                }
                auto row = std::find_if(rows.begin(), rows.end(),
                                        [&](const MemberRow& m) { return m.name == name; });
                if (row == rows.end()) {
                    // A name that is no longer in the network gets a failure line, and the walk
                    // goes on, even for a delta.
                    Fail(name, Translate("Anlage ist nicht Mitglied des Netzes"));
                    continue;
                }
                if (!Member(*row)) break;
            }
        }
    } catch (const WorkStopped&) {
        // Stopped inside a member: it wrote nothing and keeps its state, the members before it stay.
        out_.cancelled = true;
    } catch (const std::exception& e) {
        // Errors that Member does not catch end here, such as a failed status update; results
        // gathered before stay in the outcome.
        const QString error =
            Translate("Fehler beim Öffnen der Netzdatenbank.") + "\r\n" + QString::fromUtf8(e.what());
        fb_.Error(error, false);
        out_.cancelled = true;
    }
    return out_;
}

} // namespace

const char* NetGenerationOutcome::Summary() const {
    // Cancelled outranks failed: a whole delta stopped by a failing member reads as cancelled, and
    // its lines name the reason.
    if (cancelled) return TrNoop("Generierung abgebrochen");
    const bool failed =
        std::any_of(members.begin(), members.end(), [](const NetMemberResult& m) { return !m.ok; });
    return failed ? TrNoop("Generierung mit Fehlern beendet") : TrNoop("Generierung abgeschlossen");
}

QString NetResultLine(const NetMemberResult& member, const QString& otherTag) {
    // Only handed-over members carry the tag: " D:/out/First_North.amo (QMXv3.0)" for a success, "
    // North (QMXv3.0): " and the reason for a failure.
    const QString tag = member.handedOver ? otherTag : QString();
    if (member.ok) return " " + member.file + tag;
    return " " + member.nodeName + tag + ": " + Translate("nicht generiert") + " - " + member.error;
}

NetGenerationOutcome RunNetGeneration(NetGenerationRequest& request) {
    // Each call gets a new Walk, so no flags carry over between runs; request is held by reference
    // and used throughout.
    return Walk(request).Run();
}

} // namespace cordavo
