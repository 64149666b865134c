#include "core/generate/PortKeyTables.h"

#include <QSaveFile>

namespace cordavo {

namespace {

// Record n of a table (numbered row by row, keys in order) follows the PBX's attendant numbering.
TPortKey KeyForRecord(int n) {
    // DSS counts fastest (1 to 15), then Shift (1 to 2), BG (1 to 4) and last Aport from 2, so one
    // Aport holds 120 records. Record 137 gives DSS 3, Shift 2, BG 1 and Aport 3.
    TPortKey k;
    k.DSS = quint8(n % 15 + 1);
    k.Shift = quint8((n / 15) % 2 + 1);
    k.BG = quint8((n / 30) % 4 + 1);
    k.Aport = quint8(n / 120 + 2);
    return k;
}

template <std::size_t Keys> std::array<std::array<TPortKey, Keys>, kPortKeyRows> BuildTable() {
    std::array<std::array<TPortKey, Keys>, kPortKeyRows> table;
    for (int row = 0; row < kPortKeyRows; ++row)
        for (std::size_t key = 0; key < Keys; ++key)
            table[row][key] = KeyForRecord(row * int(Keys) + int(key));
    return table;
}

bool KeySuitsVersion(int key, int cordlessVersion) {
    switch (cordlessVersion) {
    case 0:
    case 1:
        return key == 1 || key == 2;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        return key >= 1 && key <= 3;
    default:
        return false;
    }
}

template <typename F>
void KeyText(int port, int kind, int key, bool extended, int cordlessVersion, QString& text, F field) {
    if (!IsPortKeyValid(port, kind, key, extended, cordlessVersion)) {
        text = QStringLiteral("??");
        return;
    }
    text = field(GetPortKey(port, kind, key, extended, cordlessVersion));
}

} // namespace

const TTwoKeyTable& TwoKeyTable() {
    static const TTwoKeyTable table = BuildTable<2>();
    return table;
}

const TThreeKeyTable& ThreeKeyTable() {
    static const TThreeKeyTable table = BuildTable<3>();
    return table;
}

int KeysPerRow(int cordlessVersion) {
    static constexpr int kKeys[8] = {2, 2, 3, 3, 3, 3, 3, 3};
    return cordlessVersion >= 0 && cordlessVersion < 8 ? kKeys[cordlessVersion] : 0;
}

// Ports 88 to 151 take two rows each, the even one for kind 1 and the odd one for kind 0: port 90
// has rows 4 and 5. Extended ports from 152 start again at row 0 and ignore the kind, so port 216
// ends at row 128. Port 152 without extension fits with kind 1 (row 128), while kind 0 would need
// row 129 and gets -1.
int PortKeyRow(int port, int kind, bool extended) {
    int row = 0;
    if (extended && port >= 152 && port <= 216)
        row = 2 * (port - 152);
    else if (port >= 88 && (port <= 151 || (!extended && port == 152)))
        row = kind == 0 ? 2 * (port - 88) + 1 : kind == 1 ? 2 * (port - 88) : 0;
    return row < kPortKeyRows ? row : -1;
}

bool IsPortKeyValid(int port, int kind, int key, bool extended, int cordlessVersion) {
    // The range has to be tested here: PortKeyRow gives row 0, not -1, for a port outside it.
    const bool portCovered = port >= 88 && port <= (extended ? 216 : 152);
    return portCovered && KeySuitsVersion(key, cordlessVersion) && PortKeyRow(port, kind, extended) >= 0;
}

TPortKey GetPortKey(int port, int kind, int key, bool extended, int cordlessVersion) {
    const int row = PortKeyRow(port, kind, extended);
    if (row >= 0 && key >= 1) {
        if ((cordlessVersion == 0 || cordlessVersion == 1) && key <= 2) return TwoKeyTable()[row][key - 1];
        if (cordlessVersion >= 2 && cordlessVersion <= 4 && key <= 3) return ThreeKeyTable()[row][key - 1];
    }
    return TwoKeyTable()[0][0];
}

void PortKeyAport(int port, int kind, int key, bool extended, int cordlessVersion, QString& text) {
    KeyText(port, kind, key, extended, cordlessVersion, text,
            [](const TPortKey& k) { return QStringLiteral("%1").arg(k.Aport, 2, 10, QLatin1Char('0')); });
}

void PortKeyBG(int port, int kind, int key, bool extended, int cordlessVersion, QString& text) {
    KeyText(port, kind, key, extended, cordlessVersion, text,
            [](const TPortKey& k) { return QString::number(k.BG); });
}

void PortKeyDSS(int port, int kind, int key, bool extended, int cordlessVersion, QString& text) {
    KeyText(port, kind, key, extended, cordlessVersion, text,
            [](const TPortKey& k) { return QString::number(k.DSS); });
}

void PortKeyShift(int port, int kind, int key, bool extended, int cordlessVersion, QString& text) {
    KeyText(port, kind, key, extended, cordlessVersion, text,
            [](const TPortKey& k) { return QString::number(k.Shift); });
}

bool WritePortKeyFile(int cordlessVersion, const QString& fileName) {
    const int keys = KeysPerRow(cordlessVersion);
    QString text;
    int n = 0;
    for (int row = 0; row < kPortKeyRows; ++row) {
        // n runs on across the rows, so it equals the record number BuildTable works out from row
        // and key. With no keys for the version the text stays empty and an empty file is written.
        for (int key = 1; key <= keys; ++key, ++n) {
            const TPortKey k = KeyForRecord(n);
            text += QStringLiteral("    {AKey:%1,PP:%2}").arg(key).arg(row);
            text += key == 1 ? QStringLiteral("(") : QStringLiteral(" ");
            text += QStringLiteral("(Aport:%1;BG:%2;DSS:%3;Shift:%4;Entry:''")
                        .arg(k.Aport)
                        .arg(k.BG)
                        .arg(k.DSS, 2)
                        .arg(k.Shift);
            if (key == keys) text += QStringLiteral(")");
            text += QStringLiteral("),\r\n");
        }
    }
    // QSaveFile puts the new content in place only on commit, so a failed write leaves an existing
    // file as it was; commit also reports an earlier write error.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace cordavo
