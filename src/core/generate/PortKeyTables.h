#pragma once
#include <QString>
#include <array>

namespace cordavo {

// One key of the attendant's key layout: attendant port, key group, direct station select key, key level.
struct TPortKey {
    quint8 Aport = 0;
    quint8 BG = 0;
    quint8 DSS = 0;
    quint8 Shift = 0;
    QString Entry; // always empty
};

inline constexpr int kPortKeyRows = 129; // rows 0 .. 128

using TTwoKeyTable = std::array<std::array<TPortKey, 2>, kPortKeyRows>;
using TThreeKeyTable = std::array<std::array<TPortKey, 3>, kPortKeyRows>;

// Cordless versions 0 and 1 ("V2.1", "V2.2") and 2 to 4 (the "V2.3" kinds).
const TTwoKeyTable& TwoKeyTable();
const TThreeKeyTable& ThreeKeyTable();
// Keys per row by cordless version code 0..7; 0 for other codes.
int KeysPerRow(int cordlessVersion);

// The table row of a subscriber port: -1 when the port and kind lead past the last row (128), so no caller
// reads beyond the table.
int PortKeyRow(int port, int kind, bool extended);
bool IsPortKeyValid(int port, int kind, int key, bool extended, int cordlessVersion);
TPortKey GetPortKey(int port, int kind, int key, bool extended, int cordlessVersion);

// Decimal texts of the key's fields, "??" when the port or key is not covered. PortKeyAport has two digits.
void PortKeyAport(int port, int kind, int key, bool extended, int cordlessVersion, QString& text);
void PortKeyBG(int port, int kind, int key, bool extended, int cordlessVersion, QString& text);
void PortKeyDSS(int port, int kind, int key, bool extended, int cordlessVersion, QString& text);
void PortKeyShift(int port, int kind, int key, bool extended, int cordlessVersion, QString& text);

// Developer tool: writes the numbering of the table of a cordless version as text; false when the file
// cannot be written.
bool WritePortKeyFile(int cordlessVersion, const QString& fileName);

} // namespace cordavo
