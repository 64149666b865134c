#include "gui/db/DbSelectCommands.h"

#include "core/app/MainSession.h"
#include "core/db/DbRoutines.h"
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
    return true;
}

} // namespace cordavo
