#pragma once
#include "core/generate/GenerationRequest.h"

namespace cordavo::test {

// A request as a window makes it: the installed user interface shows every notice at once and answers the
// questions, the file choices and the prompts; switches, batch mode, language and settings are the program's.
GenerationRequest AskingRequest();

} // namespace cordavo::test
