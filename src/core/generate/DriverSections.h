#pragma once
#include "core/generate/GenerationDriver.h"

namespace cordavo {

// The board, subscriber and activation sections wired to the driver's tables, generator, generators and
// progress display. What a section left out is shown in one warning after that section.
GenerationSections NodeGenerationSections();

} // namespace cordavo
