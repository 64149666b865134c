/*
 * Runs the database selection and administration dialogs and brings the program in line with the
 * node that is current afterwards. Both paths ask for the current node only once the dialog has
 * closed, since the dialog may have changed it, and then refresh its node-generated flag.
 */
#include "gui/app/DbSelectCommands.h"

#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "gui/app/FormMain.h"
#include "gui/app/QmxUpgradeCommands.h"
#include "gui/db/FormDB.h"
#include "gui/db/FormDBSelect.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireDatabaseSelection(TFormMain* main) {
    main->WireCommand(main->Form().mnuDBSelect, [main] { SelectDatabase(main); });
    main->WireCommand(main->Form().BtnSelectDB, [main] { SelectDatabase(main); });
}

bool SelectDatabase(TFormMain* main) {
    TFormDBSelect dialog(main);
    if (dialog.exec() != QDialog::Accepted) return false;
    NodeSession* node = CurrentNode();
    if (!node) return false;
    node->UpdateNodeGenerated();
    // A true result means the node cannot be used: the database is left again and the caller gets
    // false.
    if (CheckNodeDatabaseVersion(*node)) {
        LeaveNoDatabase();
        return false;
    }
    return true;
}

void WireDatabaseAdministration(TFormMain* main) {
    main->WireCommand(main->Form().mnuDB, [main] { AdministerDatabases(main); });
    main->WireCommand(main->Form().BtnAdminDB, [main] { AdministerDatabases(main); });
}

void AdministerDatabases(TFormMain* main) {
    {
        // The inner block destroys the dialog before the node's store is opened below.
        TFormDB dialog(main);
        dialog.exec();
    }
    NodeSession* node = CurrentNode();
    // The folder may be gone after the administration, so it is checked before anything is read
    // from it.
    if (!node || !StoreFolderExists(node->Path())) return;
    node->UpdateNodeGenerated();
    try {
        FolderDatabase db(node->Path(), FolderDatabase::Mode::ReadOnly);
        const auto value = [&db](const char* field) {
            return db.QueryValue(QStringLiteral("SELECT %1 FROM GLOBAL").arg(QLatin1String(field))).toInt();
        };
        main->UpdateMdcMenu(value("QMX_VERS"), value("MDC_Global_Switch"), value("BRQ_CONFIG"));
    } catch (const StoreError&) {
        // The menu keeps its state; the next opening of the node reports what is wrong with it.
    }
}

} // namespace cordavo
