// Placeholders of the line-card trace settings, the base-station tracer and the base-station versions.
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/link/CommandValues.h"
#include "core/trace/TracePoints.h"
#include "platform/store/RecordSet.h"

#include <QStringList>
#include <algorithm>

namespace cordavo {

namespace {

// A trace table counts only while it is assigned and open; otherwise its fields are blank.
QString TableText(RecordSet* table, const QString& field) {
    // A table without records also gives an empty text, so callers handle a missing table, a
    // missing record and a blank field alike.
    if (!table || !table->IsOpen() || table->IsEmpty()) return QString();
    return table->FieldByName(field).AsString();
}

// Advances the running byte position of the data array by the bytes a placeholder wrote.
void Advance(const PlaceholderContext& c, int bytes) {
    // GetTR_POS prints this sum. A placeholder that writes into the array must therefore add its
    // full width once per call, on the blank path too.
    c.Res().TracePosition += bytes;
}

// A two-byte filter field; blank: "FF-FF" when the record names a location, else "00-00".
ValueFunction FilterField(RecordSet* TGenResourcen::*table, const char* field) {
    // The table is held as a pointer to member and looked up at each call, so it may be assigned
    // after this function object is made.
    return [table, name = QString::fromLatin1(field)](const PlaceholderContext& c) {
        Advance(c, 2);
        RecordSet* set = c.Res().*table;
        const QString v = TableText(set, name);
        if (!v.isEmpty()) return BlanksToDashes(v);
        return TableText(set, QStringLiteral("Location")).isEmpty() ? QStringLiteral("00-00")
                                                                    : QStringLiteral("FF-FF");
    };
}

QString StopFilterText(const PlaceholderContext& c, const QString& field) {
    return TableText(c.Res().TableStopFilter, field);
}

// The blank rule of FilterField for the stop filter's array fields, with a variable width. It does
// not advance the position; the calling placeholder has done so already.
QString ArrayEmpty(const PlaceholderContext& c, int bytes) {
    const bool located = !StopFilterText(c, QStringLiteral("Location")).isEmpty();
    return FillBytes(bytes, located ? QStringLiteral("FF") : QStringLiteral("00"));
}

QString StatusText(const PlaceholderContext& c, const QString& field) {
    return TableText(c.Res().TableTraceStatus, field);
}

// Decides how blank fields of a status request are filled: "FF" when a component is set, "00" when
// there is none.
bool ComponentSet(const PlaceholderContext& c) {
    return !StatusText(c, QStringLiteral("Component")).isEmpty();
}

// Rows count from 1; a number outside the stored rows gives an empty text instead of reading past
// the list.
QString TracerRow(const PlaceholderContext& c, int n) {
    const auto& rows = c.Res().TracerRows;
    return n >= 1 && n <= int(rows.size()) ? rows[n - 1] : QString();
}

} // namespace

// --- Families ---

ValueFunction GlobalTraceByte(const char* field, const char* blank) {
    // The blank value passes through Hex like a field value, so it has to be given in the form a
    // field would hold and not as a finished byte. The position of the data array is not advanced.
    return
        [name = QString::fromLatin1(field), blank = QString::fromLatin1(blank)](const PlaceholderContext& c) {
            const QString v = TableText(c.Res().TableTraceGlobal, name);
            return c.Hex(v.isEmpty() ? blank : v, 1);
        };
}

ValueFunction TraceFilterField(const char* field) {
    return FilterField(&TGenResourcen::TableTraceFilter, field);
}

ValueFunction StopFilterField(const char* field) {
    return FilterField(&TGenResourcen::TableStopFilter, field);
}

ValueFunction FilterLocation(RecordSet* TGenResourcen::*table) {
    return [table](const PlaceholderContext& c) {
        Advance(c, 2);
        // The table holds the location as a name, so it is turned into its number first. A name of
        // blanks only counts as no location.
        const QString name = TableText(c.Res().*table, QStringLiteral("Location")).trimmed();
        return name.isEmpty() ? QStringLiteral("00-00") : c.Hex(TracePointNumber(name), 2);
    };
}

// The field supplies only the last digit of the two bytes: a type of "3" gives "00-03". It must be
// a single digit, since a longer one would break the byte form.
ValueFunction ArrayType(int n) {
    return [field = QStringLiteral("PosValAry_%1_Type").arg(n)](const PlaceholderContext& c) {
        Advance(c, 2);
        const QString v = StopFilterText(c, field);
        return v.isEmpty() ? ArrayEmpty(c, 2) : QStringLiteral("00-0") + v;
    };
}

ValueFunction ArrayOffset(int n) {
    return [field = QStringLiteral("PosValAry_%1_Offset").arg(n)](const PlaceholderContext& c) {
        Advance(c, 2);
        const QString v = StopFilterText(c, field);
        return v.isEmpty() ? ArrayEmpty(c, 2) : BlanksToDashes(v);
    };
}

// A value takes four bytes, where type and offset take two each. One complete array entry thus
// moves the position on by 8.
ValueFunction ArrayValue(int n) {
    return [field = QStringLiteral("PosValAry_%1_Value").arg(n)](const PlaceholderContext& c) {
        Advance(c, 4);
        const QString v = StopFilterText(c, field);
        return v.isEmpty() ? ArrayEmpty(c, 4) : BlanksToDashes(v);
    };
}

// The "#" marks a row shorter than 22 characters and is added once, not as padding: 10 characters
// give 11, an empty row gives "#" alone, and a full row of 22 has no mark.
ValueFunction TracerRowValue(int n) {
    return [n](const PlaceholderContext& c) {
        QString row = TracerRow(c, n);
        // Null characters go before the cut, so they do not use up any of the 22 places.
        row.remove(QChar(0));
        row = row.left(22);
        if (row.size() < 22) row += u'#';
        return row;
    };
}

// Both bounds are inclusive and must lie in 0..80. Group 81 would start at character 243, past the
// end of the data, and its empty text would be refused as no byte value.
ValueFunction TracerGroups(int first, int last) {
    // 81 decimal bytes of three characters each (group 0 unused).
    return [first, last](const PlaceholderContext& c) {
        QString data;
        for (int row = 1; row <= 12; ++row)
            data += TracerRow(c, row);
        data.remove(QChar(0));
        // Brings the joined rows to exactly 243 characters, so groups with no data at all read
        // "000" and become 0, while surplus text is cut off.
        data = data.leftJustified(243, u'0', true);
        QStringList bytes;
        for (int group = first; group <= last; ++group) {
            // Group 5, for example, is characters 15 to 17. Blanks around the number are accepted,
            // so " 17" and "017" both give 17.
            const QString text = data.mid(group * 3, 3);
            bool ok = false;
            const int v = text.trimmed().toInt(&ok);
            // A value that is no byte would shift every following byte of the array.
            if (!ok || v < 0 || v > 255)
                throw PlaceholderValueError(Translate("BS-Trace-Daten, Gruppe") + QLatin1Char(' ') +
                                            QString::number(group) + QStringLiteral(": \"") + text +
                                            QStringLiteral("\" ") +
                                            Translate("ist kein Bytewert (0 bis 255)."));
            bytes << c.Hex(QString::number(v), 1);
        }
        return bytes.join(u'-');
    };
}

// Fills the whole width with "FF" when the version is blank; otherwise the text is written as
// character codes, with "FF" passed as the filler. The position of the data array is left alone.
ValueFunction VersionBytes(const char* field, int bytes) {
    return [name = QString::fromLatin1(field), bytes](const PlaceholderContext& c) {
        const QString v = TableText(c.Res().StatTable(), name);
        return v.isEmpty() ? FillBytes(bytes, QStringLiteral("FF"))
                           : c.CharCodeBytes(v, bytes, QStringLiteral("FF"));
    };
}

// --- Global trace settings ---

QString GetTR_DEST_NUMBER(const PlaceholderContext& c) {
    const QString number = TableText(c.Res().TableTraceGlobal, QStringLiteral("Bch_Dest_Number"));
    // The width given to Dec is the number's own length, so it varies with the number; the fill up
    // to 20 bytes is a separate step after it.
    return number.isEmpty() ? FillBytes(20, QStringLiteral("FF"))
                            : AppendFillBytes(c.Dec(number, int(number.size())), 20, QStringLiteral("FF"));
}

QString GetTR_FOLLOW_UP_COUNT(const PlaceholderContext& c) {
    const QString v = TableText(c.Res().TableTraceGlobal, QStringLiteral("StopTrigger_FollowUpCount"));
    return v.isEmpty() ? QStringLiteral("00-00") : BlanksToDashes(v);
}

QString GetTR_POS(const PlaceholderContext& c) {
    // Reads the position without changing it, so the result depends on which placeholders were
    // evaluated before. Starting from 0, a location, an array type and an array value give 2 + 2 +
    // 4 = 8.
    return QString::number(c.Res().TracePosition);
}

// --- Status requests ---

QString GetTR_PERIOD(const PlaceholderContext& c) {
    Advance(c, 2);
    const QString v = StatusText(c, QStringLiteral("Period"));
    // A period of blank is "FF-FF" only in a request that has a component; without one, both bytes
    // are zero.
    return !v.isEmpty() ? c.Hex(v, 2) : ComponentSet(c) ? QStringLiteral("FF-FF") : QStringLiteral("00-00");
}

QString GetTR_COMPONENT(const PlaceholderContext& c) {
    Advance(c, 1);
    const QString v = StatusText(c, QStringLiteral("Component"));
    // The component's own blank is "00" in every case, since it is the field the other blanks
    // depend on.
    return v.isEmpty() ? QStringLiteral("00") : c.Hex(v, 1);
}

QString GetTR_TYPE(const PlaceholderContext& c) {
    Advance(c, 1);
    const QString type = StatusText(c, QStringLiteral("Type"));
    if (type.isEmpty()) return ComponentSet(c) ? QStringLiteral("FF") : QStringLiteral("00");
    // A type may be stored as a name from the code list or as a number. A text that matches no
    // name is handed to Hex as it stands.
    for (const TNameValueMapping& entry : c.Res().StatusTypeCodes)
        if (!entry.Name.isEmpty() && entry.Name == type) return c.Hex(QString::number(entry.Value), 1);
    return c.Hex(type, 1);
}

QString GetTR_ADD_DIGITS(const PlaceholderContext& c) {
    // The field counts as eight bytes whatever the type, so each branch below has to come out at
    // that width.
    Advance(c, 8);
    const QString digits = StatusText(c, QStringLiteral("Additional_Digits"));
    if (digits.isEmpty()) return FillBytes(8, ComponentSet(c) ? QStringLiteral("FF") : QStringLiteral("00"));
    const QString type = StatusText(c, QStringLiteral("Type"));
    const QString trimmed = digits.trimmed();
    // Digits with blanks inside are already split into bytes and only need dashes; an unbroken run
    // has to be divided first.
    const QString asBytes = trimmed.contains(u' ') ? BlanksToDashes(digits) : DashHexBytes(trimmed);
    // These two types carry a single value: one byte from Hex and seven zero bytes make up the
    // eight.
    if (type == QLatin1String("STB_STATUS_TYP_BS_DATA") || type == QLatin1String("STB_STATUS_TYP_MEMORY"))
        return c.Hex(digits, 1) + QStringLiteral("-00-00-00-00-00-00-00");
    // The two zero bytes complete the eight, so a read block has to supply six bytes itself.
    if (type == QLatin1String("STB_STATUS_TYP_READ_BLOCK")) return asBytes + QStringLiteral("-00-00");
    return asBytes;
}

// --- Base-station tracer ---

QString GetTR_BS_RUFNUM(const PlaceholderContext& c) {
    // Digit by digit, two a byte, filled up with "F": a number of twenty digits is no integer to convert.
    const QString number = c.Res().TracerNumber.trimmed();
    // An empty number passes this test and comes out as twenty "F", ten filled bytes. The letters
    // A to F are accepted in either case.
    const bool digits = std::all_of(number.cbegin(), number.cend(), [](QChar d) {
        return (d >= u'0' && d <= u'9') || (d.toUpper() >= u'A' && d.toUpper() <= u'F');
    });
    // A number that is too long is refused rather than cut, because leftJustified without
    // truncation would let it exceed the ten bytes.
    if (!digits || number.size() > 20)
        throw PlaceholderValueError(
            RefusedValueText(c.Source(), number, Translate("ist keine gültige Zahl.")));
    return DashHexBytes(number.leftJustified(20, u'F').toUpper());
}

// --- Base-station versions ---

QString GetHW_VERSION(const PlaceholderContext& c) {
    const QString v = TableText(c.Res().StatTable(), QStringLiteral("FP_HW_Vers"));
    if (v.isEmpty()) return QStringLiteral("FF-FF");
    // A short version is filled with "F" as unset digits.
    const QString digits = v.leftJustified(4, u'F', true);
    // The fill and the cut leave exactly four characters: "12" gives "12-FF", "1" gives "1F-FF"
    // and "12345" gives "12-34".
    return digits.left(2) + QLatin1Char('-') + digits.mid(2, 2);
}

} // namespace cordavo
