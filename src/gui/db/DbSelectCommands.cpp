/*
 * Lets the user pick a database from the main window and returns true only when one was chosen and
 * the version check raised no objection.
 */
#include "gui/db/DbSelectCommands.h"

#include "core/app/MainSession.h"
#include "core/db/DbRoutines.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "gui/app/FormMain.h"
#include "gui/db/FormDBSelect.h"

namespace cordavo {

void WireDatabaseSelection(TFormMain* main) {
    for (const char* name : {"mnuDBSelect", "BtnSelectDB"})
        main->WireCommand(QString::fromLatin1(name), [main] { SelectDatabase(main); });
}

bool SelectDatabase(TFormMain* main) {
    TFormDBSelect dialog(main);
    if (dialog.exec() != QDialog::Accepted) return false;
    UpdateNodeGeneratedFlag(CurrentDbPath);
    // True is the rejecting result here: the main window goes to its state without database and
    // the selection counts as failed.
    if (CheckDatabaseVersion(true)) {
        main->SetNoDatabaseState();
        return false;
    }
    return true;
}

} // namespace cordavo
