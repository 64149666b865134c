#pragma once
#include <QString>

namespace cordavo {

// The two-digit code of a slot within a shelf of the given frame type (names compared exactly, case
// included); "00" for an empty or unknown frame type and for a slot the frame type does not number.
void SlotCode(const QString& frameType, uint slot, QString& code);
QString SlotCode(const QString& frameType, uint slot);

} // namespace cordavo
