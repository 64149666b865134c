#pragma once
#include <QString>

namespace cordavo {

class FolderDatabase;
struct TableDef;

// The node's pool of dummy subscriber numbers (table Dummy, made on first need, no key). A dummy in use holds
// the master place of a port whose master moved away and is also a USER row (Dummy = 1) on that port.
//
//   last_RUFNU  the number whose place the dummy holds; empty when free
//   RUFNU       the dummy's own number
//   Status      1 in use, 0 or empty free (not a record status)
//   KRMB        the board it is in use on; 0 when free
const TableDef& DummyTableDef();

// Whether the node has the table, and creates it when it has none (true when this call made it).
bool DummyTableExists(FolderDatabase& db);
bool EnsureDummyTable(FolderDatabase& db);

} // namespace cordavo
