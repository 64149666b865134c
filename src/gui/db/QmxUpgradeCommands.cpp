#include "gui/db/QmxUpgradeCommands.h"

#include "core/app/MainSession.h"
#include "core/app/MessageBox.h"
#include "core/db/GlobalLock.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "gui/app/FormMain.h"
#include "gui/link/OptimizeBrqb.h"
#include "ui_FormMain.h"

namespace cordavo {

void DBUpgradeMnuClick(TFormMain* main) {
    if (CurrentDbPath.isEmpty()) return;
    const Result<bool> upgraded = IsQmxDatabaseUpgraded(CurrentDbPath);
    if (!ReportFailure(upgraded)) return;
    if (upgraded.Value())
        ShowMsg("Datenbank wurde bereits aktualisiert!", MessageKind::Information, BtnOk, true);
    if (CheckDatabaseVersion(true)) main->SetNoDatabaseState();
}

void WireQmxUpgradeCommands(TFormMain* main) {
    main->WireCommand(main->Form().DBUpgradeMnu, [main] { DBUpgradeMnuClick(main); });
    main->WireCommand(main->Form().UndoUpgradeV30V201,
                      [] { UndoDatabaseUpgrade(CurrentDbPath, IsReadOnlyDb()); });
    main->WireCommand(main->Form().OptimizeBRQBCommands1, [main] {
        TOptimizeBrqb dialog(main);
        dialog.exec();
    });
}

} // namespace cordavo
