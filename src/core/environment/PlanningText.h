#pragma once
#include <QString>

namespace cordavo {

// The planning file's rules count text positions from 1; these keep that counting in one place.

// Position of needle in text counted from 1; 0 when it is not there (or needle is empty).
int PosOf(const QString& needle, const QString& text);
// length characters from position (from 1); a position below 1 starts at 1, a length of 0 or less gives "",
// and what runs past the end is cut.
QString CopyFrom(const QString& text, int position, int length);
// text from its start up to its first separator (not included); "" when separator is not there.
QString UpTo(const QString& text, const QString& separator);
// text without its start up to and including its first separator and extra more characters; unchanged when
// separator is not there.
QString CutThrough(const QString& text, const QString& separator, int extra = 0);
// The text read as a decimal number; 0 when it is none.
int NumberOrZeroText(const QString& text);

} // namespace cordavo
