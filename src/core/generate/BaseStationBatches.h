#pragma once
#include <QString>
#include <functional>

namespace cordavo {

struct MainTables;
class TGenerateParam;

inline constexpr const char* kBSNameBatchFile = "BSName.amo";

// Hands a written batch on (to the PBX or into a file of the user's choice).
using BatchOutput = std::function<void(const QString& batchFile)>;

// Writes the location names of the base stations whose location changed (CHANGED = 1) into BSName.amo of the
// current node folder, marks them sent and hands the batch to output. The node's own template set is
// selected first. A changed base station on a board missing from the board table is reported and stays
// changed. False when anything failed; nothing is handed on then.
bool GenerateBSStandortDelta(MainTables& tables, TGenerateParam& gen, const BatchOutput& output);

} // namespace cordavo
