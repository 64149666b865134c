/*
 * Fills the program context's trace point table from a text file and answers lookups by name, by
 * number or by a text that mentions a name. LoadTracePoints has to run first: on an empty table
 * the searches give "0" or an empty name. They go through the table in file order and stop at the
 * first match. A point's group comes from three fixed name lists, not from the file.
 */
#include "core/trace/TracePoints.h"

#include "core/base/ProgramContext.h"

#include <QFile>
#include <QRegularExpression>

namespace cordavo {

namespace {

TracePointTable& table() {
    return Program().TracePoints();
}

// Group 1 of TracePointGroup and id type 1 of TracePointSupportsIdType; moving a name to another
// list changes both answers.
const char* const kUserPoints[] = {
    "TP_DECT_IWU_TO_CP",      "TP_IWU_FEA_CP_TO_IWU",      "TP_IWU_DECT_CP_TO_IWU", "TP_IWU_IC_CP_TO_IWU",
    "TP_DLCH_DECTL3_TO_LLME", "TP_DMC_DECTL3_DMC_MESSAGE", "TP_STB_IWU_TO_LLME",    "TP_DLCH_TO_LLME",
    "TP_DECTL3_TO_DLCH",      "TP_DMC_TO_DECTL3",          "TP_DLCH_TO_DECTL3",     "TP_CP_TO_ICMUX",
    "TP_CTRL3MUX_FROM_DLCH"};
const char* const kBsPoints[] = {"TP_CTRL3MUX_FROM_STB", "STB_TP_CTRL3MUX_TO_STB", "TP_CTRL3MUX_UP_TO_DLCH"};
const char* const kAccessPoints[] = {"TP_CTRL3MUX_DOWN_TO_CTRL2", "TP_CTRL2_MESSAGE", "STB_TP_CTRL2_TO_STB"};

template <std::size_t N> bool InList(const QString& name, const char* const (&list)[N]) {
    for (const char* entry : list)
        if (name == QLatin1String(entry)) return true;
    return false;
}

// Trims blanks and control characters at both ends.
QString TrimLine(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line[start].unicode() <= 32)
        ++start;
    while (end > start && line[end - 1].unicode() <= 32)
        --end;
    return line.mid(start, end - start);
}

} // namespace

bool LoadTracePoints(const QString& fileName, QString* errorText) {
    TracePointTable& points = table();
    points = TracePointTable{};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText) *errorText = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const QString content = QString::fromUtf8(file.readAll());
    // CR LF stands first in the pattern so that the pair counts as one break. Blank lines survive
    // the split, which keeps lineNo equal to the line in the file.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    int skipped = 0;
    int lineNo = 0;
    for (const QString& raw : content.split(kLineBreak)) {
        ++lineNo;
        const QString line = TrimLine(raw);
        if (line.isEmpty()) continue;
        const qsizetype e = line.indexOf(QLatin1Char('='));
        const qsizetype c = line.indexOf(QLatin1Char(';'));
        // Blanks may stand before the digits, not after them.
        const QString numberPart = e >= 0 && c > e ? line.mid(e + 1, c - e - 1) : QString();
        QString digits = numberPart;
        while (digits.startsWith(QLatin1Char(' ')))
            digits.remove(0, 1);
        bool ok = false;
        // toInt accepts trailing white space, so that case is ruled out by hand: "= 12;" gives 12,
        // "= 12 ;" fails, and so does a line without "=" or without a ";" after it.
        const qint32 value = digits.isEmpty() || digits.back().isSpace() ? 0 : digits.toInt(&ok);
        if (!ok) {
            if (errorText)
                *errorText = QStringLiteral("%1 (%2): '%3' is not a valid integer value")
                                 .arg(fileName)
                                 .arg(lineNo)
                                 .arg(numberPart);
            return false;
        }
        // Tested after the number, so a malformed line beyond the limit still fails the load.
        if (points.Count >= kMaxTracePoints) {
            ++skipped;
            continue;
        }
        TTracePoint& point = points.Points[points.Count++];
        // "abc TP_CTRL2_MESSAGE = 12;" gives Text "abc TP_CTRL2_MESSAGE", Name "TP_CTRL2_MESSAGE"
        // (from the fourth character on), Number 12 and Group 3.
        point.Text = line.left(e).trimmed();
        point.Name = line.mid(3, e - 3).trimmed();
        point.Number = value;
        point.Group = TracePointGroup(point.Name);
    }
    if (skipped > 0 && errorText)
        *errorText = QStringLiteral("%1: %2 trace points beyond the first %3 were not loaded")
                         .arg(fileName)
                         .arg(skipped)
                         .arg(kMaxTracePoints);
    return true;
}

// A point whose number is 0 gives "0" as well, so that answer does not prove the name is missing.
void TracePointNumber(const QString& name, QString& numberText) {
    numberText = QStringLiteral("0");
    const TracePointTable& points = table();
    for (int i = 0; i < points.Count; ++i) {
        if (points.Points[i].Name == name) {
            numberText = QString::number(points.Points[i].Number);
            return;
        }
    }
}

QString TracePointNumber(const QString& name) {
    QString text;
    TracePointNumber(name, text);
    return text;
}

QString TracePointName(qint32 number) {
    const TracePointTable& points = table();
    for (int i = 0; i < points.Count; ++i)
        if (points.Points[i].Number == number) return points.Points[i].Name;
    return {};
}

int TracePointGroup(const QString& name) {
    if (InList(name, kUserPoints)) return 1;
    if (InList(name, kBsPoints)) return 2;
    if (InList(name, kAccessPoints)) return 3;
    return 0;
}

// Id types outside 1 to 3 are tied to no list and accept every name, even an unknown one.
bool TracePointSupportsIdType(const QString& name, int idType) {
    switch (idType) {
    case 1:
        return InList(name, kUserPoints);
    case 2:
        return InList(name, kBsPoints);
    case 3:
        return InList(name, kAccessPoints);
    default:
        return true;
    }
}

QString TracePointDisplayText(const QString& text) {
    const TracePointTable& points = table();
    for (int i = 0; i < points.Count; ++i) {
        const TTracePoint& point = points.Points[i];
        // Every text contains the empty name, so such an entry would match at once. When several
        // names occur in the text, the earlier entry wins even if a later one is longer.
        if (point.Name.isEmpty() || !text.contains(point.Name, Qt::CaseInsensitive)) continue;
        const int group = TracePointGroup(point.Name);
        return group != 0 ? point.Text + QStringLiteral("   (") + QString::number(group) + QLatin1Char(')')
                          : point.Text;
    }
    return QStringLiteral("0");
}

} // namespace cordavo
