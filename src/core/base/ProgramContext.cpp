#include "core/base/ProgramContext.h"

#include "core/base/LanguageState.h"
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

ProgramContext::ProgramContext()
    : language_(std::make_unique<LanguageState>()), tracePoints_(std::make_unique<TracePointTable>()) {}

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

ProgramScope::ProgramScope() : previous_(installed()) {
    installed() = &context_;
}

ProgramScope::~ProgramScope() {
    installed() = previous_;
}

} // namespace cordavo
