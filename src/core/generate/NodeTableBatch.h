#pragma once

namespace cordavo {

class TGenerationDriver;

// The node table of the current node on its own, as a batch file the user chooses (proposed "NodeTable.amo"
// in the last batch folder). The file is written whole or not at all. False when cancelled or failed
// (reported).
bool GenerateNodeTableBatch(TGenerationDriver& driver);

} // namespace cordavo
