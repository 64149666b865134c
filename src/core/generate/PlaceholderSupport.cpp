/*
 * Checks placeholder values against the kind set for their name, reads numbers strictly from
 * stored fields, and builds dash-separated byte texts. CheckedValue picks the rule by table index
 * or by name; a value that breaks it raises PlaceholderValueError, and only then is Source asked
 * which table, row and field to name in the message. Number reads try the stored form first and
 * fall back to parsing text. The kind tables are built once on first use and only read afterwards.
 */
#include "core/generate/PlaceholderSupport.h"

#include "core/base/Translation.h"
#include "core/generate/ParamRules.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QHash>
#include <QStringList>

namespace cordavo {

namespace {

// Tests the form only, not the range: a sign counts only in first place and with something after
// it, so "-5" passes while "-" and "5-" fail. Only ASCII digits are accepted.
bool IsDecimal(const QString& text) {
    if (text.isEmpty()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 && (text[i] == u'-' || text[i] == u'+') && text.size() > 1) continue;
        if (text[i] < u'0' || text[i] > u'9') return false;
    }
    return true;
}

// The defaults are the rule for names without an entry: QHash::value returns a default-built
// KindRule for an unknown key, which means Word with width -1.
struct KindRule {
    ValueKind kind = ValueKind::Word;
    int width = -1;
};

// The kind of every placeholder that is not a plain word (card-data bytes, language words and the like are
// words; their byte widths are checked where the bytes are made).
KindRule PlaceholderKind(const QString& name) {
    // Built on the first call and shared by later ones. Keys must be written in capitals, because
    // the lookup uppercases the name; an entry such as "PortAnz" would never be found.
    static const QHash<QString, KindRule> kinds = [] {
        QHash<QString, KindRule> h;
        for (const char* n : {"LTG",        "LTU",        "SLOT",        "PORT",     "TAPRO",   "GSNU",
                              "SNU",        "COS1",       "COS2",        "VLVCOS",   "LCOSD1",  "LCOSD2",
                              "LCOSS1",     "LCOSS2",     "TCOS1",       "TCOS2",    "TLCOSD1", "TLCOSD2",
                              "TLCOSS1",    "TLCOSS2",    "VBZ",         "VBZGLOB",  "SA_ITR",  "PORTANZ",
                              "BSPORT",     "BSPORTLAGE", "BSSLAVEPORT", "BSNUM",    "PORTVON", "PORTBIS",
                              "ADMINPORTS", "VV_END",     "BRQ24_COUNT", "PINART_S", "AUTHCAT", "PIN1"})
            h.insert(QString::fromLatin1(n), {ValueKind::Digits, -1});
        for (const char* n :
             {"RUFNU",       "MRUFNU",  "OLDRUFNU", "BASENO",     "RUFNU7S",    "EXTRUFNU", "EXTMSNNU",
              "EXTOLDRUFNU", "MSNNU",   "PREF",     "PREFIX",     "KRMB",       "KRMB1",    "EXTPREF",
              "EXTKRMB1",    "SAKENNZ", "SAKZMWI",  "EXTSAKENNZ", "EXTSAKZMWI", "VLVD"})
            h.insert(QString::fromLatin1(n), {ValueKind::DialNumber, -1});
        for (const char* n : {"WABE", "WABEGLOB", "WABEVV", "WABEPREF", "WABESAKENNZ", "WABESAKZMWI",
                              "WABEMSNNU", "WABERUFNU", "WABEOLDRUFNU", "VNR_DPLN"})
            h.insert(QString::fromLatin1(n), {ValueKind::WabeList, -1});
        // Only the Name kind carries a real width; CheckedValue passes it on to NameText.
        h.insert(QStringLiteral("NAME"), {ValueKind::Name, 30});
        h.insert(QStringLiteral("PNAME"), {ValueKind::Name, 31});
        return h;
    }();
    return kinds.value(name.toUpper());
}

// The kind of table row index, looked up once per row.
const KindRule& RowKind(int index) {
    static const std::array<KindRule, kParamCount> kinds = [] {
        std::array<KindRule, kParamCount> k;
        const TParams& rows = ParamTableRows();
        for (int i = 0; i < kParamCount; ++i)
            k[i] = PlaceholderKind(rows[i].Name);
        return k;
    }();
    return kinds[index];
}

// The table among the generation's tables that has field, with a name for its current row.
bool FindSourceTable(const PlaceholderContext& c, const QString& field, ValueSource& source) {
    TGenResourcen& res = c.Res();
    // The order of the tests matters: a missing or closed set is ruled out before its rows and
    // fields are asked for.
    auto has = [&field](ResultSet* set) {
        return set && set->IsOpen() && !set->IsEmpty() && set->FindField(field).IsValid();
    };
    // The table the value was read from comes first: the node's settings share names with the board's.
    const QLatin1String last(c.LastReadTable());
    // The row stays empty for GLOBAL, here and in the later GLOBAL branch.
    if (last == QLatin1String("GLOBAL") && has(res.TableGlobal)) {
        source.table = QStringLiteral("GLOBAL");
        return true;
    }
    if (has(res.TableKRMB)) {
        source.table = QStringLiteral("KRMB");
        source.row = c.BoardRowName();
        return true;
    }
    // An open QueryUser takes the place of the subscriber table. If it lacks the field, the
    // subscriber table is not tried as well. The casts give both branches one common pointer type.
    ResultSet* user = res.QueryUser && res.QueryUser->IsOpen()
                          ? static_cast<ResultSet*>(res.QueryUser)
                          : static_cast<ResultSet*>(res.SubscriberTable());
    if (has(user)) {
        source.table = QStringLiteral("USER");
        source.row = c.SubscriberRowName();
        return true;
    }
    // Reached when the last read was from another table and neither the board nor the subscriber
    // data has the field.
    if (has(res.TableGlobal)) {
        source.table = QStringLiteral("GLOBAL");
        return true;
    }
    if (has(res.BaseStationTable())) {
        source.table = QStringLiteral("BS");
        source.row = Translate("Baugruppe mit der Nummer") + QLatin1Char(' ') + c.BaseStationField("KRMB") +
                     QStringLiteral(", Port ") + c.BaseStationField("Port");
        return true;
    }
    return false;
}

} // namespace

// Falls back in steps: a table holding the row's field, then the placeholder name between dollar
// signs (LTG becomes $LTG$) with the current board, then whatever was filled in before a
// StoreError. The error is held back so that it does not replace the message about the refused
// value.
ValueSource PlaceholderContext::Source() const {
    ValueSource source;
    source.field = row_.Field;
    try {
        if (FindSourceTable(*this, row_.Field, source)) return source;
        // A placeholder of no single field: its name, and the board it was evaluated for.
        source.field = QLatin1Char('$') + row_.Name + QLatin1Char('$');
        RecordSet* board = Res().TableKRMB;
        if (board && board->IsOpen() && !board->IsEmpty()) {
            source.table = QStringLiteral("KRMB");
            source.row = BoardRowName();
        }
    } catch (const StoreError&) {
        // The message goes out with what is known.
    }
    return source;
}

// An empty fault text means the value is accepted, and it is returned unchanged. Source is
// evaluated only when throwing, so accepted values cost no table search.
QString PlaceholderContext::Checked(ValueKind kind, const QString& value, int width) const {
    const QString fault = ValueKindFault(kind, value, width);
    if (!fault.isEmpty()) throw PlaceholderValueError(RefusedValueText(Source(), value, fault));
    return value;
}

QString PlaceholderContext::CheckedValue(const QString& value) const {
    // An index outside the table means the context has no table row to look up, so the rule is
    // found by name instead.
    const KindRule rule = index_ >= 0 && index_ < kParamCount ? RowKind(index_) : PlaceholderKind(row_.Name);
    // Names take their own path because NameText both checks and cleans; the other kinds are only
    // checked.
    if (rule.kind == ValueKind::Name) {
        QString fault;
        const QString cleaned = NameText(value, rule.width, fault);
        if (!fault.isEmpty()) throw PlaceholderValueError(RefusedValueText(Source(), value, fault));
        return cleaned;
    }
    return Checked(rule.kind, value, rule.width);
}

namespace {

// The strict number of a stored text; the row is named (and its name built) only for the error.
template <typename RowName> qint64 numberOf(const QString& text, FieldKey field, RowName rowName) {
    const QString trimmed = text.trimmed();
    // Blank text counts as 0 and is not an error.
    if (trimmed.isEmpty()) return 0;
    bool ok = false;
    // Two cases leave ok false: text that is not a decimal, and a decimal too large for qint64.
    // "9223372036854775808" passes IsDecimal but fails in toLongLong, so it is refused and not cut
    // down.
    const qint64 value = IsDecimal(trimmed) ? trimmed.toLongLong(&ok) : 0;
    if (!ok)
        throw PlaceholderValueError(rowName() + QStringLiteral(": ") + Translate("Der Wert im Feld") +
                                    QLatin1Char(' ') + field.Text() + QStringLiteral(" (\"") + text +
                                    QStringLiteral("\") ") + Translate("ist keine gültige Zahl."));
    return value;
}

// The same for a field: a value stored as a number or as plain digits is taken as it is.
template <typename RowName> qint64 numberOf(const Field& stored, FieldKey field, RowName rowName) {
    qint64 value = 0;
    if (PlainNumber(stored, value)) return value;
    return numberOf(stored.AsString(), field, rowName);
}

} // namespace

// A result of false means that the caller must parse the text, not that the field is bad. The
// content of value counts only when true is returned.
bool PlainNumber(const Field& field, qint64& value) {
    Field::StoredView stored;
    if (!field.Stored(stored)) return false;
    switch (stored.kind) {
    // Agrees with the text path, where a blank also gives 0.
    case Field::StoredView::Blank:
        value = 0;
        return true;
    case Field::StoredView::Whole:
        // A Boolean reads as "True"/"False": the text path refuses it.
        value = stored.bits;
        return stored.type != FieldType::Logical;
    // The largest accepted text, eighteen nines, is below the qint64 limit of about 9.22 * 10^18,
    // so the loop needs no overflow test. "407" builds up as 4, 40, 407.
    case Field::StoredView::Text: {
        // Up to 18 digits never overflow; signs, blanks and longer texts take the text path.
        if (stored.length == 0 || stored.length > 18) return false;
        qint64 n = 0;
        for (quint32 i = 0; i < stored.length; ++i) {
            const char c = stored.bytes[i];
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        value = n;
        return true;
    }
    default:
        return false;
    }
}

// Writes the last n decimal digits as bytes with a leading zero each, from right to left: 407 with
// n = 3 gives "04-00-07". Higher digits are dropped, so n = 2 gives "00-07". The number must not
// be negative, since its remainders would then be negative too.
QString DecimalBytes(qint64 number, int n) {
    // Each byte takes two characters and a dash, less the dash before the first. The buffer starts
    // uninitialized, so the loop has to write every position.
    QString out(n * 3 - 1, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (int at = (n - 1) * 3; at >= 0; at -= 3) {
        to[at] = u'0';
        to[at + 1] = char16_t(u'0' + number % 10);
        if (at > 0) to[at - 1] = u'-';
        number /= 10;
    }
    return out;
}

// For callers that hold the text and the row name already; the field-based reads below build the
// row name only on failure.
qint64 NumberOf(const QString& text, const QString& field, const QString& row) {
    return numberOf(text, field, [&row] { return row; });
}

QString PlaceholderContext::BoardRowName() const {
    return Translate("Baugruppe mit der Nummer") + QLatin1Char(' ') + BoardField("KRMB");
}

QString PlaceholderContext::SubscriberRowName() const {
    return Translate("Teilnehmer mit der Rufnummer") + QLatin1Char(' ') + SubscriberField("Rufnummer");
}

// The lambda puts off BoardRowName, and its read of the KRMB field, until a number is refused.
qint64 PlaceholderContext::BoardNumber(FieldKey field) const {
    return numberOf(BoardTable().FieldByKey(field), field, [this] { return BoardRowName(); });
}

// Uses a fixed name in messages, with no row to identify.
qint64 PlaceholderContext::GlobalNumber(FieldKey field) const {
    return numberOf(GlobalTable().FieldByKey(field), field, [] { return QStringLiteral("GLOBAL"); });
}

qint64 PlaceholderContext::SubscriberNumber(FieldKey field) const {
    return numberOf(Subscriber().FieldByKey(field), field, [this] { return SubscriberRowName(); });
}

// A null table gives an empty text.
QString TableFolder(const RecordSet* table) {
    return table ? table->DatabaseName() : QString();
}

// Pads up to byteCount and never shortens. "41-42" has one dash and so counts as two bytes; with
// byteCount 4 and fill "20" it becomes "41-42-20-20". The fill must be a single byte, because each
// pass counts as one.
QString AppendFillBytes(const QString& bytes, int byteCount, const QString& fill) {
    QString result = bytes;
    int count = bytes.isEmpty() ? 0 : int(bytes.count(u'-')) + 1;
    for (; count < byteCount; ++count)
        result += result.isEmpty() ? fill : QLatin1Char('-') + fill;
    return result;
}

QString FillBytes(int byteCount, const QString& fill) {
    return AppendFillBytes(QString(), byteCount, fill);
}

// Turns the cleaned name into one hexadecimal code per character and pads the rest with fill. If
// NameText leaves "Ab" as it is, byteCount 4 and fill "20" give "41-62-20-20". A caller can pass
// source to name the origin itself; with null it is searched for through Source.
QString PlaceholderContext::CharCodeBytes(const QString& text, int byteCount, const QString& fill,
                                          const ValueSource* source) const {
    QString fault;
    const QString name = NameText(text, byteCount, fault);
    if (!fault.isEmpty())
        throw PlaceholderValueError(RefusedValueText(source ? *source : Source(), text, fault));
    QStringList bytes;
    for (const QChar c : name)
        bytes << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return AppendFillBytes(bytes.join(QLatin1Char('-')), byteCount, fill);
}

} // namespace cordavo
