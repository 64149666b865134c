/*
 * Reads boards and their number prefixes from a node database, builds commands from the prefixes,
 * and checks lines that hold destination commands. CheckLines picks the lines; CheckLine splits
 * each into zwList and lets only kind 3 of NumberKind through to CheckAdminKey. That may run one
 * of four content checks, which report in admin1bis15, or note the key in zuvList. zwList is
 * overwritten by each checked line.
 */
#include "core/views/NameKeyCheck.h"

#include "core/base/Translation.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

namespace cordavo {

namespace {

// The number in three characters of a part, 0 when they are none: read after the first colon of the part
// (from its start when it has none), from the character at offset.
int ValueOf(const QString& part, int offset) {
    const qsizetype colon = part.indexOf(u':');
    const QString rest = colon < 0 ? part : part.mid(colon + 1);
    bool ok = false;
    // Three characters are taken, then trimmed: with offset 0, "K:12" gives 12, but "K:1,2" gives
    // 0. A real 0 and an unreadable part look the same to the caller.
    const int value = rest.mid(offset, 3).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Stricter than toInt, which also takes a sign or surrounding blanks; empty text is no number.
bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QList<NameKeyBoard> NameKeyBoards(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    Query boards(db, QStringLiteral("SELECT KRMB, PREFIX FROM KRMB ORDER BY KRMB"));
    boards.Open();
    QList<NameKeyBoard> list;
    for (; !boards.Eof(); boards.Next())
        list << NameKeyBoard{int(boards.Fields(0).AsInteger()), boards.Fields(1).AsString().trimmed()};
    return list;
}

// A negative board selects every board. A prefix that fails its check goes to refused and the loop
// carries on, so one bad entry doesn't block the others.
RegBatch WriteRegBatch(const QList<NameKeyBoard>& boards, int board, int commandLanguage) {
    RegBatch batch;
    for (const NameKeyBoard& b : boards) {
        if (board >= 0 && b.number != board) continue;
        // The number block goes into the command: it must be one.
        QString fault =
            b.prefix.isEmpty() ? Translate("leer") : ValueKindFault(ValueKind::DialNumber, b.prefix);
        if (!fault.isEmpty()) {
            batch.refused << RefusedValueText({"KRMB", "PREFIX", QString::number(b.number)}, b.prefix, fault);
            continue;
        }
        const QString& p = b.prefix;
        // With prefix "49" a single board gets 4900&&4904&4908&&4923; the run over all boards
        // reaches 4906 in the first part.
        const QString range = board >= 0 ? p + "00&&" + p + "04&" + p + "08&&" + p + "23"
                                         : p + "00&&" + p + "06&" + p + "08&&" + p + "23";
        const QString line = BuildDestinationRegCommand(range, commandLanguage);
        if (!line.isEmpty()) batch.lines << line;
    }
    return batch;
}

// Sorts a line by the two characters before its second comma: 00 and 01 give 3, 02 to 04 give 1,
// 08 to 23 give 0, everything else 2, also a line without a second comma.
int NumberKind(const QString& line) {
    QString text = line;
    const qsizetype first = text.indexOf(u',');
    // With the first comma gone, the next search finds the second: "A,4901,B" becomes "A4901,B"
    // and digits is "01".
    if (first >= 0) text.remove(first, 1);
    const qsizetype next = text.indexOf(u',');
    const QString digits = next >= 2 ? text.mid(next - 2, 2) : QString();
    if (digits == QLatin1String("00") || digits == QLatin1String("01")) return 3;
    if (digits == QLatin1String("02") || digits == QLatin1String("03") || digits == QLatin1String("04"))
        return 1;
    if (AllDigits(digits) && digits.toInt() >= 8 && digits.toInt() <= 23) return 0;
    return 2;
}

// The order matters: CheckLine reads suffix, key, group and level by index 1, 2, 4 and 5.
QStringList TNameKeyCheck::DestinationParts(const QString& line) {
    QString prefix, suffix, key, digits, group, level;
    ParseDestinationCommand(line, prefix, suffix, key, digits, group, level);
    return {prefix + suffix, suffix, key, digits, group, level};
}

// The count includes lines that CheckLine leaves early because of their kind.
int TNameKeyCheck::CheckLines(const QStringList& lines) {
    int checked = 0;
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("EINR-ZIEL")) && !line.contains(QLatin1String("EINRICHTEN-ZIEL")) &&
            !line.contains(QLatin1String("ADD-ZIEL")))
            continue;
        CheckLine(line);
        ++checked;
    }
    return checked;
}

void TNameKeyCheck::CheckLine(const QString& line) {
    const int kind = NumberKind(line);
    zwList = DestinationParts(line);
    if (kind != 3) return;
    const int a = ValueOf(zwList[1], 0);
    const int b = ValueOf(zwList[2], 0);
    // The fifth item's value begins at its third character, or two after its colon.
    const int c = zwList[4].contains(u':') ? ValueOf(zwList[4], 1) : ValueOf(zwList[4], 2);
    const int d = ValueOf(zwList[5], 0);
    CheckAdminKey(a, b, c, d);
}

// Takes suffix, key, group and level in that order. The checks' bool results aren't used here;
// their findings stay in the list.
void TNameKeyCheck::CheckAdminKey(int a, int b, int c, int d) {
    if (a == 0 && c == 1 && d == 1) {
        switch (b) {
        case 1:
            CheckSync();
            break;
        case 2:
            CheckBoardNumber();
            break;
        case 3:
            CheckDectId();
            break;
        case 4:
            CheckAnnouncementDevice();
            break;
        default:
            break; // keys 5 to 15 pass
        }
        return;
    }
    // The key goes last because it alone can have several digits here: suffix 1, key 12, group 3,
    // level 2 is noted as "13212". Key 1 of group 3, level 1 is left out.
    if (a == 1 && ((c == 3 && d == 1 && b != 1) || (c == 3 && d == 2) || (c == 4 && (d == 1 || d == 2))))
        zuvList << QString::number(a) + QString::number(c) + QString::number(d) + QString::number(b);
}

// The content must have two characters, but only the first decides.
bool TNameKeyCheck::CheckSync() {
    const QString text = content();
    if (text.size() != 2) {
        admin1bis15 << QStringLiteral("Sync: Feld hat falsche Länge");
        return false;
    }
    switch (text[0].unicode()) {
    case u'0':
        admin1bis15 << QStringLiteral("Sync: Feld nicht gesetzt");
        return true;
    case u'1':
        admin1bis15 << QStringLiteral("Sync: Feld gesetzt");
        return true;
    case u'2':
        admin1bis15 << QStringLiteral("Sync: Sync positiv");
        return true;
    case u'4':
        admin1bis15 << QStringLiteral("Sync: Sync in progress");
        return true;
    case u'3':
        admin1bis15 << QStringLiteral("Sync: Sync negativ");
        return false;
    default:
        // Another digit, or none at all.
        admin1bis15 << QStringLiteral("Sync: Ungültiger Wert");
        return false;
    }
}

bool TNameKeyCheck::CheckBoardNumber() {
    const QString text = content();
    if (text.size() > 3) {
        admin1bis15 << QStringLiteral("BRQ NR: Nummer ist zu lang");
        return false;
    }
    // A content that is no number is reported as invalid; the check goes on.
    const bool number = AllDigits(text);
    // Up to version 2, multiples of 16 are refused: 17 passes, 16 and 112 fail, and 127 is the
    // highest valid number. Above that version the range comes from limits_.
    const int n = number ? text.toInt() : 0;
    bool valid = false;
    if (number && limits_.pexonVersion > 2)
        valid = n >= limits_.minBoardNumber && n <= limits_.maxBoardNumber;
    else if (number)
        valid = n != 0 && n % 16 != 0 && n <= 127;
    admin1bis15 << "BRQ NR: " + text + (valid ? QString() : QStringLiteral(" ist ungültig"));
    return valid;
}

bool TNameKeyCheck::CheckDectId() {
    const QString text = content();
    if (text.size() != 10) {
        admin1bis15 << "DECT ID: " + text + "Länge Namenstasten Inhalts nicht korrekt";
        return false;
    }
    // Eight hex digits beginning with 1.
    const qint64 n = AllDigits(text) ? text.toLongLong() : -1;
    // The text is read as decimal, so the range is 268435456 to 536870911 and ten characters need
    // a leading 0: "0268435456" passes, "0536870912" fails.
    const bool valid = n >= 0x10000000 && n <= 0x1FFFFFFF;
    admin1bis15 << "DECT ID: " + text + (valid ? QString() : QStringLiteral(" ungültig"));
    return valid;
}

bool TNameKeyCheck::CheckAnnouncementDevice() {
    const QString text = content();
    // Tested before the length, so a text beginning with # passes however long it is. Other texts
    // of up to 22 characters pass without an entry.
    if (text.startsWith(u'#')) {
        admin1bis15 << QStringLiteral("Ext Ansageger: Kein externes Ansagegerät vorhanden");
        return true;
    }
    if (text.size() > 22) {
        admin1bis15 << "Ext Ansageger: " + text + " ungültig";
        return false;
    }
    return true;
}

} // namespace cordavo
