/*
 * Searches a program file's raw bytes for its embedded version text and turns it into a display
 * line.
 */
#include "core/app/ModuleVersion.h"

#include "platform/files/Paths.h"

#include <QByteArrayView>
#include <QFile>

namespace cordavo {

std::optional<QString> ReadModuleVersion(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = f.size();
    if (size <= 0) return std::nullopt;
    uchar* map = f.map(0, size);
    QByteArray whole;
    QByteArrayView data;
    if (map) {
        data = QByteArrayView(reinterpret_cast<const char*>(map), size);
    } else {
        // data only points at the bytes, so whole must live as long as data does.
        whole = f.readAll();
        data = whole;
    }
    // Built from two pieces so that this code does not find its own search text.
    const QByteArray needle = QByteArray("CordavoFile") + "Version=";
    const qsizetype at = data.indexOf(needle);
    if (at < 0) return std::nullopt;
    qsizetype end = at + needle.size();
    // The text ends at a NUL, at the end of the file or 64 bytes after the marker's start; the
    // marker takes 19 of them, leaving at most 45.
    while (end < data.size() && data[end] != '\0' && end - at < 64)
        ++end;
    return QString::fromLatin1(data.sliced(at + needle.size(), end - at - needle.size()));
}

QString ModuleVersionLine(const QString& programFolder, const QString& fileName, const QString& missingWord) {
    const std::optional<QString> version = ReadModuleVersion(ResolvePath(programFolder + fileName));
    if (!version) return fileName + "   " + missingWord;
    QString text = *version;
    while (text.contains(".0."))
        text.remove(0, 4);
    return fileName + "   V" + text;
}

} // namespace cordavo
