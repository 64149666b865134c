/*
 * Keeps the process-wide pointer to the active ProgramContext and the one open node session.
 * Program() returns what the latest ProgramScope installed, or a fallback context built on first
 * use. Scopes chain through previous_, so they must end in the reverse order of their creation.
 */
#include "core/base/ProgramContext.h"

#include "core/base/LanguageState.h"
#include "core/base/IssState.h"
#include "core/base/TracePointTable.h"
#include "platform/files/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace cordavo {

namespace {
ProgramContext*& installed() {
    static ProgramContext* context = nullptr;
    return context;
}
} // namespace

ProgramContext::ProgramContext(const BuildProfile& profile)
    : profile_(profile), language_(std::make_unique<LanguageState>()),
      tracePoints_(std::make_unique<TracePointTable>()), iss_(std::make_unique<IssState>()) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
ProgramContext::~ProgramContext() = default;

QString ProgramContext::ProgramFolder() const {
    if (!programFolder_.isEmpty()) return programFolder_;
    if (QCoreApplication::instance()) return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return WithTrailingSlash(QDir::currentPath());
}

void ProgramContext::SetProgramFolder(const QString& folder) {
    programFolder_ = folder.isEmpty() ? QString() : WithTrailingSlash(QDir::cleanPath(folder));
}

ProgramContext& Program() {
    if (ProgramContext* c = installed()) return *c;
    static ProgramContext fallback;
    return fallback;
}

namespace {
// Never destroyed: a session still open at exit is left to the system, which drops its lock; a static
// destructor could run after the lock registry's.
std::shared_ptr<NodeSession>& currentNode() {
    static auto* held = new std::shared_ptr<NodeSession>();
    return *held;
}
} // namespace

NodeSession* CurrentNode() {
    return currentNode().get();
}

// The slot is emptied before the old session is released, so CurrentNode() gives nullptr while
// that session closes, and the new one is stored only afterwards. The old session is destroyed
// here only if nobody else still shares it.
void HoldCurrentNode(std::shared_ptr<NodeSession> node) {
    std::shared_ptr<NodeSession> old = std::exchange(currentNode(), nullptr);
    old.reset();
    currentNode() = std::move(node);
}

ProgramScope::ProgramScope(const BuildProfile& profile) : context_(profile), previous_(installed()) {
    installed() = &context_;
}

ProgramScope::~ProgramScope() {
    installed() = previous_;
}

} // namespace cordavo
