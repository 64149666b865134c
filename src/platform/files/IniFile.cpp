/*
 * Holds an INI file in memory as sections of lines, in file order, and writes the whole of it
 * back. The constructor splits the text into entries and other lines and keeps each line's raw
 * text, so that comments, blank lines and untouched entries return as they came. Reads and writes
 * work on that list and ignore case in section and key names. Changes set dirty_, and UpdateFile,
 * called directly or by the destructor, saves them.
 */
#include "platform/files/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <algorithm>

namespace cordavo {

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    // Section 0 has no name and takes the lines before the first header; with it, sections_.back()
    // below is valid from the start. Lookups by name begin at index 1 and so never reach it.
    sections_.push_back(Section{});
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    // Files of older installations are Latin-1: umlauts in their values and comments stay umlauts, and the
    // file is written back the way it came.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A Latin-1 ä (0xE4) before a plain letter is invalid UTF-8, and one such error has the whole
    // file read again as Latin-1.
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
        latin1_ = true;
    }
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith('\r')) raw.chop(1);
        // "a=1\n" splits into "a=1" and an empty rest that is no line; kept, it would add a blank
        // line at each save.
        if (i == lines.size() - 1 && raw.isEmpty()) break;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            const int close = trimmed.indexOf(']');
            Section s;
            s.name = (close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1)).trimmed();
            sections_.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        const int eq = raw.indexOf('=');
        // "a=b=c" gives key a and value b=c. A line starting with = or ; stays plain text, found
        // by no lookup but still written back.
        if (eq > 0 && !trimmed.startsWith(';')) {
            line.isEntry = true;
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

IniFile::~IniFile() {
    if (dirty_) UpdateFile();
}

IniFile::Section* IniFile::findSection(const QString& name) {
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (sections_[i].name.compare(name, Qt::CaseInsensitive) == 0) return &sections_[i];
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

const IniFile::Line* IniFile::findEntry(const Section& s, const QString& key) {
    for (const Line& l : s.lines)
        if (l.isEntry && l.key.compare(key, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    if (!s) return def;
    const Line* l = findEntry(*s, key);
    return l ? l->value : def;
}

// Takes decimal, or hexadecimal after $ or 0x: "$1F" and "0x1f" both give 31. On text that is no
// number, or one beyond int, value is left as it was.
bool IniFile::ParseInteger(const QString& text, int& value) {
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("0x", Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok) value = v;
    return ok;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v = def;
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // A line break would end the entry and start another one (or a section) of the writer's choosing.
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    if (section.contains(lineBreak) || key.contains(lineBreak) || value.contains(lineBreak)) {
        qWarning("IniFile: refused a value with a line break for [%s] %s", qPrintable(section),
                 qPrintable(key));
        return;
    }
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Line& l : s->lines) {
        if (l.isEntry && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (l.value != value) {
                l.value = value;
                // An empty raw tells UpdateFile to build the line from key and value; the old text
                // would otherwise be written again.
                l.raw.clear();
                dirty_ = true;
            }
            return;
        }
    }
    Line l;
    l.isEntry = true;
    l.key = key;
    l.value = value;
    // Keep new keys before trailing blank lines of the section.
    auto pos = s->lines.end();
    // With a=1 and two blank lines, pos moves from 3 back to 1. The isEntry test matters: a
    // changed entry has an empty raw too and would pass for a blank line.
    while (pos != s->lines.begin() && !(pos - 1)->isEntry && (pos - 1)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, std::move(l));
    dirty_ = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (l.isEntry) keys << l.key;
    return keys;
}

QStringList IniFile::ReadSections() const {
    QStringList names;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        names << sections_[i].name;
    return names;
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s) return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isEntry && it->key.compare(key, Qt::CaseInsensitive) == 0) {
            s->lines.erase(it);
            dirty_ = true;
            return;
        }
    }
}

void IniFile::EraseSection(const QString& section) {
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        // Only the first section of that name goes; a second one of the same name is found by
        // lookups from then on.
        if (sections_[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
            dirty_ = true;
            return;
        }
    }
}

bool IniFile::UpdateFile() {
    QString out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0) out += '[' + s.name + "]\r\n";
        for (const Line& l : s.lines) {
            if (l.isEntry && l.raw.isEmpty())
                out += l.key + '=' + l.value + "\r\n";
            else
                out += l.raw + "\r\n";
        }
    }
    QSaveFile f(fileName_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Latin-1 cannot hold characters from 0x100 up: one euro sign (U+20AC) in a value turns the
    // whole file to UTF-8.
    const bool fitsLatin1 =
        std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c.unicode() < 0x100; });
    f.write(latin1_ && fitsLatin1 ? out.toLatin1() : out.toUtf8());
    if (!f.commit()) return false;
    // Reached only after the commit replaced the file: on a failure the old file stays and pending
    // changes stay marked, so the destructor tries again.
    dirty_ = false;
    return true;
}

} // namespace cordavo
