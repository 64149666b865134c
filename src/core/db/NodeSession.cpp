#include "core/db/NodeSession.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDir>

namespace cordavo {

namespace {
// Not an owning static: a session still open at exit is left to the system, which drops its lock; a static
// destructor could run after the lock registry's.
NodeSession* g_current = nullptr;
} // namespace

NodeSession::NodeSession(ProgramContext& program, int number, const QString& name, const QString& folder)
    : program_(program), number_(number), name_(name), folder_(folder) {}

NodeSession::~NodeSession() {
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
    NodeGenerated = false;
    try {
        NodeGenerated =
            QueryCount(folder_, QStringLiteral("SELECT KRMB FROM KRMB WHERE Status = ?"), {1}) > 0;
    } catch (const StoreError&) {
        // Best effort: the flag only offers the delta generation; an unreadable node is offered the first.
    }
}

NodeSession* CurrentNode() {
    return g_current;
}

bool NodeHeldReadOnly(const QString& nodeFolder) {
    return g_current && g_current->ReadOnly() &&
           QDir::cleanPath(g_current->Path()).compare(QDir::cleanPath(nodeFolder), Qt::CaseInsensitive) == 0;
}

void SetCurrentNode(std::unique_ptr<NodeSession> session) {
    NodeSession* old = g_current;
    g_current = nullptr;
    delete old;
    g_current = session.release();
}

CurrentNodeScope::CurrentNodeScope(std::unique_ptr<NodeSession> session) : session_(session.get()) {
    SetCurrentNode(std::move(session));
}

CurrentNodeScope::CurrentNodeScope(ProgramContext& program, int number, const QString& name,
                                   const QString& folder)
    : CurrentNodeScope(std::make_unique<NodeSession>(program, number, name, folder)) {}

CurrentNodeScope::~CurrentNodeScope() {
    if (g_current == session_) SetCurrentNode(nullptr);
}

} // namespace cordavo
