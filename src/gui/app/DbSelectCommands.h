#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's "select database" command (menu item and tool button).
void WireDatabaseSelection(TFormMain* main);

// The selection dialog, modally; after OK the node-generated flag of the new current database is refreshed
// and its card-data format checked. True when a database was opened and may be used.
bool SelectDatabase(TFormMain* main);

// Connects the main window's database administration command (menu item and tool button).
void WireDatabaseAdministration(TFormMain* main);

// The administration dialog, modally; afterwards the main window follows the database then current.
void AdministerDatabases(TFormMain* main);

} // namespace cordavo
