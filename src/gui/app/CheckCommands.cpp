/*
 * Wires two menu items that each open a check window modally on the current node: the group check
 * gets only the node's path, the plausibility check the session itself.
 */
#include "gui/app/CheckCommands.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/views/FormGruppe.h"
#include "gui/views/FormPlaus.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireCheckCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuGruppe, [main] {
        const NodeSession* node = CurrentNode();
        if (!node) {
            ShowMsg(Translate("Eine Datenbank muss ausgewählt werden!"), MessageKind::Warning, BtnOk, false);
            return;
        }
        TFormGruppe window(node->Path(), main);
        window.exec();
    });
    main->WireCommand(main->Form().mnuplaus, [main] {
        const NodeSession* node = CurrentNode();
        // Without an open node this command ends silently, whereas the group check above shows a
        // warning.
        if (!node) return;
        TFormPlaus window(*node, main);
        window.exec();
    });
}

} // namespace cordavo
