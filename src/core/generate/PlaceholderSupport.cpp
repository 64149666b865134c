#include "core/generate/PlaceholderSupport.h"

#include "core/app/Translation.h"
#include "core/generate/ParamRules.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QStringList>

namespace cordavo {

namespace {

bool IsDecimal(const QString& text) {
    if (text.isEmpty()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 && (text[i] == u'-' || text[i] == u'+') && text.size() > 1) continue;
        if (text[i] < u'0' || text[i] > u'9') return false;
    }
    return true;
}

} // namespace

namespace {

// The strict number of a stored text; the row is named (and its name built) only for the error.
template <typename RowName> qint64 numberOf(const QString& text, const QString& field, RowName rowName) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    bool ok = false;
    const qint64 value = IsDecimal(trimmed) ? trimmed.toLongLong(&ok) : 0;
    if (!ok)
        throw PlaceholderValueError(rowName() + QStringLiteral(": ") + Translate("Der Wert im Feld") +
                                    QLatin1Char(' ') + field + QStringLiteral(" (\"") + text +
                                    QStringLiteral("\") ") + Translate("ist keine gültige Zahl."));
    return value;
}

} // namespace

qint64 NumberOf(const QString& text, const QString& field, const QString& row) {
    return numberOf(text, field, [&row] { return row; });
}

QString BoardRowName() {
    return Translate("Baugruppe mit der Nummer") + QLatin1Char(' ') + BoardField(QStringLiteral("KRMB"));
}

QString SubscriberRowName() {
    return Translate("Teilnehmer mit der Rufnummer") + QLatin1Char(' ') +
           SubscriberField(QStringLiteral("Rufnummer"));
}

qint64 BoardNumber(const QString& field) {
    return numberOf(BoardField(field), field, &BoardRowName);
}

qint64 GlobalNumber(const QString& field) {
    return NumberOf(GlobalField(field), field, QStringLiteral("GLOBAL"));
}

qint64 SubscriberNumber(const QString& field) {
    return numberOf(SubscriberField(field), field, &SubscriberRowName);
}

QString TableFolder(const RecordSet* table) {
    return table ? table->DatabaseName() : QString();
}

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

QString CharCodeBytes(const QString& text, int byteCount, const QString& fill) {
    QStringList bytes;
    for (const QChar c : text)
        bytes << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return AppendFillBytes(bytes.join(QLatin1Char('-')), byteCount, fill);
}

} // namespace cordavo
