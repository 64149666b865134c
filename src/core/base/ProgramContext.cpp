#include "core/base/ProgramContext.h"

#include "core/base/LanguageState.h"

namespace cordavo {

namespace {
ProgramContext*& installed() {
    static ProgramContext* context = nullptr;
    return context;
}
} // namespace

ProgramContext::ProgramContext() : language_(std::make_unique<LanguageState>()) {}

ProgramContext::~ProgramContext() = default;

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
