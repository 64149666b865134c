#pragma once

class QWidget;

namespace cordavo {

// Places a form in the middle of the screen; a form owned by another window goes 40 pixels right of and
// below that window's top left corner instead. A position that would push the form off the screen (or a
// negative one) becomes 1, separately for left and top.
void CenterForm(QWidget* form);

} // namespace cordavo
