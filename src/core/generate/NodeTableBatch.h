#pragma once

namespace cordavo {

class TGenerationDriver;
struct GenerationRequest;

// The node table of the current node on its own, as a batch file chosen through request (proposed
// "NodeTable.amo" in the last batch folder). The file is written whole or not at all. False when cancelled or
// failed (told through request.Fb).
bool GenerateNodeTableBatch(TGenerationDriver& driver, GenerationRequest& request);

} // namespace cordavo
