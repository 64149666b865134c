/*
 * Turns stored subscriber values into what a window shows: item lists, status texts, padded PINs
 * and the diagnosis role a port holds. The texts are returned as marked by TrNoop, which leaves
 * translating them to the caller. Nothing here reads or writes the tables.
 */
#include "core/subscribers/SubscriberDisplay.h"

#include "core/base/Translation.h"
#include "core/subscribers/SubscriberPins.h"

namespace cordavo {

QStringList MissedCallsItems(const BuildProfile& build) {
    // The older generation keeps no local call lists in the handsets.
    const QStringList all{TrNoop("keine"),
                          TrNoop("ersten fünf"),
                          TrNoop("letzten fünf"),
                          TrNoop("DTB mit Rufjournal"),
                          TrNoop("DTB ersten fünf Anrufe"),
                          TrNoop("DTB letzten fünf Anrufe"),
                          TrNoop("Lokale Anruferlisten")};
    // Entries are cut from the end, so the remaining ones keep their index: with 6, only "Lokale
    // Anruferlisten" drops out.
    return all.mid(0, build.MissedCallEntries);
}

QStringList HandsetItems() {
    return {TrNoop("Standard"), TrNoop("Komfort"), TrNoop("GAP")};
}

QStringList DataServiceItems() {
    return {TrNoop("Static Voice"), TrNoop("Static Data im Voice Band"), TrNoop("Static Transparent Data"),
            TrNoop("Dynamic Service Recognition")};
}

QStringList DiagnosisItems() {
    return {TrNoop("Kein Diagnoseport"), TrNoop("B-Kanalzugang RK7"), TrNoop("B-Kanalzugang für BRQ-Trace")};
}

QStringList RegistrationItems() {
    return {TrNoop("Dynamisch"), TrNoop("Statisch")};
}

bool DataServiceNotRealised(int index) {
    // Positions in DataServiceItems, so reordering that list means changing these too.
    return index == 1 || index == 3;
}

QString PaddedCordlessPin(const QString& pin) {
    const QString p = pin.trimmed();
    // No PIN stays empty instead of being padded into one.
    return p.isEmpty() ? p : CordlessPinText(p.toLongLong());
}

QString ShownName(const QString& name) {
    return name.endsWith(QLatin1Char('*')) ? name.chopped(1) : name;
}

QString CapabilityText(const QString& ptCap) {
    const QString v = ptCap.trimmed();
    if (v == QLatin1String("999")) return TrNoop("Upgrade noch nicht gestartet.");
    if (v == QLatin1String("888")) return TrNoop("Upgrade fehlerhaft für diesen PP.");
    if (v == QLatin1String("777")) return TrNoop("Upgrade läuft gerade für diesen PP.");
    if (v == QLatin1String("000")) return TrNoop("Kein Komfort Mobilteil");
    bool ok = false;
    // Reached once the fixed codes are ruled out. Odd values have the softkeys: 5 does, 4 does
    // not; 256 or plain text gives no text at all.
    const int value = v.toInt(&ok);
    if (ok && value >= 1 && value <= 255)
        return value % 2 ? TrNoop("Unterstützt Dual Mode Softkeys")
                         : TrNoop("Keine Dual Mode Softkey Unterstützung");
    return QString();
}

QString DpsCapText(const QString& brqCap) {
    bool ok = false;
    const int value = brqCap.trimmed().toInt(&ok);
    // Tests a single bit: 48 (32 + 16) gives "ja", 15 gives "nein".
    return ok && (value & 16) ? TrNoop("ja") : TrNoop("nein");
}

QString PtCapForHandset(int handset, const QString& ptCap) {
    if (handset != 1) return QStringLiteral("000");
    const QString v = ptCap.trimmed();
    // Text that is not a number also reads as 0 and becomes "999".
    return v.isEmpty() || v.toInt() == 0 ? QStringLiteral("999") : v;
}

QString ShownPtCap(const SubscriberRecord& row) {
    const QString v = row.ptCap.trimmed();
    // Only the shown value is replaced; the row stays unchanged.
    if (row.handset.toInt() == 1 && (v.isEmpty() || v == QLatin1String("000"))) return QStringLiteral("999");
    return row.ptCap;
}

int DiagnosisRole(const SubscriberRecord& row, const SubscriberBoard* board) {
    if (!board || row.port.isEmpty()) return 0;
    // Tested first, so a port entered for both roles counts as 2.
    if (!board->bKanalPort.isEmpty() && board->bKanalPort == row.port && !row.IsRegistrationSubscriber())
        return 2;
    if (!board->bsDataPort.isEmpty() && board->bsDataPort == row.port) return 1;
    return 0;
}

} // namespace cordavo
