/*
 * Ties an open node's lock, version limits and generation driver to one object, and lists each
 * living session in a process-wide set behind a mutex. OpenLock asks for the write lock and falls
 * back to a read-only open; the outcome is kept in readOnly_, which NodeHeldReadOnly reads when it
 * walks the set for a folder. The destructor works in a fixed order: out of the set, driver gone,
 * lock released.
 */
#include "core/db/NodeSession.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QMutex>
#include <QSet>

namespace cordavo {

namespace {
// The sessions of this process, for NodeHeldReadOnly: a writer of any node folder asks whether a session here
// holds it read-only. Never destroyed, like the sessions still open at exit.
struct LiveSessions {
    QMutex mutex;
    QSet<const NodeSession*> sessions;
};
LiveSessions& liveSessions() {
    static auto* live = new LiveSessions;
    return *live;
}
} // namespace

NodeSession::NodeSession(ProgramContext& program, int number, const QString& name, const QString& folder)
    : program_(program), number_(number), name_(name), folder_(folder) {
    LiveSessions& live = liveSessions();
    const QMutexLocker hold(&live.mutex);
    live.sessions.insert(this);
}

NodeSession::~NodeSession() {
    {
        // Leaves the set first, so that NodeHeldReadOnly on another thread cannot reach a session
        // being torn down. The block gives the mutex back before the tables and the lock are
        // closed.
        LiveSessions& live = liveSessions();
        const QMutexLocker hold(&live.mutex);
        live.sessions.remove(this);
    }
    driver_.reset();
    ReleaseLock();
}

bool NodeSession::OpenLock() {
    Feedback unheard;
    return OpenLock(unheard);
}

bool NodeSession::OpenLock(Feedback& fb) {
    readOnly_ = false;
    if (lock_ && lock_->Active()) lock_->Close();
    lock_ = std::make_unique<TGlobalLockTable>(folder_);
    try {
        // A single-node run for an upgrade, started from a launch file, works without the lock.
        lock_->Open(!program_.IsSwitchSet(Switch::SingleUpgradeRun));
    } catch (const StoreError&) {
        // Set before the second attempt, so a node that opens only for reading, or not at all,
        // reports ReadOnly() either way. In the second case lock_ stays as a closed object:
        // LockTable() is not nullptr, but not active.
        readOnly_ = true;
        lock_->Close();
        lock_->SetReadOnly(true);
        try {
            lock_->Open(false);
        } catch (const StoreError&) {
            fb.Error(Translate("Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden:") +
                         QStringLiteral(" ") + folder_,
                     false);
            return false;
        }
    }
    return !lock_->ReadOnly();
}

bool NodeSession::ReleaseLock() {
    if (!lock_) return true;
    lock_->Close();
    const bool closed = !lock_->Active();
    lock_.reset();
    readOnly_ = false;
    return closed;
}

void NodeSession::ApplyVersionLimits(int qmxVers, int configFlags) {
    const VersionLimits l = VersionLimitsFor(qmxVers);
    QmxVersion = qmxVers;
    MinBoardNumber = l.minBoard;
    MaxBoardNumber = l.maxBoard;
    QmxV23OrHigher = l.qmxV23OrHigher;
    // Needs the switch and bit 0 of configFlags: with the switch set, 5 (binary 101) enables it
    // and 4 (binary 100) does not.
    JT6100Enabled = program_.IsSwitchSet(Switch::ShelfNodes) && (configFlags & 1);
}

void NodeSession::LoadVersionLimits() {
    RecordSet g(folder_, QStringLiteral("GLOBAL.DB"));
    g.Open();
    g.First();
    const int qmx = int(g.FieldByName("QMX_VERS").AsInteger());
    PexonVersion = int(g.FieldByName("PEXON_VERS").AsInteger());
    ApplyVersionLimits(qmx, int(g.FieldByName("CONFIG_FLAGS").AsInteger()));
}

void NodeSession::UpdateNodeGenerated() {
    // Cleared first, so an exception from the query leaves it false.
    NodeGenerated = false;
    try {
        NodeGenerated =
            QueryCount(folder_, QStringLiteral("SELECT KRMB FROM KRMB WHERE Status = ? LIMIT 1"), {1}) > 0;
    } catch (const StoreError&) {
        // Best effort: the flag only offers the delta generation; an unreadable node is offered the first.
    }
}

bool NodeHeldReadOnly(const QString& nodeFolder) {
    LiveSessions& live = liveSessions();
    const QMutexLocker hold(&live.mutex);
    // cleanPath drops a trailing slash and the comparison ignores case, so Data/User3.DB/ and
    // data/user3.db name the same folder.
    for (const NodeSession* session : std::as_const(live.sessions))
        if (session->ReadOnly() &&
            QDir::cleanPath(session->Path()).compare(QDir::cleanPath(nodeFolder), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SetCurrentNode(std::unique_ptr<NodeSession> session) {
    HoldCurrentNode(std::shared_ptr<NodeSession>(std::move(session)));
}

} // namespace cordavo
