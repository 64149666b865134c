/*
 * Resolves which table holds the current row for a placeholder, reads a field from it as text or
 * integer, and turns values into card bytes, words or command text. Reads go through the table
 * getters, which raise StoreError for a null table before any field is looked up. The named field
 * readers also note their table in lastRead_, so a later message about the value can say where it
 * came from.
 */
#include "core/generate/ParamRules.h"

#include "core/generate/PlaceholderSupport.h"
#include "core/link/CardData.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <algorithm>

namespace cordavo {

namespace {

ResultSet& table(ResultSet* set, const char* what) {
    if (!set) throw StoreError(QStringLiteral("no %1 table assigned to the generation").arg(what));
    return *set;
}

} // namespace

ResultSet& PlaceholderContext::Subscriber() const {
    TGenResourcen& res = Res();
    if (res.QueryUser && res.QueryUser->IsOpen()) return *res.QueryUser;
    return table(res.SubscriberTable(), "subscriber");
}

ResultSet& PlaceholderContext::BoardTable() const {
    return table(Res().TableKRMB, "board");
}

ResultSet& PlaceholderContext::GlobalTable() const {
    return table(Res().TableGlobal, "global");
}

ResultSet& PlaceholderContext::BaseStationTable() const {
    return table(Res().BaseStationTable(), "base-station");
}

// The table is a pointer to a getter, called anew each time, so a subscriber rule follows the
// switch between the query and the table. A rule that sets when must set otherwise too, since it
// is called without a null check.
QString FieldValue::operator()(const PlaceholderContext& c) const {
    if (!Holds(c)) return otherwise(c);
    const QString text = (c.*table)().FieldByKey(FieldKey::Literal(field)).AsString();
    return form ? form(c, text, blank) : text;
}

QString PlaceholderContext::BoardField(FieldKey name) const {
    // Set before the read, so it names this table even when the lookup throws.
    lastRead_ = "KRMB";
    return BoardTable().FieldByKey(name).AsString();
}

QString PlaceholderContext::GlobalField(FieldKey name) const {
    lastRead_ = "GLOBAL";
    return GlobalTable().FieldByKey(name).AsString();
}

qint64 PlaceholderContext::GlobalFieldInt(FieldKey name) const {
    lastRead_ = "GLOBAL";
    return GlobalTable().FieldByKey(name).AsInteger();
}

QString PlaceholderContext::BaseStationField(FieldKey name) const {
    lastRead_ = "BS";
    return BaseStationTable().FieldByKey(name).AsString();
}

QString PlaceholderContext::SubscriberField(FieldKey name) const {
    lastRead_ = "USER";
    return Subscriber().FieldByKey(name).AsString();
}

qint64 PlaceholderContext::SubscriberFieldInt(FieldKey name) const {
    lastRead_ = "USER";
    return Subscriber().FieldByKey(name).AsInteger();
}

QString ZeroFill(const QString& text, int n) {
    // For "7" and n = 3, two zeros go in front and give "007". The size test keeps the fill count
    // from going negative.
    return text.size() >= n ? text : QString(n - text.size(), u'0') + text;
}

namespace {

QString checkedBytes(const PlaceholderContext& c, const QString& value, int n, int mode) {
    QString fault;
    const QString bytes = CardBytes(value, n, mode, fault);
    // Source() is worked out only for a refused value; an empty fault means the bytes are good.
    if (!fault.isEmpty()) throw PlaceholderValueError(RefusedValueText(c.Source(), value, fault));
    return bytes;
}

} // namespace

QString PlaceholderContext::Hex(const QString& value, int n) const {
    return checkedBytes(*this, value, n, CardHex);
}

QString PlaceholderContext::Dec(const QString& value, int n) const {
    return checkedBytes(*this, value, n, CardDecimal);
}

QString PlaceholderContext::YesNoWord(bool yes) const {
    // Any value but 1 gives the German words, including NULL, which reads as 0.
    const bool english = GlobalFieldInt("AMO_LANG") == 1;
    if (english) return yes ? QStringLiteral("YES") : QStringLiteral("NO");
    return yes ? QStringLiteral("JA") : QStringLiteral("NEIN");
}

bool PlaceholderContext::VirtualNumbering() const {
    return Res().VirtualNumbering;
}

QString CommandSafeText(const QString& text) {
    const auto dropped = [](QChar c) { return IsCommandControl(c) || c == u';' || c == u'"'; };
    // Nearly every text is printable ASCII with nothing to drop: it is kept as it is.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = in + text.size();
    // Stops at the first character that needs a closer look, so only the rest is tested again.
    // "Büro;2" stops at "ü", the rest holds ";", and the result is "Büro2"; plain "Büro" comes
    // back unchanged.
    while (in != end && *in >= 0x20 && *in < 0x7F && *in != u';' && *in != u'"')
        ++in;
    const QStringView rest(in, end);
    if (std::none_of(rest.cbegin(), rest.cend(), dropped)) return text;
    QString out;
    out.reserve(text.size());
    // Runs over the whole text, not just the rest, because the accepted start must be copied too.
    for (QChar c : text)
        if (!dropped(c)) out += c;
    return out;
}

} // namespace cordavo
