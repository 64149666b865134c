#pragma once
#include "core/base/BuildProfile.h"

namespace cordavo {

// The program block of both GUI programs; profile is the program's own, installed before anything else.
int ProgramMain(int argc, char** argv, const BuildProfile& profile);

} // namespace cordavo
