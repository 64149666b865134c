#pragma once

class QDialog;
class QPushButton;

namespace cordavo {

// Return in a field presses only button (nullptr: nothing): no other button of dialog becomes the default
// by being first or by having had the focus, so Return never starts a side action.
void ReturnPressesOnly(QDialog* dialog, QPushButton* button);

} // namespace cordavo
