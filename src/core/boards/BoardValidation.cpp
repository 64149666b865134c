#include "core/boards/BoardValidation.h"

#include "core/base/MessageBox.h"

#include <QRegularExpression>

namespace cordavo {

bool IsStorableMac(const QString& mac) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$"));
    return mac.trimmed() == QLatin1String(kEmptyMac).trimmed() || form.match(mac).hasMatch();
}

bool IsStorablePosition(const QString& value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(value.trimmed()).hasMatch();
}

QString ValidateBoardEdits(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                           const BoardEditorMode& mode, bool range) {
    Q_UNUSED(snapshot);
    Q_UNUSED(krmb);
    Q_UNUSED(mode);
    if (range) return QString();
    if (!IsStorablePosition(edits.ltu) || !IsStorablePosition(edits.slot)) {
        ShowMsg(QStringLiteral("Lage nicht vollständig!"), MessageKind::Error);
        return IsStorablePosition(edits.ltu) ? QStringLiteral("EditPos3") : QStringLiteral("EditPos2");
    }
    if (!IsStorableMac(edits.mac)) {
        ShowMsg(QStringLiteral("Ungültige MAC-Adresse."), MessageKind::Error);
        return QStringLiteral("EditMACaddr");
    }
    return QString();
}

} // namespace cordavo
