#pragma once
#include <QIcon>
#include <QPixmap>
#include <QStringList>

namespace cordavo {

// The program's logo, square, for the about box and the window icon.
QPixmap ProgramLogo(int size);
// The picture of a main-window tool button, by its object name; a null icon for unknown names.
QIcon ToolButtonIcon(const QString& objectName);
// The object names that have a picture.
QStringList ToolIconNames();

} // namespace cordavo
