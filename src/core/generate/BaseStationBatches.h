#pragma once
#include <QString>

namespace cordavo {

class TGenerationDriver;
struct GenerationRequest;

inline constexpr const char* kDirectBatchFile = "direct.amo";
inline constexpr const char* kBSNameBatchFile = "BSName.amo";

// Two small batches of the current node that send base-station changes without a delta generation. Both
// select the node's own template set first, write their batch in the node folder on the driver's tables and
// generator and hand the batch to the driver's OutputBatch; the records keep their new states only when the
// batch was written whole and handed on (sent, or saved into a file chosen through request). False when
// anything failed; what went wrong is told through request.Fb.

// The base-station port commands of all boards after a redistribution (withPrompt: the link's macro prompt
// first, whatever the batch mode).
bool GenerateDirectBatch(TGenerationDriver& driver, GenerationRequest& request, bool withPrompt);
// The location names of the base stations whose location changed (CHANGED = 1); a changed base station on a
// board missing from the board table is reported and stays changed.
bool GenerateBSStandortDelta(TGenerationDriver& driver, GenerationRequest& request);

} // namespace cordavo
