#pragma once

namespace cordavo {

enum class BuildGeneration { V70, V30 };

// The program block of both GUI builds.
int ProgramMain(int argc, char** argv, BuildGeneration build);

} // namespace cordavo
