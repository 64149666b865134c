#include "core/link/OptimizeBrqb.h"

#include "core/link/CardData.h"
#include "platform/files/TextFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <climits>
#include <vector>

namespace cordavo {

namespace {

constexpr int kSplitBytes = 64;

// The location a write addresses: its header through "POS=" without the TRANSFER item, so a write with the
// other transfer mode still counts as writing the same bytes.
QString LocationOf(const QString& head) {
    const qsizetype at = head.indexOf(QLatin1String(",TRANSFER="));
    if (at < 0) return head;
    const qsizetype next = head.indexOf(u',', at + 1);
    return next < 0 ? head.left(at) : head.left(at) + head.mid(next);
}

struct Candidate {
    int line; // index into the lines
    QString head;
    int pos;
    int end;                   // one past the last byte
    int blockedFrom = INT_MAX; // lowest start of a later write that overlaps from pos on
};

} // namespace

TOptimizeBrqbLines::TOptimizeBrqbLines(int language) {
    const bool english = language == 1;
    HeaderPrefix = english ? QStringLiteral("CHA-BRQB:CTYPE=") : QStringLiteral("AEND-BRQB:CTYP=");
    DataKeyword = english ? QStringLiteral("TYPE=DATA") : QStringLiteral("TYP=DATEN");
    ArrayKeyword = english ? QStringLiteral("CMDARY") : QStringLiteral("KMDARY");
}

bool TOptimizeBrqbLines::IsDataWrite(const QString& line) const {
    return line.startsWith(HeaderPrefix) && line.contains(DataKeyword) &&
           line.contains(QLatin1String("POS=")) && line.contains(ArrayKeyword + u'=') && line.endsWith(u';');
}

int TOptimizeBrqbLines::GetPos(const QString& line) {
    const qsizetype at = line.indexOf(QLatin1String("POS="));
    const qsizetype from = at < 0 ? line.size() : at + 4;
    const qsizetype comma = line.indexOf(u',', from);
    const QString text = line.mid(from, comma < 0 ? -1 : comma - from);
    bool ok = false;
    const int pos = text.toInt(&ok);
    if (!ok) throw ConversionError(text);
    return pos;
}

QString TOptimizeBrqbLines::GetHeader(const QString& line) const {
    const qsizetype at = line.indexOf(ArrayKeyword);
    return at < 0 ? QString() : line.left(at + ArrayKeyword.size() + 1);
}

QString TOptimizeBrqbLines::GetData(const QString& line) const {
    const QString header = GetHeader(line);
    return line.mid(header.size(), line.size() - header.size() - 1);
}

void TOptimizeBrqbLines::IncreasePos(QString& line, int n) {
    const qsizetype at = line.indexOf(QLatin1String("POS="));
    if (at < 0) return;
    const qsizetype from = at + 4;
    const qsizetype comma = line.indexOf(u',', from);
    const qsizetype length = (comma < 0 ? line.size() : comma) - from;
    line.replace(from, length, QString::number(GetPos(line) + n));
}

QStringList TOptimizeBrqbLines::SplitBrqb(const QString& line, int n) const {
    QString data = GetData(line);
    if (GetDataLength(data) <= n) return {line};
    QString header = GetHeader(line);
    QStringList pieces;
    const qsizetype chunk = 3 * qsizetype(n) - 1;
    while (!data.isEmpty()) {
        pieces << header + data.left(chunk) + u';';
        data = data.mid(chunk + 1);
        IncreasePos(header, n);
    }
    return pieces;
}

void TOptimizeBrqbLines::JoinPass() {
    // One pass in order; per location the writes still open for joining. Equivalent to searching backwards
    // from every line, without the cost growing with the square of the batch.
    QHash<QString, std::vector<Candidate>> open;
    std::vector<bool> joined(OptimizerLines.size(), false);
    for (int i = 0; i < OptimizerLines.size(); ++i) {
        const QString& line = OptimizerLines.at(i);
        if (!IsDataWrite(line)) continue;
        const QString head = line.left(line.indexOf(QLatin1String("POS=")) + 4);
        const int pos = GetPos(line);
        const QString data = GetData(line);
        const int end = pos + GetDataLength(data);
        std::vector<Candidate>& here = open[LocationOf(head)];

        int target = -1;
        for (int c = int(here.size()) - 1; c >= 0; --c) {
            if (here[c].end == pos && here[c].head == head) {
                target = c;
                break;
            }
        }
        if (target >= 0 && end > here[target].blockedFrom) target = -1; // a write between overlaps
        const int targetLine = target >= 0 ? here[target].line : INT_MAX;
        if (target >= 0) {
            QString& into = OptimizerLines[targetLine];
            into.chop(1);
            into += u'-';
            into += data;
            into += u';';
            here[target].end = end;
            joined[i] = true;
        }
        // These bytes now stand where they were written (or at the write they joined): every open write
        // before that place whose range from its start they overlap can no longer grow past them.
        for (Candidate& c : here) {
            if (c.line < targetLine && end > c.pos) c.blockedFrom = std::min(c.blockedFrom, pos);
        }
        if (target < 0) here.push_back(Candidate{i, head, pos, end});
        // A write whose next byte is already overwritten later can never be continued.
        std::erase_if(here, [](const Candidate& c) { return c.blockedFrom <= c.end; });
    }
    QStringList kept;
    kept.reserve(OptimizerLines.size());
    for (int i = 0; i < OptimizerLines.size(); ++i)
        if (!joined[i]) kept << OptimizerLines.at(i);
    OptimizerLines = kept;
}

void TOptimizeBrqbLines::SplitPass() {
    QStringList out;
    out.reserve(OptimizerLines.size());
    for (const QString& line : std::as_const(OptimizerLines)) {
        if (IsDataWrite(line) && GetDataLength(GetData(line)) > kSplitBytes)
            out << SplitBrqb(line, kSplitBytes);
        else
            out << line;
    }
    OptimizerLines = out;
}

bool OptimizeBrqbFile(const QString& source, const QString& destination, int language,
                      BrqbOptimizeResult& result, QString& errorText) {
    TOptimizeBrqbLines lines(language);
    if (!ReadTextLines(source, lines.OptimizerLines)) {
        errorText = QStringLiteral("Cannot read ") + source;
        return false;
    }
    result.before = int(lines.OptimizerLines.size());
    try {
        lines.JoinPass();
    } catch (const ConversionError& e) {
        errorText = QString::fromStdString(e.what());
        return false;
    }
    lines.SplitPass();
    result.after = int(lines.OptimizerLines.size());

    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        errorText = QStringLiteral("Cannot write ") + destination;
        return false;
    }
    // A batch may hold PINs: an existing destination keeps its rights, a new one is the owner's alone.
    if (!QFileInfo::exists(destination)) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text;
    for (const QString& line : std::as_const(lines.OptimizerLines)) {
        text += line.toUtf8();
        text += "\r\n";
    }
    if (out.write(text) != text.size() || !out.commit()) {
        errorText = QStringLiteral("Cannot write ") + destination;
        return false;
    }
    return true;
}

QString OptimizeQuotientText(int before, int after) {
    if (before <= 0) return QStringLiteral("0");
    const double quotient = (1.0 - double(after) / double(before)) * 100.0;
    return QString::number(quotient, 'g', 15).left(5);
}

} // namespace cordavo
