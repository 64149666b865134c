/*
 * Carries Qt's text positions, which count from 0, over to positions counted from 1, so that 0 can
 * mean "not there" and the cutting functions can build on it.
 */
#include "core/environment/PlanningText.h"

namespace cordavo {

int PosOf(const QString& needle, const QString& text) {
    if (needle.isEmpty()) return 0;
    return int(text.indexOf(needle)) + 1;
}

QString CopyFrom(const QString& text, int position, int length) {
    if (position < 1) position = 1;
    if (length <= 0 || position > text.size()) return QString();
    return text.mid(position - 1, length);
}

QString UpTo(const QString& text, const QString& separator) {
    return CopyFrom(text, 1, PosOf(separator, text) - 1);
}

QString CutThrough(const QString& text, const QString& separator, int extra) {
    const int at = PosOf(separator, text);
    if (at == 0) return text;
    // CutThrough("ab-cd", "-", 1) finds position 3 and drops 3 - 1 + 1 + 1 = 4 characters, which
    // leaves "d".
    return text.mid(qMin<qsizetype>(text.size(), at - 1 + separator.size() + extra));
}

int NumberOrZeroText(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

} // namespace cordavo
