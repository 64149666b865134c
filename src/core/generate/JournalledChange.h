#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <functional>

namespace cordavo {

class FolderDatabase;
class TGenerateParam;

// A change of a node's rows that writes its own journal lines through a generator: work changes the rows
// through db and writes the lines onto gen (resources opened on the node folder, the node's template set
// chosen, output open; setup may adjust the resources first). The rows and the lines in DELTA.ZDV are one
// unit: work runs once in a transaction that is rolled back, to learn its lines, and once more inside
// ApplyWithJournal, which writes them. Work must write the same lines both times; when it does not, nothing
// is written. Refused on a read-only database.
CommandResult ApplyGeneratedChange(const QString& nodeDir,
                                   const std::function<void(FolderDatabase& db, TGenerateParam& gen)>& work,
                                   const std::function<void(TGenerateParam& gen)>& setup = {});

} // namespace cordavo
