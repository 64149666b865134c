#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;

// The checks the subscriber editor runs on a service field as the user leaves it.

// One row of the rule table: the edit it belongs to, its accepted values and the message of a refusal.
struct SubscriberFieldRule {
    const char* control; // the edit's objectName
    qint64 min;          // integer bounds (Name: the greatest length)
    qint64 max;
    const char* message;    // German; translated when shown
    bool rematchesTemplate; // an accepted value selects the template that matches now
};

// The rule of an edit (EditCOS1 ... EditVBZ, EditName); nullptr for an edit without one (EditMsn is checked
// by CheckMsnField).
const SubscriberFieldRule* SubscriberFieldRuleFor(const QString& control);

// How a refusal is shown.
struct FieldVerdict {
    bool accepted = true;
    QString message; // German, to translate; empty when accepted
    bool error =
        false; // an error box (through ShowMsg) rather than a warning titled with the editor's caption
    bool refocus = true;        // the focus goes back into the field with its text selected
    bool disableAccept = false; // the accept button is disabled as well
};

// The exit check of one of the editor's rule-table edits. An empty text is accepted. EditRNGI takes exactly
// 0, 10, 20 or 30. EditName also refuses characters that cannot go into a PBX command.
FieldVerdict CheckSubscriberField(const QString& control, const QString& text);
// EditMsn: empty is accepted only with the service configuration (index) 1 or 2; otherwise any integer
// within 64 bits.
FieldVerdict CheckMsnField(const QString& text, int serviceConfigIndex);

// The PIN edits keep digits only: text without the other characters, and where the caret goes when any was
// dropped (just before the place of the last dropped character).
struct DigitFilter {
    QString text;
    bool changed = false;
    int caret = -1;
};
DigitFilter FilterDigits(const QString& text);

// What a whole-table PIN check found. The error list is shown when it holds more than its heading; a PIN that
// is too long ends the check with a warning naming the subscriber (the editor selects it).
struct PinCheckReport {
    bool ok = true;
    QStringList listLines; // heading first; empty when nothing was listed
    QString lengthMessage; // translated warning; empty when no PIN was too long
    QString lengthNumber;  // the subscriber whose PBX PIN is too long
    bool ShowList() const { return listLines.size() > 1; }
};

// TestPexPIN: PBX PINs used by more than one live subscriber (listed when not empty and not 0), then the
// lengths against PIN_LAE: the registration subscriber, the deregistration subscriber deregNumber of the
// board shown, then every live subscriber in table order.
PinCheckReport TestPexPIN(FolderDatabase& db, const QString& deregNumber);
// TestQmxPIN: cordless PINs used by more than one live subscriber, ordered by PIN.
PinCheckReport TestQmxPIN(FolderDatabase& db);
// The editor's check of every PIN of the node: TestPexPIN, and TestQmxPIN when that found nothing to list or
// tell; the report of the last check run. Raises StoreError.
PinCheckReport CheckNodePins(const QString& nodeFolder, const QString& deregNumber);

} // namespace cordavo
