#include "gui/base/MainWindowItems.h"

namespace cordavo {

MainWindowRef::MainWindowRef(const QWidget* window) {
    for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* items = dynamic_cast<MainWindowItems*>(w)) {
            window_ = w;
            items_ = items;
            return;
        }
}

} // namespace cordavo
