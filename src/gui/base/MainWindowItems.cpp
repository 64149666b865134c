/*
 * Finds the main window by walking up a window's parents and uses it to decide whether a closing
 * window may end the link session.
 */
#include "gui/base/MainWindowItems.h"

#include "core/link/Linkora.h"

namespace cordavo {

MainWindowRef::MainWindowRef(const QWidget* window) {
    for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* items = dynamic_cast<MainWindowItems*>(w)) {
            // MainWindowItems is no QObject and cannot be guarded itself, so the same object is
            // also kept as a QWidget pointer.
            window_ = w;
            items_ = items;
            return;
        }
}

void ReleaseLinkUnlessHeld(const QWidget* window, TLinkora& link) {
    const MainWindowRef main(window);
    const bool held = main ? main->PbxSessionOpen() : link.SessionHeld;
    if (!held && link.Active) {
        link.ReleaseSession();
        link.SetActive(false);
    }
}

} // namespace cordavo
