/*
 * Connects three menu commands of the main window to the database upgrade, its undoing and the
 * BRQB optimisation dialog. Each of the two upgrade commands looks up the current node when it is
 * clicked, not when it is wired, and does nothing without one.
 */
#include "gui/db/QmxUpgradeCommands.h"

#include "core/app/MainSession.h"
#include "core/app/MessageBox.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "gui/app/FormMain.h"
#include "gui/link/OptimizeBrqb.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

void DBUpgradeMnuClick(TFormMain* main) {
    NodeSession* node = CurrentNode();
    if (!node) return;
    try {
        FolderDatabase db(node->Path(), FolderDatabase::Mode::ReadOnly);
        // Read as a number with a point, whatever the system's number format.
        bool ok = false;
        const double version =
            db.QueryValue("SELECT VERQMXDB FROM GLOBAL").toString().trimmed().toDouble(&ok);
        if (ok && version == 5.0)
            ShowMsg("Datenbank wurde bereits aktualisiert!", MsgInformation, BtnOk, true);
    } catch (const StoreError& e) {
        // A database whose version cannot be read ends the command after this message;
        // CheckDatabaseVersion is not reached.
        ShowMsg(e.Message(), MsgError, BtnOk, false);
        return;
    }
    if (CheckDatabaseVersion(true, *node)) LeaveNoDatabase();
}

void WireQmxUpgradeCommands(TFormMain* main) {
    main->WireCommand("DBUpgradeMnu", [main] { DBUpgradeMnuClick(main); });
    main->WireCommand("UndoUpgradeV30V201", [] {
        if (const NodeSession* node = CurrentNode()) UndoDatabaseUpgrade(node->Path(), node->ReadOnly());
    });
    // The dialog lives on the stack, and exec returns when the user has closed it.
    main->WireCommand("OptimizeBRQBCommands1", [main] {
        TOptimizeBrqb dialog(main);
        dialog.exec();
    });
}

} // namespace cordavo
