/*
 * Takes a snapshot of the program's switches and batch mode for the generators.
 */
#include "core/generate/GenerationSwitches.h"

#include "core/base/ProgramContext.h"

namespace cordavo {

GenerationSwitches GenerationSwitchesOf(const ProgramContext& program) {
    GenerationSwitches s;
    s.PortsAbove151 = program.IsSwitchSet(Switch::PortsAbove151);
    s.ShelfNodes = program.IsSwitchSet(Switch::ShelfNodes);
    s.SingleUpgradeRun = program.IsSwitchSet(Switch::SingleUpgradeRun);
    s.NetUpgradeRun = program.IsSwitchSet(Switch::NetUpgradeRun);
    s.LinkMacroPrompt = program.BatchesRunAsLinkMacro;
    // Only the address is kept, so the profile must outlive the switches made from it.
    s.Build = &program.Profile();
    return s;
}

} // namespace cordavo
