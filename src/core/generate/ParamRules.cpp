#include "core/generate/ParamRules.h"

#include "core/app/ProgramContext.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/upload/CardData.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

ResultSet& table(ResultSet* set, const char* what) {
    if (!set) throw StoreError(QStringLiteral("no %1 table assigned to the generation").arg(what));
    return *set;
}

ResultSet& subscriberSet() {
    TGenResourcen& res = CurrentRes();
    if (res.QueryUser && res.QueryUser->IsOpen()) return *res.QueryUser;
    return table(res.TableUser, "subscriber");
}

} // namespace

TGenResourcen& CurrentRes() {
    if (!CurrentGenerator) throw StoreError("no generation is running");
    return CurrentGenerator->Res;
}

QString RowField() {
    return CurrentGenerator ? CurrentGenerator->CurrentParam.Field : QString();
}

QString BoardField(const QString& name) {
    return table(CurrentRes().TableKRMB, "board").FieldByName(name).AsString();
}

qint64 BoardFieldInt(const QString& name) {
    return table(CurrentRes().TableKRMB, "board").FieldByName(name).AsInteger();
}

QString GlobalField(const QString& name) {
    return table(CurrentRes().TableGlobal, "global").FieldByName(name).AsString();
}

qint64 GlobalFieldInt(const QString& name) {
    return table(CurrentRes().TableGlobal, "global").FieldByName(name).AsInteger();
}

QString BaseStationField(const QString& name) {
    return table(CurrentRes().TableBS, "base-station").FieldByName(name).AsString();
}

qint64 BaseStationFieldInt(const QString& name) {
    return table(CurrentRes().TableBS, "base-station").FieldByName(name).AsInteger();
}

QString SubscriberField(const QString& name) {
    return subscriberSet().FieldByName(name).AsString();
}

qint64 SubscriberFieldInt(const QString& name) {
    return subscriberSet().FieldByName(name).AsInteger();
}

QString ZeroFill(const QString& text, int n) {
    return text.size() >= n ? text : QString(n - text.size(), u'0') + text;
}

namespace {

QString CheckedBytes(const QString& value, int n, int mode) {
    QString fault;
    const QString bytes = CardBytes(value, n, mode, fault);
    if (!fault.isEmpty()) throw PlaceholderValueError(RefusedValueText(PlaceholderSource(), value, fault));
    return bytes;
}

} // namespace

QString Hex(const QString& value, int n) {
    return CheckedBytes(value, n, CardHex);
}

QString Dec(const QString& value, int n) {
    return CheckedBytes(value, n, CardDecimal);
}

QString YesNoWord(bool yes) {
    const bool english = GlobalFieldInt("AMO_LANG") == 1;
    if (english) return yes ? QStringLiteral("YES") : QStringLiteral("NO");
    return yes ? QStringLiteral("JA") : QStringLiteral("NEIN");
}

bool VirtualNumbering() {
    return Program().IsSwitchSet(Switch::VirtualNumbering);
}

QString CommandSafeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!IsCommandControl(c) && c != u';' && c != u'"') out += c;
    return out;
}

} // namespace cordavo
