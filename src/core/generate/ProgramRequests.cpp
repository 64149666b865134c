/*
 * Gives the program-wide requests their starting values: flags off, no version lists.
 */
#include "core/generate/ProgramRequests.h"

namespace cordavo {

bool GenerateForUpgrade = false;
bool BatchesRunAsLinkMacro = false;
bool V3ToV7Requested = false;
TVer* VersionLists = nullptr;

} // namespace cordavo
