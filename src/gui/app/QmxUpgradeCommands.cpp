#include "gui/app/QmxUpgradeCommands.h"

#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "gui/app/FormMain.h"
#include "gui/link/OptimizeBrqb.h"
#include "ui_FormMain.h"

namespace cordavo {

void DBUpgradeMnuClick(TFormMain* main) {
    NodeSession* node = CurrentNode();
    if (!node) return;
    const Result<bool> upgraded = IsQmxDatabaseUpgraded(node->Path());
    if (!ReportFailure(upgraded)) return;
    if (upgraded.Value())
        ShowMsg("Datenbank wurde bereits aktualisiert!", MessageKind::Information, BtnOk, true);
    if (CheckDatabaseVersion(true, *node)) LeaveNoDatabase();
}

void WireQmxUpgradeCommands(TFormMain* main) {
    main->WireCommand(main->Form().DBUpgradeMnu, [main] { DBUpgradeMnuClick(main); });
    main->WireCommand(main->Form().UndoUpgradeV30V201, [] {
        if (const NodeSession* node = CurrentNode()) UndoDatabaseUpgrade(node->Path(), node->ReadOnly());
    });
    main->WireCommand(main->Form().OptimizeBRQBCommands1, [main] {
        TOptimizeBrqb dialog(main);
        dialog.exec();
    });
}

} // namespace cordavo
