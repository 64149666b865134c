/*
 * Reads, writes, seeds and merges the lists of named trace data, text files with one entry per
 * line and an optional first line that sets the separator. Reading goes from ReadWhole through
 * DecodeListText to ParseTraceList, writing from TraceListText to WriteWhole. A line that cannot
 * be used is noted in skipped and the rest of the list is still read; only file errors make a
 * Result fail.
 */
#include "core/trace/BSTraceLists.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace cordavo {

namespace {

QString SkippedLine(int lineNumber, const char* reason) {
    return Translate("Zeile") + QLatin1Char(' ') + QString::number(lineNumber) + QStringLiteral(": ") +
           Translate(QString::fromUtf8(reason));
}

// List files come from anywhere: UTF-8 when they are, else the one-byte form older files have.
QString DecodeListText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding runs when the result is turned into a QString, so hasError has a meaning only
    // after this line. Latin-1 has a character for every byte and cannot fail.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

CommandResult WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure on the
    // way leaves the old list as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return CommandResult::Failure(IoErrorText(101) + QStringLiteral("\r\n") + path);
    return {};
}

Result<QByteArray> ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::Failure(Translate("Die Datei kann nicht gelesen werden:") +
                                           QLatin1Char(' ') + path);
    return file.readAll();
}

} // namespace

const BSTraceKindInfo& TraceKindInfo(BSTraceKind kind) {
    // The enum value is the index, so the rows must stay in the order of BSTraceKind. The table is
    // static because callers get a reference into it.
    static const BSTraceKindInfo kinds[] = {
        {0x04, 4, "BSTraceMask.txt"},
        {0x05, 4, "BSTraceReq.txt"},
        {0x0A, 70, "BSTransData.txt"},
    };
    return kinds[int(kind)];
}

BSTraceListFile ParseTraceList(const QString& text, int fieldBytes) {
    BSTraceListFile list;
    // "\r\n" stands first so that it counts as one line end; otherwise the line numbers in the
    // skipped messages would be wrong.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    qsizetype first = 0;
    if (!lines.isEmpty() && lines[0].contains(QStringLiteral("SEPARATOR"), Qt::CaseInsensitive)) {
        QString line = lines[0];
        line.remove(u' ');
        line.remove(u'"');
        line.remove(u'\'');
        // "Separator=" has ten characters. With blanks and quotes removed, Separator = ";" becomes
        // Separator=; and leaves ";". A blank can therefore not be part of a separator read from a
        // file.
        list.separator = line.mid(10);
        // An empty separator would leave every entry without a name.
        if (list.separator.isEmpty()) list.separator = kTraceListSeparator;
        first = 1;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = int(i + 1);
        if (line.trimmed().isEmpty()) continue;
        // The first separator ends the name, so a name cannot contain it; TraceNameFits checks
        // this for new names.
        const qsizetype at = line.indexOf(list.separator);
        if (at < 0) {
            list.skipped << SkippedLine(number, TrNoop("ohne Trennzeichen"));
            continue;
        }
        if (at == 0) {
            list.skipped << SkippedLine(number, TrNoop("ohne Namen"));
            continue;
        }
        QString data = line.mid(at + list.separator.size());
        data.remove(u' ');
        data.remove(u'_');
        if (!IsHexDigits(data)) {
            list.skipped << SkippedLine(number, TrNoop("Daten nicht hexadezimal"));
            continue;
        }
        // Two digits make a byte, so a field of 4 bytes takes up to 8 digits. Shorter data and an
        // odd number of digits pass here.
        if (data.size() > 2 * fieldBytes) {
            list.skipped << SkippedLine(number, TrNoop("Daten länger als das Feld"));
            continue;
        }
        list.entries.append({line.left(at), data});
    }
    return list;
}

Result<BSTraceListFile> ReadTraceList(const QString& path, int fieldBytes) {
    // A missing file is no error but an empty list with the default values of BSTraceListFile.
    if (!QFileInfo::exists(path)) return BSTraceListFile();
    const Result<QByteArray> bytes = ReadWhole(path);
    if (!bytes) return Result<BSTraceListFile>::Failure(bytes.Error());
    return ParseTraceList(DecodeListText(bytes.Value()), fieldBytes);
}

QString TraceListText(const QString& separator, QList<BSTraceEntry> entries) {
    // Names that differ only in case are ordered by their exact characters, "ABC" before "abc", so
    // the order does not depend on the input. The list is passed by value, and the caller's order
    // stays.
    std::stable_sort(entries.begin(), entries.end(), [](const BSTraceEntry& a, const BSTraceEntry& b) {
        const int folded = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    QString text = QStringLiteral("Separator=") + separator + QStringLiteral("\r\n");
    for (const BSTraceEntry& e : entries)
        text += e.name + separator + e.data + QStringLiteral("\r\n");
    return text;
}

CommandResult WriteTraceList(const QString& path, const QString& separator,
                             const QList<BSTraceEntry>& entries) {
    return WriteWhole(path, TraceListText(separator, entries).toUtf8());
}

QString TraceListWorkFile(const QString& workDir, BSTraceKind kind) {
    // No slash is put in between, so workDir must end with one; the same holds for programDir in
    // SeedTraceList.
    return workDir + QString::fromLatin1(TraceKindInfo(kind).fileName);
}

CommandResult SeedTraceList(const QString& workDir, const QString& programDir, BSTraceKind kind) {
    const QString work = TraceListWorkFile(workDir, kind);
    const QString shipped = programDir + QString::fromLatin1(TraceKindInfo(kind).fileName);
    // An existing work file is never overwritten, and a missing shipped file counts as success
    // with nothing to do.
    if (QFileInfo::exists(work) || !QFileInfo::exists(shipped)) return {};
    return CopyTraceList(shipped, work);
}

CommandResult CopyTraceList(const QString& source, const QString& target) {
    // The bytes are copied undecoded, so the target keeps the encoding and also the lines
    // ParseTraceList would skip.
    const Result<QByteArray> bytes = ReadWhole(source);
    if (!bytes) return CommandResult::Failure(bytes.Error());
    return WriteWhole(target, bytes.Value());
}

int TraceEntryIndex(const QList<BSTraceEntry>& entries, const QString& name) {
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return int(i);
    return -1;
}

void PutTraceEntry(QList<BSTraceEntry>& entries, const QString& name, const QString& data) {
    // A replaced entry moves to the end of the list. Names are compared with case, so "Mask" and
    // "mask" are two entries.
    if (const int at = TraceEntryIndex(entries, name); at >= 0) entries.removeAt(at);
    entries.append({name, data});
}

QList<BSTraceEntry> MergeTraceEntries(const QList<BSTraceEntry>& existing,
                                      const QList<BSTraceEntry>& imported) {
    // On equal names the imported entry wins: existing A, B and imported B, C give the imported B,
    // C and then A.
    QList<BSTraceEntry> merged = imported;
    for (const BSTraceEntry& e : existing)
        if (TraceEntryIndex(imported, e.name) < 0) merged.append(e);
    return merged;
}

bool IsHexDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

bool TraceNameFits(const QString& name, const QString& separator) {
    // A separator in the name would cut it short on the next reading, and a line break would split
    // the entry into two lines.
    return !separator.isEmpty() && !name.contains(separator) && !name.contains(u'\r') &&
           !name.contains(u'\n');
}

} // namespace cordavo
