#pragma once
#include "core/generate/GenerationRequest.h"

namespace cordavo {

// The request of a batch a window (or a launch-file run through its rule interface) starts: what the run
// tells is shown at once and its questions are asked in the message box, files are chosen and unknown
// placeholders asked for through the user interface, and the program's switches, batch mode, language and
// settings are the current ones.
GenerationRequest WindowGenerationRequest();

} // namespace cordavo
