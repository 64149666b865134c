// Placeholders of the line-card trace settings, the base-station tracer and the base-station versions.
#include "core/app/Tools.h"
#include "core/app/Translation.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/trace/TracePoints.h"
#include "platform/store/RecordSet.h"

#include <QStringList>

namespace cordavo {

namespace {

// A trace table counts only while it is assigned and open; otherwise its fields are blank.
QString TableText(RecordSet* table, const QString& field) {
    if (!table || !table->IsOpen() || table->IsEmpty()) return QString();
    return table->FieldByName(field).AsString();
}

// Advances the running byte position of the data array by the bytes a placeholder wrote.
void Advance(int bytes) {
    CurrentRes().TracePosition += bytes;
}

// A byte of the global trace record, with the value taken when the field is blank.
QString GlobalTraceByte(const QString& field, const QString& blank) {
    const QString v = TableText(CurrentRes().TableTraceGlobal, field);
    return Hex(v.isEmpty() ? blank : v, 1);
}

// A two-byte filter field; blank: "FF-FF" when the record names a location, else "00-00".
QString FilterField(RecordSet* table, const QString& field) {
    const QString v = TableText(table, field);
    if (!v.isEmpty()) return BlanksToDashes(v);
    return TableText(table, QStringLiteral("Location")).isEmpty() ? QStringLiteral("00-00")
                                                                  : QStringLiteral("FF-FF");
}

QString TraceFilterField(const QString& field) {
    Advance(2);
    return FilterField(CurrentRes().TableTraceFilter, field);
}

QString StopFilterField(const QString& field) {
    Advance(2);
    return FilterField(CurrentRes().TableStopFilter, field);
}

QString LocationValue(RecordSet* table) {
    Advance(2);
    const QString name = TableText(table, QStringLiteral("Location")).trimmed();
    return name.isEmpty() ? QStringLiteral("00-00") : Hex(TracePointNumber(name), 2);
}

QString ArrayEmpty(int bytes) {
    const bool located = !TableText(CurrentRes().TableStopFilter, QStringLiteral("Location")).isEmpty();
    return FillBytes(bytes, located ? QStringLiteral("FF") : QStringLiteral("00"));
}

QString ArrayType(int n) {
    Advance(2);
    const QString v = TableText(CurrentRes().TableStopFilter, QStringLiteral("PosValAry_%1_Type").arg(n));
    return v.isEmpty() ? ArrayEmpty(2) : QStringLiteral("00-0") + v;
}

QString ArrayOffset(int n) {
    Advance(2);
    const QString v = TableText(CurrentRes().TableStopFilter, QStringLiteral("PosValAry_%1_Offset").arg(n));
    return v.isEmpty() ? ArrayEmpty(2) : BlanksToDashes(v);
}

QString ArrayValue(int n) {
    Advance(4);
    const QString v = TableText(CurrentRes().TableStopFilter, QStringLiteral("PosValAry_%1_Value").arg(n));
    return v.isEmpty() ? ArrayEmpty(4) : BlanksToDashes(v);
}

bool ComponentSet() {
    return !TableText(CurrentRes().TableTraceStatus, QStringLiteral("Component")).isEmpty();
}

QString StatusText(const QString& field) {
    return TableText(CurrentRes().TableTraceStatus, field);
}

// Version text of the base station's statistics row as character codes, filled with "FF".
QString VersionBytes(const QString& field, int bytes) {
    const QString v = TableText(CurrentRes().TableStat, field);
    return v.isEmpty() ? FillBytes(bytes, QStringLiteral("FF"))
                       : CharCodeBytes(v, bytes, QStringLiteral("FF"));
}

QString TracerRow(int n) {
    const auto& rows = CurrentRes().TracerRows;
    return n >= 1 && n <= int(rows.size()) ? rows[n - 1] : QString();
}

// Groups first..last of the tracer data: 81 decimal bytes of three characters each (group 0 unused).
QString TracerGroups(int first, int last) {
    QString data;
    for (int row = 1; row <= 12; ++row)
        data += TracerRow(row);
    data.remove(QChar(0));
    data = data.leftJustified(243, u'0', true);
    QStringList bytes;
    for (int group = first; group <= last; ++group) {
        const QString text = data.mid(group * 3, 3);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        // A value that is no byte would shift every following byte of the array.
        if (!ok || v < 0 || v > 255)
            throw PlaceholderValueError(Translate("BS-Trace-Daten, Gruppe") + QLatin1Char(' ') +
                                        QString::number(group) + QStringLiteral(": \"") + text +
                                        QStringLiteral("\" ") + Translate("ist kein Bytewert (0 bis 255)."));
        bytes << Hex(QString::number(v), 1);
    }
    return bytes.join(u'-');
}

void TracerRowValue(QString& value) {
    QString row = TracerRow(RowField().toInt());
    row.remove(QChar(0));
    row = row.left(22);
    if (row.size() < 22) row += u'#';
    value = row;
}

} // namespace

// --- Global trace settings ---

void GetTR_TRIGGERTRACE(QString& value) {
    value = GlobalTraceByte(QStringLiteral("TriggerTrace"), QStringLiteral("0"));
}

void GetTR_COMMAND(QString& value) {
    value = GlobalTraceByte(QStringLiteral("Command"), QStringLiteral("FF"));
}

void GetTR_DEST_NUMBER(QString& value) {
    const QString number = TableText(CurrentRes().TableTraceGlobal, QStringLiteral("Bch_Dest_Number"));
    value = number.isEmpty() ? FillBytes(20, QStringLiteral("FF"))
                             : AppendFillBytes(Dec(number, int(number.size())), 20, QStringLiteral("FF"));
}

void GetTR_LEVEL(QString& value) {
    value = GlobalTraceByte(QStringLiteral("TraceLevel"), QStringLiteral("2"));
}

void GetTR_CRASH_DEST(QString& value) {
    value = GlobalTraceByte(QStringLiteral("CrashTrace_Dest"), QStringLiteral("1"));
}

void GetTR_ONLINE_INTERFACE(QString& value) {
    value = GlobalTraceByte(QStringLiteral("OnlineTraceInterface"), QStringLiteral("0"));
}

void GetTR_CONTROL(QString& value) {
    value = GlobalTraceByte(QStringLiteral("TraceControl"), QStringLiteral("0"));
}

void GetTR_FOLLOW_UP_COUNT(QString& value) {
    const QString v = TableText(CurrentRes().TableTraceGlobal, QStringLiteral("StopTrigger_FollowUpCount"));
    value = v.isEmpty() ? QStringLiteral("00-00") : BlanksToDashes(v);
}

void GetTR_POS(QString& value) {
    value = QString::number(CurrentRes().TracePosition);
}

// --- Trace filter ---

void GetTR_TF_FEATURE_ID(QString& value) {
    value = TraceFilterField(QStringLiteral("FeatureID"));
}

void GetTR_TF_EVENT(QString& value) {
    value = TraceFilterField(QStringLiteral("Event"));
}

void GetTR_TF_DEST_UNIT(QString& value) {
    value = TraceFilterField(QStringLiteral("DstUnit"));
}

void GetTR_TF_SRC_UNIT(QString& value) {
    value = TraceFilterField(QStringLiteral("SrcUnit"));
}

void GetTR_TF_ID_TYPE(QString& value) {
    value = TraceFilterField(QStringLiteral("TraceID_Type"));
}

void GetTR_TF_ID_NUMBER(QString& value) {
    value = TraceFilterField(QStringLiteral("TraceID_Number"));
}

void GetTR_TF_LOCATION(QString& value) {
    value = LocationValue(CurrentRes().TableTraceFilter);
}

// --- Stop filter ---

void GetTR_SF_FEATURE_ID(QString& value) {
    value = StopFilterField(QStringLiteral("FeatureID"));
}

void GetTR_SF_EVENT(QString& value) {
    value = StopFilterField(QStringLiteral("Event"));
}

void GetTR_SF_DEST_UNIT(QString& value) {
    value = StopFilterField(QStringLiteral("DstUnit"));
}

void GetTR_SF_SRC_UNIT(QString& value) {
    value = StopFilterField(QStringLiteral("SrcUnit"));
}

void GetTR_SF_ID_TYPE(QString& value) {
    value = StopFilterField(QStringLiteral("TraceID_Type"));
}

void GetTR_SF_ID_NUMBER(QString& value) {
    value = StopFilterField(QStringLiteral("TraceID_Number"));
}

void GetTR_SF_LOCATION(QString& value) {
    value = LocationValue(CurrentRes().TableStopFilter);
}

void GetTR_ARRAY_0_TYPE(QString& value) {
    value = ArrayType(0);
}
void GetTR_ARRAY_0_OFFSET(QString& value) {
    value = ArrayOffset(0);
}
void GetTR_ARRAY_0_VALUE(QString& value) {
    value = ArrayValue(0);
}
void GetTR_ARRAY_1_TYPE(QString& value) {
    value = ArrayType(1);
}
void GetTR_ARRAY_1_OFFSET(QString& value) {
    value = ArrayOffset(1);
}
void GetTR_ARRAY_1_VALUE(QString& value) {
    value = ArrayValue(1);
}
void GetTR_ARRAY_2_TYPE(QString& value) {
    value = ArrayType(2);
}
void GetTR_ARRAY_2_OFFSET(QString& value) {
    value = ArrayOffset(2);
}
void GetTR_ARRAY_2_VALUE(QString& value) {
    value = ArrayValue(2);
}
void GetTR_ARRAY_3_TYPE(QString& value) {
    value = ArrayType(3);
}
void GetTR_ARRAY_3_OFFSET(QString& value) {
    value = ArrayOffset(3);
}
void GetTR_ARRAY_3_VALUE(QString& value) {
    value = ArrayValue(3);
}

// --- Status requests ---

void GetTR_PERIOD(QString& value) {
    Advance(2);
    const QString v = StatusText(QStringLiteral("Period"));
    value = !v.isEmpty() ? Hex(v, 2) : ComponentSet() ? QStringLiteral("FF-FF") : QStringLiteral("00-00");
}

void GetTR_COMPONENT(QString& value) {
    Advance(1);
    const QString v = StatusText(QStringLiteral("Component"));
    value = v.isEmpty() ? QStringLiteral("00") : Hex(v, 1);
}

void GetTR_TYPE(QString& value) {
    Advance(1);
    const QString type = StatusText(QStringLiteral("Type"));
    if (type.isEmpty()) {
        value = ComponentSet() ? QStringLiteral("FF") : QStringLiteral("00");
        return;
    }
    for (const TNameValueMapping& entry : CurrentRes().StatusTypeCodes) {
        if (!entry.Name.isEmpty() && entry.Name == type) {
            value = Hex(QString::number(entry.Value), 1);
            return;
        }
    }
    value = Hex(type, 1);
}

void GetTR_ADD_DIGITS(QString& value) {
    Advance(8);
    const QString digits = StatusText(QStringLiteral("Additional_Digits"));
    if (digits.isEmpty()) {
        value = FillBytes(8, ComponentSet() ? QStringLiteral("FF") : QStringLiteral("00"));
        return;
    }
    const QString type = StatusText(QStringLiteral("Type"));
    const QString trimmed = digits.trimmed();
    const QString asBytes = trimmed.contains(u' ') ? BlanksToDashes(digits) : DashHexBytes(trimmed);
    if (type == QLatin1String("STB_STATUS_TYP_BS_DATA") || type == QLatin1String("STB_STATUS_TYP_MEMORY"))
        value = Hex(digits, 1) + QStringLiteral("-00-00-00-00-00-00-00");
    else if (type == QLatin1String("STB_STATUS_TYP_READ_BLOCK"))
        value = asBytes + QStringLiteral("-00-00");
    else
        value = asBytes;
}

// --- Base-station versions ---

void GetFW_VERSION(QString& value) {
    value = VersionBytes(QStringLiteral("FP_FW_Vers"), 10);
}

void GetSW_VERSION(QString& value) {
    value = VersionBytes(QStringLiteral("FP_SW_Vers"), 13);
}

void GetHW_VERSION(QString& value) {
    const QString v = TableText(CurrentRes().TableStat, QStringLiteral("FP_HW_Vers"));
    if (v.isEmpty()) {
        value = QStringLiteral("FF-FF");
        return;
    }
    // A short version is filled with "F" as unset digits.
    const QString digits = v.leftJustified(4, u'F', true);
    value = digits.left(2) + QLatin1Char('-') + digits.mid(2, 2);
}

// --- Base-station tracer data ---

void GetTR_BS_PORT(QString& value) {
    value = Hex(CurrentRes().TracerPort, 1);
}

void GetTR_BS_LENGTH_RUFNUM(QString& value) {
    value = Hex(CurrentRes().TracerNumberLength, 1);
}

void GetTR_BS_RUFNUM(QString& value) {
    value = Hex(CurrentRes().TracerNumber, 10);
}

void GetTR_BSDATA01(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA02(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA03(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA04(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA05(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA06(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA07(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA08(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA09(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA10(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA11(QString& value) {
    TracerRowValue(value);
}
void GetTR_BSDATA12(QString& value) {
    TracerRowValue(value);
}

void GetTR_BS_DATA(QString& value) {
    value = TracerGroups(1, 64);
}

void GetTR_BS_DATA2(QString& value) {
    value = TracerGroups(65, 80);
}

} // namespace cordavo
