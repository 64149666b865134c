#include "gui/app/BoardToolCommands.h"

#include "gui/app/FormMain.h"
#include "gui/boards/FormBSOverload.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireBoardToolCommands(TFormMain* main) {
    // It reads a history file only: no node database is needed.
    main->WireCommand(main->Form().itmBSOverload, [main] { ShowBSOverload(main); });
}

} // namespace cordavo
