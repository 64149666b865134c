/*
 * Clears autoDefault as well, because such a button would otherwise become the default on gaining
 * focus; a null button leaves Return without any.
 */
#include "gui/base/DialogKeys.h"

#include <QDialog>
#include <QPushButton>

namespace cordavo {

void ReturnPressesOnly(QDialog* dialog, QPushButton* button) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (button) button->setDefault(true);
}

} // namespace cordavo
