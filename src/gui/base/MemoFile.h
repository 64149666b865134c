#pragma once
#include <QStringList>

namespace cordavo {

// "Protokoll Speichern" of the run windows: asks for a text file and writes the memo's lines into it (CR LF);
// a file that cannot be written is told.
void SaveMemoLines(const QStringList& lines);

} // namespace cordavo
