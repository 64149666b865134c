/*
 * Builds AMO command lines as text and takes destination lines apart again. Text values are
 * checked before they are joined in; one that would change the command is reported to the user and
 * no command results, which the builders show by an empty string, except BuildRegenCommand, which
 * leaves its output argument alone. Destination lines go back through SplitCommaText and
 * ParseDestinationCommand, and ListFieldsToCommaText uses that parser to collect prefixes. The
 * file name helpers stand apart from the commands.
 */
#include "core/link/LiteralCommands.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/link/CardData.h"

#include <QFileInfo>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace cordavo {

namespace {

using NamedValue = std::pair<const char*, QString>;

// Characters that end a parameter, a command or a quoted text; a table value holding one of them would send a
// different command than the one asked for.
bool ChangesCommand(const QString& value, bool blanksToo) {
    for (QChar c : value) {
        // The control range covers line breaks and tabs. A plain blank passes unless blanksToo is
        // set, so "A B" may go into a write command but not into a destination line.
        if (c == u',' || c == u';' || c == u':' || c == u'=' || c == u'"' || c.unicode() < 0x20) return true;
        if (blanksToo && c == u' ') return true;
    }
    return false;
}

void ReportRefused(const char* name, const QString& value) {
    ShowMsg(Translate("Der Wert würde den AMO-Befehl verändern und wird nicht gesendet") + ":\r\n" +
                QString::fromLatin1(name) + " = " + value,
            MessageKind::Error, BtnOk, false);
}

// True when every value may go into a command; reports the first that may not.
bool ValuesSafe(std::initializer_list<NamedValue> values, bool blanksToo = false) {
    for (const auto& [name, value] : values) {
        if (ChangesCommand(value, blanksToo)) {
            ReportRefused(name, value);
            return false;
        }
    }
    return true;
}

// Translates just the exact words YES and NO; anything else, such as a value already given as
// "JA", passes through unchanged.
QString GermanTransfer(const QString& transfer) {
    if (transfer == QLatin1String("YES")) return QStringLiteral("JA");
    if (transfer == QLatin1String("NO")) return QStringLiteral("NEIN");
    return transfer;
}

// The card-data bytes of a write command; false when the value cannot be formatted or is refused.
bool CardData(const QString& data, int byteCount, int hexMode, QString& bytes) {
    // -1 means the data is already in its final form: FormatCardValue is skipped and hexMode has
    // no effect.
    if (byteCount == -1) {
        bytes = data;
    } else {
        try {
            bytes = FormatCardValue(data, byteCount, hexMode);
        } catch (const ConversionError&) {
            ReportRefused("KMDARY", data);
            return false;
        }
    }
    // Checked after formatting, since these are the characters that get sent; on the -1 path it is
    // the sole check on the data. The message shows the value as the caller gave it.
    if (ChangesCommand(bytes, false)) {
        ReportRefused("KMDARY", data);
        return false;
    }
    return true;
}

// One write command "AEND-BRQB:CTYP=<type>,TYP=DATEN,TRANSFER=..<address>..,POS=..,FORMAT=HEX,KMDARY=..;".
// address holds the LTU/slot/port pairs (German and English key words) already joined.
QString WriteCommand(int language, const char* container, const QString& transfer,
                     const QList<std::pair<QString, QString>>& address, const QString& position,
                     const QString& data, int byteCount, int hexMode) {
    // An unknown language gives an empty command without a message, unlike a refused value.
    if (language != 0 && language != 1) return QString();
    if (!ValuesSafe({{"TRANSFER", transfer}, {"POS", position}})) return QString();
    // The toLatin1() temporary lives until the whole condition is evaluated, so the pointer is
    // still valid while ValuesSafe reports. Keeping the pointer in a variable beforehand would
    // leave it dangling.
    for (const auto& [key, value] : address)
        if (!ValuesSafe({{key.toLatin1().constData(), value}})) return QString();
    QString bytes;
    if (!CardData(data, byteCount, hexMode, bytes)) return QString();
    // Both languages keep the same parameter order and differ in key words. German CDAC with
    // transfer YES, LTU 1, slot 7, position 0 and ready data 41 gives
    // "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=1,EBT=7,POS=0,FORMAT=HEX,KMDARY=41;".
    const bool german = language == 0;
    QString command = german ? QStringLiteral("AEND-BRQB:CTYP=") : QStringLiteral("CHA-BRQB:CTYPE=");
    command += QLatin1String(container);
    command += german ? QStringLiteral(",TYP=DATEN,TRANSFER=") + GermanTransfer(transfer)
                      : QStringLiteral(",TYPE=DATA,TRANSFER=") + transfer;
    for (const auto& [key, value] : address)
        command += u',' + key + u'=' + value;
    command += QStringLiteral(",POS=") + position + QStringLiteral(",FORMAT=HEX,");
    command += german ? QStringLiteral("KMDARY=") : QStringLiteral("CMDARY=");
    return command + bytes + u';';
}

QString SlotWord(int language) {
    return language == 0 ? QStringLiteral("EBT") : QStringLiteral("SLOT");
}

QString LengthWord(int language) {
    return language == 0 ? QStringLiteral("LAENGE") : QStringLiteral("LENGTH");
}

QString ContainerHead(int language, const char* container) {
    return (language == 0 ? QStringLiteral("EXEC-BRQB:CTYP=") : QStringLiteral("EXEC-BRQB:CTYPE=")) +
           QLatin1String(container);
}

} // namespace

// The items of a comma text: "," and blanks outside double quotes separate; a quoted item keeps both and
// loses its quotes ("" inside stands for one quote).
QStringList SplitCommaText(const QString& text) {
    // Example: the text a "b, c",,d gives four items: a, then b, c as one item, then an empty one,
    // then d.
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        // Control characters count as blanks here, so a line break at the end of a line adds no
        // item.
        while (p < n && text[p].unicode() <= 0x20)
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            // A quote that is never closed takes the rest of the text as its item.
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // A quote inside an unquoted item is an ordinary character; it opens a quoted item
            // only in first place.
            while (p < n && text[p].unicode() > 0x20 && text[p] != u',')
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        // At most one comma is used up per item, so a second one directly behind it yields an
        // empty item. A comma as the very last character also stands for one: "a," gives "a" and
        // an empty item.
        if (p < n && text[p] == u',') {
            if (p + 1 == n) items << QString();
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString BuildCdacWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& position, const QString& data, int byteCount, int hexMode) {
    return WriteCommand(language, "CDAC", transfer, {{"LTU", ltu}, {SlotWord(language), slot}}, position,
                        data, byteCount, hexMode);
}

QString BuildCdscWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& position, const QString& data, int byteCount, int hexMode) {
    return WriteCommand(language, "CDSC", transfer, {{"LTU", ltu}, {SlotWord(language), slot}}, position,
                        data, byteCount, hexMode);
}

// The port follows the slot in the address; the rest is as for CDAC and CDSC.
QString BuildPpscWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& port, const QString& position, const QString& data,
                              int byteCount, int hexMode) {
    return WriteCommand(language, "PPSC", transfer,
                        {{"LTU", ltu}, {SlotWord(language), slot}, {"PORT", port}}, position, data, byteCount,
                        hexMode);
}

QString BuildGacWriteCommand(int language, const QString& transfer, const QString& position,
                             const QString& data, int byteCount, int hexMode) {
    // With no address pairs the position follows the transfer directly:
    // "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=YES,POS=0,FORMAT=HEX,CMDARY=41;".
    return WriteCommand(language, "GAC", transfer, {}, position, data, byteCount, hexMode);
}

QString BuildCdacReadCommand(int language, const QString& ltu, const QString& slot, const QString& position,
                             const QString& length) {
    if (language != 0 && language != 1) return QString();
    // The names given here serve the refusal message alone and stay German in both languages; the
    // command takes its words from SlotWord and LengthWord. English with LTU 1, slot 7, position
    // 0, length 8 gives "EXEC-BRQB:CTYPE=CDAC,LTU=1,SLOT=7,POS=0,LENGTH=8;".
    if (!ValuesSafe({{"LTU", ltu}, {"EBT", slot}, {"POS", position}, {"LAENGE", length}})) return QString();
    return ContainerHead(language, "CDAC") + ",LTU=" + ltu + u',' + SlotWord(language) + u'=' + slot +
           ",POS=" + position + u',' + LengthWord(language) + u'=' + length + u';';
}

QString BuildGacReadCommand(int language, const QString& position, const QString& length) {
    if (language != 0 && language != 1) return QString();
    if (!ValuesSafe({{"POS", position}, {"LAENGE", length}})) return QString();
    return ContainerHead(language, "GAC") + ",POS=" + position + u',' + LengthWord(language) + u'=' + length +
           u';';
}

// Takes neither position nor length; the port closes the address.
QString BuildPpacReadCommand(int language, const QString& ltu, const QString& slot, const QString& port) {
    if (language != 0 && language != 1) return QString();
    if (!ValuesSafe({{"LTU", ltu}, {"EBT", slot}, {"PORT", port}})) return QString();
    return ContainerHead(language, "PPAC") + ",LTU=" + ltu + u',' + SlotWord(language) + u'=' + slot +
           ",PORT=" + port + u';';
}

// Writes result only when a command was formed. An unknown language, another container or a
// refused value leaves the caller's old text in place, so clear it beforehand to tell the cases
// apart.
void BuildRegenCommand(int language, const QString& container, const QString& ltu, const QString& slot,
                       int position, int length, QString& result) {
    if (language != 0 && language != 1) return;
    const QString pos = QString::number(position);
    const QString len = QString::number(length);
    if (container == QLatin1String("CDAC")) {
        // Only these two can carry foreign characters: the container was matched exactly and the
        // numbers are formatted here. German is positional, "REGEN-BRQB:CDAC,DATEN,1,7,0,8;",
        // while English names each parameter.
        if (!ValuesSafe({{"LTU", ltu}, {"EBT", slot}})) return;
        if (language == 0)
            result =
                "REGEN-BRQB:" + container + ",DATEN," + ltu + u',' + slot + u',' + pos + u',' + len + u';';
        else
            result = "REGEN-BRQB:CTYPE=" + container + ",TYPE=DATA,LTU=" + ltu + ",SLOT=" + slot +
                     ",POS=" + pos + ",LENGTH=" + len + u';';
    } else if (container == QLatin1String("GAC")) {
        // The English form keeps the positional parameters.
        result = "REGEN-BRQB:" + container + (language == 0 ? ",DATEN," : ",DATA,") + pos + u',' + len + u';';
    }
}

QString BuildDestinationCommand(const QString& prefix, const QString& suffix, const QString& key,
                                int language, int pexonVersion, bool shortForm, const QString& level,
                                const QString& groupDigits, const QString& digits) {
    // Blanks too: the line is read back as a comma text, where a blank separates items.
    if (!ValuesSafe({{"PREFIX", prefix},
                     {"SUFFIX", suffix},
                     {"KEY", key},
                     {"DIGITS", digits},
                     {"BG", groupDigits},
                     {"LEVEL", level}},
                    true))
        return QString();
    // Here every language other than 1 means German; none is refused as in the write and read
    // builders.
    const bool english = language == 1;
    const QString action = english ? QStringLiteral("ADD") : QStringLiteral("EINR");
    const QString nameWord = english ? QStringLiteral("NAME") : QStringLiteral("NA");
    // From version 4 on the digits are quoted. The parser reads both forms, since SplitCommaText
    // drops the quotes.
    const QString quote = pexonVersion >= 4 ? QStringLiteral("\"") : QString();
    const QString head = action + "-ZIEL:" + nameWord + u',' + prefix + suffix + u',' + key + u',' + quote +
                         digits + quote + u',';
    // The short form leaves out groupDigits and level, although both had to pass the check. The
    // long form reads, for example, EINR-ZIEL:NA,12301,4711,"98",BG15,8; with prefix 123 and
    // suffix 01.
    if (shortForm) return head + (english ? QStringLiteral("BD") : QStringLiteral("GG")) + u';';
    return head + (english ? QStringLiteral("AD") : QStringLiteral("BG")) + groupDigits + u',' + level + u';';
}

QString BuildDestinationRegCommand(const QString& key, int language) {
    if (!ValuesSafe({{"KEY", key}}, true)) return QString();
    return "REG-ZIEL:" + (language == 1 ? QStringLiteral("NAME") : QStringLiteral("NA")) + u',' + key + u';';
}

void ParseDestinationCommand(const QString& line, QString& prefix, QString& suffix, QString& key,
                             QString& digits, QString& groupDigits, QString& level) {
    // Cleared first so that a short line leaves the missing fields empty; ListFieldsToCommaText
    // reuses the same variables for line after line.
    prefix.clear();
    suffix.clear();
    key.clear();
    digits.clear();
    groupDigits.clear();
    level.clear();
    const QStringList items = SplitCommaText(line);
    if (items.size() > 1) {
        const QString& number = items[1];
        // The last two characters are the suffix: "12301" splits into "123" and "01", so a pair
        // survives building and parsing only with a two-character suffix. qMax matters for a
        // one-character number, because left() with a negative count returns the whole string.
        prefix = number.left(qMax<qsizetype>(0, number.size() - 2));
        suffix = number.right(2);
    }
    if (items.size() > 2) key = items[2];
    // SplitCommaText already removed the enclosing quotes; this takes off a second pair that
    // doubled quotes leave behind.
    if (items.size() > 3) digits = StripQuotes(items[3]);
    if (items.size() > 4)
        for (QChar c : items[4])
            if (c >= u'0' && c <= u'9') groupDigits += c;
    // The splitter treats the closing semicolon as part of the last item.
    if (items.size() > 5) level = QString(items[5]).remove(u';');
}

QString StripQuotes(const QString& text) {
    // Tests the opening quote and takes the last character to be its partner. A lone quote is too
    // short and comes back unchanged.
    if (text.size() > 1 && text.startsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}

// Positions count from 1 and both ends are included: 2 to 4 of "ABCDE" gives "BCD". A start below
// 1 is raised to 1, and an end past the text is cut off there.
QString CopyCharRange(int first, int last, const QString& text) {
    if (last < first || text.isEmpty()) return QString();
    const int from = qMax(first, 1);
    if (from > text.size()) return QString();
    return text.mid(from - 1, last - from + 1);
}

void SplitFileName(const QString& path, QString& directory, QString& name, QString& extension) {
    // Without a slash this is -1, which makes the directory empty and the rest the whole path.
    // Otherwise the directory keeps its slash, so the parts can be joined again directly.
    const qsizetype slash = path.lastIndexOf(u'/');
    directory = path.left(slash + 1);
    const QString rest = path.mid(slash + 1);
    // The last dot counts: "a.b.txt" gives "a.b" and "txt". Without a dot the name is empty and
    // the whole rest becomes the extension.
    const qsizetype dot = rest.lastIndexOf(u'.');
    name = dot < 0 ? QString() : rest.left(dot);
    extension = rest.mid(dot + 1);
}

// Changes the caller's string as well as returning it. It only looks for a free name and creates
// no file, so the name is free just at the moment of the test.
QString MakeUniqueFileName(QString& fileName) {
    QString directory, name, extension;
    {
        // Only the part behind the last slash is cleaned; the directory stays as given.
        const qsizetype slash = fileName.lastIndexOf(u'/');
        QString own = fileName.mid(slash + 1);
        for (QChar& c : own)
            if (QStringLiteral(":?|<>*\"").contains(c)) c = u' ';
        fileName = fileName.left(slash + 1) + own;
    }
    while (QFileInfo::exists(fileName)) {
        SplitFileName(fileName, directory, name, extension);
        // Counts up from the first "_0" in the name: report.txt becomes report_00.txt, then
        // report_01.txt, and report_09.txt is followed by report_010.txt. Text behind the mark
        // that is no number counts as 0 and is replaced, so log_05b.txt turns into log_01.txt.
        const qsizetype mark = name.indexOf(QLatin1String("_0"));
        if (mark >= 0) {
            bool ok = false;
            qint64 number = name.mid(mark + 2).toLongLong(&ok);
            if (!ok) number = 0;
            name = name.left(mark) + "_0" + QString::number(number + 1);
        } else {
            name += QStringLiteral("_00");
        }
        fileName = directory + name + u'.' + extension;
    }
    return fileName;
}

QString ListFieldsToCommaText(const QStringList& list) {
    QStringList prefixes;
    QString prefix, suffix, key, digits, group, level;
    for (const QString& line : list) {
        // One entry per line, even when a line has no number, so the entries keep the order and
        // count of the list.
        ParseDestinationCommand(line, prefix, suffix, key, digits, group, level);
        prefixes << prefix;
    }
    // A single empty prefix would otherwise look like an empty list; the quoted pair reads back as
    // one empty item.
    if (prefixes.size() == 1 && prefixes.first().isEmpty()) return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        QString item = prefixes[i];
        bool quote = false;
        // These are the characters SplitCommaText acts on; quoting the item and doubling its inner
        // quotes lets it read back unchanged.
        for (QChar c : item)
            if (c.unicode() <= 0x20 || c == u',' || c == u'"') quote = true;
        if (quote) item = u'"' + item.replace(u'"', QLatin1String("\"\"")) + u'"';
        if (i > 0) text += u',';
        text += item;
    }
    return text;
}

} // namespace cordavo
