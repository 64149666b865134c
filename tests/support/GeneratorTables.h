#pragma once
#include "core/generate/GenerateParam.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <memory>
#include <vector>

namespace cordavo::test {

// Opens every node table a generation reads and points the generator's resources at them; the record sets
// live in tables. The resources' positions are left to the caller.
void BindGenerationTables(FolderDatabase& db, TGenResourcen& res,
                          std::vector<std::unique_ptr<RecordSet>>& tables);

} // namespace cordavo::test
