/*
 * Opens the network window from the main menu with its actions gathered from three sources:
 * numbering, upload and generation.
 */
#include "gui/app/NetworkCommands.h"

#include "gui/app/FormMain.h"
#include "gui/app/NetGenerationCommands.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormQuer.h"
#include "gui/upload/FormNetUploadConf.h"
#include "ui_FormMain.h"

namespace cordavo {

namespace {

// "Netz-Upload ...": the upload configuration of the open network's members, modal.
void ShowNetUploadConf(TFormNet& window) {
    TfrmNetUploadConf dialog(&window, window.CurrentNetDir);
    dialog.exec();
}

// Takes the set by value and returns it extended, so it can wrap the numbering actions in one
// expression.
NetWindowActions WithNetUpload(NetWindowActions actions) {
    actions.NetUpload = ShowNetUploadConf;
    return actions;
}

} // namespace

void WireNetworkCommands(TFormMain* main) {
    main->WireCommand(main->Form().mnuNetConfig, [main] {
        // Built anew for each click and then moved into the window.
        NetWindowActions actions = WithNetUpload(NetNumberingActions());
        AddNetGenerationActions(actions, main);
        ShowNetWindow(main, std::move(actions));
    });
}

} // namespace cordavo
