/*
 * Moves a node to the newer cordless generation by preparing its database and letting the other
 * program generate it. A copy of the node is made by a separate call. The hand-over then notes the
 * present versions and journal, writes the erase batch, stores the new versions, releases the node
 * and runs the other program with a launch file. Until that program has started, a failure after
 * the batch was written goes through one undo step that uses the noted state. Once it has started,
 * nothing is rolled back.
 */
#include "core/app/UpgradeHandOver.h"

#include "core/app/LaunchFile.h"
#include "core/app/SiblingLaunch.h"
#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeStore.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "core/environment/VersionUpgrade.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace cordavo {

namespace {

constexpr const char* kJournal = "DELTA.ZDV";

// What the hand-over changes on the node, as it was before.
struct NodeState {
    // Kept as QVariant so that each value goes back into the database just as it was read, with no
    // conversion to a number or text.
    QVariant pexon, qmx, format;
    // No value means there was no journal, which differs from an empty one: an empty journal is
    // written back, a missing one is not created.
    std::optional<QByteArray> journal;
};

// Only reads, so an error raised here leaves the node unchanged. The inner block ends the database
// object's life before the journal is read and before later steps open the folder for writing.
NodeState readState(const QString& folder) {
    NodeState s;
    {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        s.pexon = db.QueryValue(QStringLiteral("SELECT PEXON_VERS FROM GLOBAL"));
        s.qmx = db.QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL"));
        s.format = db.QueryValue(QStringLiteral("SELECT VERQMXDB FROM GLOBAL"));
    }
    QFile journal(folder + kJournal);
    if (journal.exists()) {
        if (!journal.open(QIODevice::ReadOnly)) throw TextFileError(0, journal.fileName());
        s.journal = journal.readAll();
    }
    return s;
}

// The card-data format the node goes to: the other build works with 5.00, so a node at 2.xx to 4.xx
// is marked so; any other format stays.
QVariant upgradedFormat(const QVariant& format) {
    // Only the part before the first dot counts: "3.20" gives 3 and becomes kProgramQmxVersion,
    // "5.00" gives 5 and stays. An empty or non-numeric value fails the conversion and is returned
    // untouched.
    const QString text = format.toString().trimmed();
    bool ok = false;
    const int major = text.section(u'.', 0, 0).toInt(&ok);
    if (ok && major >= 2 && major <= 4) return QString::fromLatin1(kProgramQmxVersion);
    return format;
}

// Serves both ways, for marking the node and for putting the old values back. The update has no
// WHERE clause, so GLOBAL is treated as a table with a single row.
void writeVersions(const QString& folder, const QVariant& pexon, const QVariant& qmx,
                   const QVariant& format) {
    FolderDatabase db(folder);
    Transaction tx(db);
    db.Exec(QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = ?, QMX_VERS = ?, VERQMXDB = ?"),
            {pexon, qmx, format});
    tx.Commit();
}

// The node as it was: versions, format and journal; false when some of it could not be written back.
bool restore(const QString& folder, const NodeState& state) {
    bool ok = true;
    try {
        writeVersions(folder, state.pexon, state.qmx, state.format);
    } catch (const StoreError&) {
        ok = false;
    }
    // A journal that is still there, or has been created again, is left alone; only a vanished one
    // is rebuilt from the bytes in memory.
    if (state.journal && !QFileInfo::exists(folder + kJournal)) {
        QSaveFile journal(folder + kJournal);
        // The old value of ok comes last in the chain, so the journal is written even if the
        // versions failed, and that failure is still reported. QSaveFile puts the file under its
        // real name only at commit(), so a broken write leaves no partial journal.
        ok = journal.open(QIODevice::WriteOnly) && journal.write(*state.journal) == state.journal->size() &&
             journal.commit() && ok;
    }
    return ok;
}

} // namespace

bool UpgradeHandsToOtherGeneration(const BuildProfile& profile, int targetCode) {
    return profile.IsOlderBuild() && targetCode == BuildProfile::NewerBuild().OwnQmxVersion;
}

// The suffix adds seven characters, so a node name longer than kMaxDbNameLength - 7 gives a copy
// name that CopyNodeForUpgrade refuses.
QString UpgradeCopyName(const QString& nodeName) {
    return nodeName + QStringLiteral("_QMXV30");
}

bool CopyNodeForUpgrade(const QString& nodeName, const QString& copyName, Feedback& fb) {
    const QString notCopied = Translate("Die Datenbank konnte nicht kopiert werden.") + "\n" + copyName;
    int bad = 0;
    if (copyName.size() > kMaxDbNameLength || !CheckNameChars(copyName, bad)) {
        fb.Error(notCopied, false);
        return false;
    }
    try {
        // The catalogue object lives only inside this try block, so it is gone before
        // CreateDatabase runs. The comparison ignores case: an entry "node1_qmxv30" blocks the
        // copy name "NODE1_QMXV30".
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        if (catalogue
                .QueryValue(QStringLiteral("SELECT count(*) FROM ZDV WHERE DB_NAME = ? COLLATE NOCASE"),
                            {copyName})
                .toInt() > 0) {
            fb.Error(Translate("Eine Datenbank mit dem Namen ") + "\"" + copyName + "\"" +
                         Translate(" existiert bereits."),
                     false);
            return false;
        }
    } catch (const StoreError& e) {
        fb.Error(notCopied + "\n" + e.Message(), false);
        return false;
    }
    QString number;
    // Counting the notices first shows whether CreateDatabase gave a reason of its own. The
    // general message is added only if it did not, so a failure is never silent and not told
    // twice.
    const qsizetype told = fb.Notices().size();
    if (CreateDatabase(false, number, nodeName, copyName, fb)) return true;
    if (fb.Notices().size() == told) fb.Error(notCopied, false);
    return false;
}

UpgradeHandOverOutcome HandUpgradeToOtherGeneration(const UpgradeHandOverRequest& request,
                                                    GenerationRequest& generation) {
    UpgradeHandOverOutcome out;
    const QString notStarted =
        Translate("Das Programm für die neue Cordless-Version konnte nicht gestartet werden. Die Anlage "
                  "behält ihre Versionen.");
    // Tested before anything is written, so a missing program costs the node nothing and needs no
    // undo.
    if (const QString fault = SiblingProgramFault(request.programFile); !fault.isEmpty()) {
        out.error = notStarted + "\n" + fault;
        return out;
    }
    const QString folder = WithTrailingSlash(request.nodeFolder);
    // Must be read before the batch and the versions are written, because undo can only give back
    // what is held here.
    const NodeState before = readState(folder);
    const UpgradeOutcome erased = WriteFullEraseBatch(request.nodeFolder, request.eraseFile, generation);
    // Returns without undo, since the versions have not been written yet.
    if (!erased.done) {
        out.error = erased.error;
        return out;
    }
    out.erased = true;
    // Shared by the two failures after the batch exists: the versions could not be stored, or the
    // program did not start. It captures by reference and fills out, so the callers just return
    // out afterwards.
    const auto undo = [&](const QString& why) {
        // The batch belongs to an upgrade that did not happen: it must not be sent.
        QFile::remove(request.eraseFile);
        out.restored = restore(folder, before);
        out.erased = false;
        out.error = notStarted + "\n" + why;
        if (!out.restored)
            out.error += "\n" + Translate("Die Datei konnte nicht geschrieben werden:") + " " + folder;
    };
    try {
        // The old format comes from the snapshot, not from a second read. The error is caught here
        // and not passed on, because the erase batch already exists and has to go.
        writeVersions(folder, request.pbxCode, request.cordlessCode, upgradedFormat(before.format));
    } catch (const StoreError& e) {
        undo(e.Message());
        return out;
    }

    TLaunchXMLFile launch;
    launch.SetDatabaseName(request.nodeName);
    launch.SetMainFormPosition(request.mainPosition);
    launch.SetCommandName(QStringLiteral("GENERATE"));
    launch.AddArgument(QStringLiteral("Type"), QStringLiteral("First"));
    launch.AddArgument(QStringLiteral("Upgrade"), QStringLiteral("True"));
    launch.AddArgument(QStringLiteral("Net"), QStringLiteral("False"));
    launch.AddArgument(QStringLiteral("FileName"), request.newBatchFile);
    launch.AddArgument(QStringLiteral("v3ToV7"), QStringLiteral("True"));
    // The other build takes the node's lock itself.
    if (request.releaseNode) request.releaseNode();
    // No stop callback is passed, so the wait lasts until the other program ends, and for a
    // started run -1 can be read as a crash.
    const SiblingLaunchOutcome run =
        RunSiblingWithLaunchFile(request.programFile, request.workDir, launch, request.whileWaiting);
    // Also reached when the launch file could not be written, as that too leaves started false.
    if (!run.started) {
        undo(run.error);
        return out;
    }
    out.started = true;
    out.exitCode = run.exitCode;
    // A bad exit code only sets the error. The new versions and the erase batch stay, as the other
    // program may already have worked on the node. Code 3 gives "ended with 3", -1 gives
    // "crashed".
    if (run.exitCode != 0)
        out.error = Translate("Das Programm für die neue Cordless-Version hat die Anlage nicht generiert:") +
                    " " + QFileInfo(request.programFile).fileName() + " " +
                    (run.exitCode < 0 ? QStringLiteral("crashed")
                                      : QStringLiteral("ended with %1").arg(run.exitCode));
    return out;
}

} // namespace cordavo
