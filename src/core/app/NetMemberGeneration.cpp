/*
 * Resolves a network member to its database, rebuilds what the network needs and has the
 * generation driver write the member's batch. SilentGenerateNetMember turns names into numbers and
 * folders, has the node table built, fills a NetMemberRun and passes it on to GenerateNetMember.
 * That function opens the member's session under its lock, settles board range and file name, and
 * lends the run to the request while the driver works. Success or the reason for failure comes
 * back in a NetMemberOutcome; the node table has to come before the batch.
 */
#include "core/app/NetMemberGeneration.h"

#include "core/app/NetHandOver.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbRoutines.h"
#include "core/db/NetAdmin.h"
#include "core/db/NodeSession.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/NetNumbering.h"
#include "core/network/NetBoardNumber.h"
#include "platform/store/FolderDatabase.h"

#include <QFileInfo>

namespace cordavo {

namespace {

// Delta leaves the switch by break and shares the final return, so a value outside the enumerators
// also gets a prefix.
QString PrefixOf(NetMemberRun::Kind kind) {
    switch (kind) {
    case NetMemberRun::Kind::First:
        return QStringLiteral("First_");
    case NetMemberRun::Kind::NodeTableOnly:
        return QStringLiteral("NodeTable_");
    case NetMemberRun::Kind::Delta:
        break;
    }
    return QStringLiteral("Delta_");
}

} // namespace

NetMemberOutcome GenerateNetMember(ProgramContext& program, NetMemberRun& run, const QString& targetDir,
                                   GenerationRequest& request) {
    NetMemberOutcome out;
    const QString folder = MemberNodeFolder(QString::number(run.nodeCount));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        out.error = Translate("Datenbank nicht gefunden:") + " " + run.nodeName;
        return out;
    }
    // Lives to the end of the function because the driver obtained from it below works on this
    // session.
    NodeSession session(program, run.nodeCount, run.nodeName, folder);
    // Written only under its lock: a member another copy has open is left to that copy.
    if (!session.OpenLock(request.Fb) || session.ReadOnly()) {
        out.error = Translate("Die Datenbank wird von einem anderen Programm benutzt:") + " " + run.nodeName;
        return out;
    }
    try {
        session.LoadVersionLimits();
    } catch (const std::exception& e) {
        out.error = Translate("Datenbankfehler") + ": " + QString::fromUtf8(e.what());
        return out;
    }
    // QmxVersion 2 gives 127 and 3 gives 511. SilentGenerateNetMember uses the same threshold for
    // the node table, so both places must change together.
    run.maxBoardNumber = session.QmxVersion < 3 ? 127 : 511;
    // Without a folder the caller chose the file (a marked member).
    if (!targetDir.isEmpty() || run.file.isEmpty())
        run.file = NextMemberBatchName(targetDir, PrefixOf(run.kind), run.nodeName);
    // Either side can switch the upgrade on; a request without it doesn't clear a flag the caller
    // has already set.
    run.upgrade = run.upgrade || request.Switches.NetUpgradeRun;
    request.NetMember = &run;
    TGenerationDriver& driver = NodeGenerationDriver(session);
    // The feedback may already hold errors from earlier work. Comparing counts keeps an old
    // message from being blamed on this member: 2 before and 2 after gives the general abort text,
    // 3 after gives the last error.
    const qsizetype told = ErrorsTold(request.Fb);
    // First and NodeTableOnly both pass false here; what tells them apart is run.kind, reached
    // through request.NetMember.
    const bool done = driver.Generate(run.kind == NetMemberRun::Kind::Delta, request);
    // The request outlives this call, while the run may be a local of the caller, as in
    // SilentGenerateNetMember, so the pointer must not stay behind.
    request.NetMember = nullptr;
    // A true result alone is not enough: without the file on disk the member counts as failed.
    if (done && QFileInfo(run.file).isFile()) {
        out.ok = true;
        out.file = run.file;
        return out;
    }
    // The driver tells its own failures; the member's line names the last of them.
    out.error = ErrorsTold(request.Fb) > told ? request.Fb.LastError() : Translate("Generierung abgebrochen");
    // The file name is returned on failure too, so callers must test ok and not whether file is
    // empty.
    out.file = run.file;
    return out;
}

NetMemberOutcome SilentGenerateNetMember(ProgramContext& program, const QString& netName,
                                         const QString& nodeName, bool first, const QString& folder,
                                         bool wabeCommands, GenerationRequest& request) {
    NetMemberOutcome out;
    try {
        // Both names are values only, never statement text.
        FolderDatabase catalogue(GetWorkingDir() + QStringLiteral("Data"), FolderDatabase::Mode::ReadOnly);
        const QString netNumber =
            catalogue.QueryValue(QStringLiteral("SELECT NET_COUNT FROM NET WHERE NET_NAME = ?"), {netName})
                .toString();
        const QString netDir = netNumber.isEmpty() ? QString() : NetworkFolder(netNumber);
        if (netDir.isEmpty() || !FolderDatabase::Exists(netDir)) {
            out.error = Translate("Netzdatenbank nicht gefunden") + ": " + netName;
            request.Fb.Error(out.error, false);
            return out;
        }
        FolderDatabase net(netDir);
        const int nodeCount =
            net.QueryValue(QStringLiteral("SELECT NodeCount FROM NETNODE WHERE NodeName = ?"), {nodeName})
                .toInt();
        // A null or non-numeric value converts to 0, so one test covers both an unknown name and
        // an unusable number.
        if (nodeCount <= 0) {
            out.error = Translate("Anlage ist nicht Mitglied des Netzes") + ": " + nodeName;
            request.Fb.Error(out.error, false);
            return out;
        }
        const QString memberDir = MemberNodeFolder(QString::number(nodeCount));
        // An empty folder path is no error yet: it yields 0 and so the limit 127, and
        // GenerateNetMember then rejects the same empty path.
        const int qmx = memberDir.isEmpty() ? 0
                                            : FolderDatabase(memberDir, FolderDatabase::Mode::ReadOnly)
                                                  .QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL"))
                                                  .toInt();
        if (!GenerateNodeTab(netDir, qmx < 3 ? 127 : 511, request.Fb)) {
            out.error = request.Fb.LastError();
            return out;
        }
        NetMemberRun run;
        run.kind = first ? NetMemberRun::Kind::First : NetMemberRun::Kind::Delta;
        run.netDir = netDir;
        run.nodeCount = nodeCount;
        run.nodeName = nodeName;
        run.wabeCommands = wabeCommands;
        // A board change pending in the member, or a member not yet generated, brings the node table.
        if (!first) {
            // HasPendingBoardChanges must stay on the left: it is handed boardSubscriberDeleted,
            // and a true result from the query would otherwise skip the call. The query has no
            // name filter, so another member's status counts as well, and IS NOT also matches a
            // NULL status.
            run.networkChanged =
                HasPendingBoardChanges(netDir, 1, {nodeName}, run.boardSubscriberDeleted, request.Fb) ||
                QueryCount(netDir, "SELECT 1 FROM NETNODE WHERE NodeStatus IS NOT 1 LIMIT 1") > 0;
        }
        return GenerateNetMember(program, run, folder.isEmpty() ? GetBatchDir() : folder, request);
    } catch (const std::exception& e) {
        out.error = Translate("Datenbankfehler") + ": " + QString::fromUtf8(e.what());
        request.Fb.Error(out.error, false);
        return out;
    }
}

} // namespace cordavo
