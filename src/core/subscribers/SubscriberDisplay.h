#pragma once
#include "core/base/BuildProfile.h"
#include "core/subscribers/SubscriberRecords.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// How the subscriber editor shows a subscriber: PINs, capabilities, the port role, the diagnosis role and the
// texts of its lists. German texts; the editor translates them.

// The item texts of the editor's lists, in index order.
QStringList MissedCallsItems(const BuildProfile& build); // CmbMissedCalls: the program's entries
QStringList HandsetItems();                              // CmbHandset
QStringList DataServiceItems();                          // CmbStnoConfig
QStringList DiagnosisItems();                            // CmbBKanal
QStringList RegistrationItems();                         // RegType

// Data services the editor refuses to store.
bool DataServiceNotRealised(int index);

// A cordless PIN as the editor shows and registers it (CordlessPinText); empty stays empty.
QString PaddedCordlessPin(const QString& pin);
// The name as the editor shows it: without one trailing "*".
QString ShownName(const QString& name);

// The explanation of a PT_CAP text (German; empty for a value without one).
QString CapabilityText(const QString& ptCap);
// "ja" when BRQ_CAP is an integer with the bit of value 16 set, else "nein".
QString DpsCapText(const QString& brqCap);
// The PT_CAP a handset type implies: any type but comfort (1) "000"; comfort keeps a value and turns an
// empty or zero one into "999" (upgrade not yet started).
QString PtCapForHandset(int handset, const QString& ptCap);
// What the editor shows for a stored PT_CAP: a comfort handset without capability is still to be upgraded.
QString ShownPtCap(const SubscriberRecord& row);

// The diagnosis role of a subscriber on its board: 2 the board's B-channel trace port, 1 its base-station
// data port, else 0.
int DiagnosisRole(const SubscriberRecord& row, const SubscriberBoard* board);

} // namespace cordavo
