#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Appends the file's lines (without their "\n" or "\r\n") to lines; false when it cannot be opened.
bool ReadTextLines(const QString& fileName, QStringList& lines);

} // namespace cordavo
