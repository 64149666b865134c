#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// The plausibility check of the name keys: the destination entries of kind NA of every board's numbers (the
// board's number block PREFIX followed by 00 to 23) are read back from the PBX, and selected keys of the
// answer are checked: synchronisation state, board number, DECT identity and external announcement device.

struct NameKeyBoard {
    int number = 0; // KRMB
    QString prefix; // PREFIX
};

// The boards of the node in table order. Raises StoreError.
QList<NameKeyBoard> NameKeyBoards(const QString& nodeFolder);

struct RegBatch {
    QStringList lines;   // one regenerate command per board
    QStringList refused; // why a board was left out (its number block is not one)
};

// The regenerate commands: for every board (board < 0) P00&&P06&P08&&P23, for the one board numbered board
// P00&&P04&P08&&P23, in the node's command language (key word "NAME" in English, else "NA"). A board whose
// PREFIX is blank or no call number block is left out and named in refused.
RegBatch WriteRegBatch(const QList<NameKeyBoard>& boards, int board, int commandLanguage);

// Kind of a destination line by the last two digits of its number: 00, 01 -> 3 (checked); 02..04 -> 1;
// 08..23 -> 0; any other -> 2.
int NumberKind(const QString& line);

// What the checks compare against: the node's PBX version and its board-number range.
struct NameKeyLimits {
    int pexonVersion = 0;
    int minBoardNumber = 1;
    int maxBoardNumber = 127;
};

// One check window's lists: zwList holds the parts of the line checked last; the messages and the codes of
// entries not accepted accumulate over every check of the window.
class TNameKeyCheck {
public:
    explicit TNameKeyCheck(const NameKeyLimits& limits = {}) : limits_(limits) {}
    void SetLimits(const NameKeyLimits& limits) { limits_ = limits; }

    // The six parts of a destination line: 0 the destination number (the second comma item, after the
    // command word), 1 its last two digits, 2 the key, 3 the key's content without its quotes, 4 the digits
    // of the fifth item, 5 the sixth item without ";".
    static QStringList DestinationParts(const QString& line);

    // Checks every destination line among lines (those holding "EINR-ZIEL", "EINRICHTEN-ZIEL" or
    // "ADD-ZIEL"); returns how many were looked at.
    int CheckLines(const QStringList& lines);
    // One destination line: its parts into zwList, then the key dispatch for the numbers ending in 00 or 01.
    void CheckLine(const QString& line);
    void CheckAdminKey(int a, int b, int c, int d);
    // The key checks read the content (part 3 of zwList) and add their message; true when it passed.
    bool CheckSync();
    bool CheckBoardNumber();
    bool CheckDectId();
    bool CheckAnnouncementDevice();

    QStringList zwList;
    QStringList admin1bis15;
    QStringList zuvList;

private:
    QString content() const { return zwList.value(3); }
    NameKeyLimits limits_;
};

} // namespace cordavo
