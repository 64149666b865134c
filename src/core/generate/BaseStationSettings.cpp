/*
 * Brings a board's stored delays and powers in line with the editor's values, one port at a time.
 * Each differing port is validated, posted and flagged on the board before the next is looked at,
 * and its change commands follow in the same pass. A refusal at a later port therefore leaves
 * earlier ports posted, and undoing them rests on the caller's enclosing unit.
 */
#include "core/generate/BaseStationSettings.h"

#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

constexpr int kMaxLineDelay = 99999;

// The delay of port n as it is stored; refused unless it is a whole number in range.
QString CheckedDelay(int krmb, int n, const QString& text) {
    const QString value = text.trimmed();
    const ValueSource source{QStringLiteral("KRMB"), QStringLiteral("LTG%1").arg(n),
                             Translate("Baugruppe") + " " + QString::number(krmb)};
    // The empty test comes first so that a blank delay is refused here and not read as 0 by toInt.
    bool ok = !value.isEmpty() && ValueKindFault(ValueKind::Digits, value, 5).isEmpty();
    if (!ok || value.toInt() > kMaxLineDelay)
        RefuseValue(source, value, Translate("Erlaubte Werte") + ": 0 ... " + QString::number(kMaxLineDelay));
    return value;
}

} // namespace

void WriteBaseStationSettings(TGenerateParam& gen, int krmb, const BaseStationSettings& settings,
                              bool journal) {
    RecordSet& board = *gen.Res.TableKRMB;
    if (!board.FindKey({krmb}))
        throw StoreError(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(krmb));
    for (int n = 1; n <= 16; ++n) {
        const int state = int(board.FieldByName(QStringLiteral("SD%1").arg(n)).AsInteger());
        if (state != 1 && state != 3) continue;
        const QString delayField = QStringLiteral("LTG%1").arg(n);
        const QString powerField = QStringLiteral("TRANS_POW%1").arg(n);
        const int power = settings.transmitPower[n - 1];
        // Delays compare as text: "007" against a stored 7 counts as a change, although 7 is
        // stored again.
        const bool delayChanged =
            settings.delaysShown &&
            settings.lineDelay[n - 1].trimmed() != board.FieldByName(delayField).AsString().trimmed();
        // A blank power is the normal one, as the list shows it.
        const bool powerChanged = power >= 0 && board.FieldByName(powerField).AsInteger() != power;
        if (!delayChanged && !powerChanged) continue;
        board.Edit();
        // The delay is written and checked even when only the power changed, so an invalid delay
        // also stops a pure power change.
        if (settings.delaysShown)
            board.FieldByName(delayField)
                .SetAsInteger(CheckedDelay(krmb, n, settings.lineDelay[n - 1]).toInt());
        if (power >= 0) board.FieldByName(powerField).SetAsInteger(power);
        board.Post();
        if (!SetRecordStatus(board, 8))
            throw StoreError(Translate("Der Status der Baugruppe konnte nicht gesetzt werden") + ": " +
                             QString::number(krmb));
        // A port in state 3 is stored and flagged but gets no commands. Port counts from 0: n = 16
        // becomes Port 15.
        if (journal && state == 1) {
            gen.Res.Port = n - 1;
            gen.ProcessTemplate(TplBSChange);
        }
    }
}

} // namespace cordavo
