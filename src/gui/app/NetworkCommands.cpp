#include "gui/app/NetworkCommands.h"

#include "gui/app/FormMain.h"
#include "gui/app/NetGenerationCommands.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormQuer.h"
#include "ui_FormMain.h"

namespace cordavo {

void WireNetworkCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuNetConfig, [main] {
        NetWindowActions actions = NetNumberingActions();
        AddNetGenerationActions(actions, main);
        ShowNetWindow(main, std::move(actions));
    });
}

} // namespace cordavo
