/*
 * Turns text into cp1252 bytes and ";"-separated lines, and replaces a file's content in one step.
 * ListLine joins fields that ListField has quoted where needed; WriteListFile encodes finished
 * lines into one buffer and hands it to WriteFileWhole, which reports failure as a CommandResult.
 * The buffer sizes rest on one rule: a UTF-16 unit becomes exactly one byte.
 */
#include "core/views/ListFile.h"

#include "core/base/Translation.h"

#include <QDir>
#include <QSaveFile>

namespace cordavo {

namespace {

// 0x80..0x9F of cp1252 (0: unassigned); the rest of 0xA0..0xFF is Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The 0 entries of kHigh can't match, because a zero unit has already returned as ASCII. U+201C
// sits at index 19 and becomes 0x93; U+0081 has no entry and becomes '?'.
char Cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return char(0x80 + i);
    return '?';
}

} // namespace

// out needs room for text.size() bytes; no terminating zero is added.
char* EncodeCp1252(QStringView text, char* out) {
    for (const QChar c : text)
        *out++ = Cp1252Byte(c.unicode());
    return out;
}

QByteArray EncodeCp1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    EncodeCp1252(QStringView(text), bytes.data());
    return bytes;
}

QString ListField(const QString& value) {
    bool quote = false;
    for (const QChar c : value)
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    if (!quote) return value;
    QString q = value;
    // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
    // a"b becomes "a""b".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString ListLine(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) line += u';';
        line += ListField(fields[i]);
    }
    return line;
}

CommandResult WriteFileWhole(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        return CommandResult::Failure(Translate("Die Datei konnte nicht geschrieben werden:") + " " +
                                      QDir::toNativeSeparators(fileName) + "\n" + reason);
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // It holds PINs: owner only, whatever an older file allowed.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        // Copied first, because cancelWriting sets an error text of its own.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return {};
}

CommandResult WriteListFile(const QString& fileName, const QStringList& lines) {
    // Two extra bytes per line for CR LF: the lines "a;b" and "" need 3 + 2 + 0 + 2 = 7. The
    // second loop must fill exactly these, since the buffer starts uninitialised.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QString& line : lines) {
        out = EncodeCp1252(QStringView(line), out);
        *out++ = '\r';
        *out++ = '\n';
    }
    return WriteFileWhole(fileName, bytes);
}

} // namespace cordavo
