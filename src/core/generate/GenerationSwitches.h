#pragma once
#include "core/base/BuildProfile.h"

namespace cordavo {

class ProgramContext;

// The program's switches and modes that change what a generator writes (templates chosen, placeholder
// values), handed in by whoever makes the generator. The defaults are those of a start without parameters.
struct GenerationSwitches {
    bool PortsAbove151 = true;     // boards may use ports above 151 (no "/PORTS_152")
    bool ShelfNodes = true;        // gateway boards and shelf nodes
    bool SingleUpgradeRun = false; // a launch file's single-node upgrade generation
    bool NetUpgradeRun = false;    // a launch file's network upgrade generation
    // Batches run as link macros: they start with the link's macro prompt.
    bool LinkMacroPrompt = false;
    // The program the generation runs in.
    const BuildProfile* Build = &BuildProfile::NewerBuild();

    bool UpgradeRun() const { return SingleUpgradeRun || NetUpgradeRun; }
};

// The switches and the batch mode of program as they are now.
GenerationSwitches GenerationSwitchesOf(const ProgramContext& program);

} // namespace cordavo
