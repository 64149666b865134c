#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// The three kinds of element a base-station trace container is made of, each kept in a named list of its
// own: trace masks, trace requests and transparent data.
enum class BSTraceKind { Mask = 0, Request = 1, TransparentData = 2 };

struct BSTraceKindInfo {
    quint8 tag;           // the element's first byte in the container
    int fieldBytes;       // the most data bytes an entry holds
    const char* fileName; // the list file in the working directory (seeded from the program folder)
};
const BSTraceKindInfo& TraceKindInfo(BSTraceKind kind);

inline constexpr const char* kTraceListSeparator = ";";

// One entry of a list: a free name and its data, hex digits without blanks, two a byte, case as typed.
struct BSTraceEntry {
    QString name;
    QString data;
    bool operator==(const BSTraceEntry&) const = default;
};

// A list file as read: its separator (";" without a separator line) and its entries in file order. Lines
// that cannot be entries are left out and each named in skipped.
struct BSTraceListFile {
    QString separator = kTraceListSeparator;
    QList<BSTraceEntry> entries;
    QStringList skipped;
};

// The entries of a list file's text. The first line is a separator line when it holds "SEPARATOR" in any
// case: blanks and quotes are dropped and the separator is what follows its tenth character. Every other line
// is name + separator + data; blanks and underscores in the data are dropped. A line without the separator
// or without a name, and data that is not hex digits or longer than fieldBytes, are skipped and reported.
BSTraceListFile ParseTraceList(const QString& text, int fieldBytes);
// The file read as above; a missing file is an empty list. Fails when the file cannot be read.
Result<BSTraceListFile> ReadTraceList(const QString& path, int fieldBytes);

// The text of a list file: the separator line, then name + separator + data per entry, sorted by name
// without regard to case (names that differ only in case next to each other), lines ending in CR LF.
QString TraceListText(const QString& separator, QList<BSTraceEntry> entries);
// Writes the list whole: the old file stays as it was unless the new one was written completely. The
// failure names the file.
CommandResult WriteTraceList(const QString& path, const QString& separator,
                             const QList<BSTraceEntry>& entries);

// The working copy of a list: workDir + the kind's file name.
QString TraceListWorkFile(const QString& workDir, BSTraceKind kind);
// Puts the program folder's list of the kind into the working directory when the working directory has none;
// an existing working copy is never touched. Fails when the copy could not be made.
CommandResult SeedTraceList(const QString& workDir, const QString& programDir, BSTraceKind kind);
// Replaces target by a copy of source, whole or not at all.
CommandResult CopyTraceList(const QString& source, const QString& target);

// The index of the entry named exactly name; -1 when none.
int TraceEntryIndex(const QList<BSTraceEntry>& entries, const QString& name);
// Stores data under name: a same-named entry is taken out and the entry appended.
void PutTraceEntry(QList<BSTraceEntry>& entries, const QString& name, const QString& data);
// A merge import: the imported entries in their order, then the existing ones whose names none of them has.
QList<BSTraceEntry> MergeTraceEntries(const QList<BSTraceEntry>& existing,
                                      const QList<BSTraceEntry>& imported);

// True for a text of hex digits only (not empty).
bool IsHexDigits(const QString& text);

// Writing a name that holds the separator would split it on reading: such a name is refused.
bool TraceNameFits(const QString& name, const QString& separator);

} // namespace cordavo
