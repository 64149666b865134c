/*
 * Adds a translated read-only mark to window titles.
 */
#include "gui/base/ReadOnlyMark.h"

#include "core/base/Translation.h"

#include <QWidget>

namespace cordavo {

QString ReadOnlyTitle(const QString& title, bool readOnly) {
    if (!readOnly) return title;
    return title + QLatin1Char(' ') + Translate("[schreibgeschützt]");
}

void MarkReadOnly(QWidget* window, bool readOnly) {
    // Appends to the title as it stands, so call this once for each newly set title; a second call
    // would add the mark again.
    window->setWindowTitle(ReadOnlyTitle(window->windowTitle(), readOnly));
}

} // namespace cordavo
