#pragma once
#include <QString>

namespace cordavo {

// The lowest and the second-lowest board number (KRMB) of the node folder's KRMB table; 0 for each that
// does not exist. Database errors raise StoreError.
void LowestBoardNumbers(int& first, int& second, const QString& dbDir);

// True when the node folder's USER table holds a row with a call number above 0 and no port: the
// registration subscriber. Database errors raise StoreError.
bool HasUserWithoutPort(const QString& dbDir);

} // namespace cordavo
