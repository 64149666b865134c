#pragma once
#include <QString>

class QWidget;

namespace cordavo {

// The title of a window on a node another copy holds: the user sees at every glance that nothing can be
// stored. title unchanged when readOnly is false.
QString ReadOnlyTitle(const QString& title, bool readOnly);
// window's title (already in the current language) marked when readOnly.
void MarkReadOnly(QWidget* window, bool readOnly);

} // namespace cordavo
