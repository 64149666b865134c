#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;

// The shelf nodes of a node (BRQNode) as the environment dialog's grid edits them: node number, shelf type,
// name and clock source per row, with the number each row was loaded with. Shelf types and clock sources are
// held as their German texts; the grid shows them translated.

struct ShelfNodeRow {
    QString number; // as typed; padded to three digits once checked
    QString type;   // one of ShelfTypeNames(), or empty
    QString name;
    QString clock;        // one of ClockSourceNames(), or "n/a"
    QString loaded;       // the number as loaded; empty for a row added in the dialog
    int extShelf = -1;    // ExtShelf as loaded (-1: a new row); kept while the row has no shelf type
    int loadedClock = -1; // ClockOutput as loaded (-1: a new row)
    QString loadedType;   // ShelfType as stored: cordavo3 shows "Ja"/"Nein" and writes this back
};

// In the order double-clicking cycles through them.
const QStringList& ShelfTypeNames();
// "Zentral", "BRQ Master", "Zentral QXTBA" (clock sources 0, 1, 2).
const QStringList& ClockSourceNames();

// The type after type in the cycle; any other text goes to the first.
QString NextShelfType(const QString& type);
// The clock source a row takes when its type is chosen.
QString DefaultClockSource(const QString& type);
// A branch shelf's clock cell toggles between "BRQ Master" and "Zentral QXTBA"; empty for other types.
QString NextBranchClock(const QString& type, const QString& clock);
// Choosing a type decides whether the ZAND_LW marker is to be starred.
bool TypeStarsMarker(const QString& type);
// 1 for an extension shelf type, else 0.
int ExtShelfOf(const QString& type);
// What the row stores as ExtShelf: by its type; a row without one keeps what it was loaded with.
int ExtShelfOf(const ShelfNodeRow& row);
// 2, 1 or 0 by the clock text; ClockSourceText gives "n/a" outside 0..2.
int ClockSourceCode(const QString& clock);
QString ClockSourceText(qint64 code);

// The rows of the node folder's BRQNode in table order, at least one; a row without shelf type gets the type
// derived from ExtShelf, clock source and the node's boards. cordavo3 (olderBuild) knows no shelf types: a
// row's type is "Ja" for a remote shelf (ExtShelf 1), else "Nein", its clock "BRQ Master" for 1, else
// "Zentral". Raises StoreError.
QList<ShelfNodeRow> LoadShelfNodeRows(const QString& nodeDir, bool olderBuild = false);
QList<ShelfNodeRow> LoadShelfNodeRows(FolderDatabase& db, bool olderBuild = false);

// count rows (at least 1): rows beyond it are dropped, new rows are "RXNA" (cordavo3: "Ja") with
// "BRQ Master".
void ResizeShelfNodeRows(QList<ShelfNodeRow>& rows, int count, bool olderBuild = false);

// cordavo3's "Shelf abgesetzt" column.
inline constexpr const char* kRemoteYes = "Ja";
inline constexpr const char* kRemoteNo = "Nein";
// The ClockOutput a cordavo3 row stores: what it was loaded with while its clock cell shows that value
// (a 2 another program wrote stays 2), else 1 for "BRQ Master" and 0 for "Zentral".
int OlderClockCode(const ShelfNodeRow& row);
// cordavo3's double click on column 1 (remote yes/no) or 3 (clock) of row; cpci: the cPCI box is ticked.
// Column 1 toggles the row and makes every other row a remote shelf on board clock; column 3 toggles the
// clock unless the row is the cPCI main shelf.
void OlderShelfDoubleClick(QList<ShelfNodeRow>& rows, int row, int column, bool cpci);
// cordavo3's cPCI box clicked: the clock sources it implies (jt6100: the JT6100 box is ticked).
void OlderCpciClicked(QList<ShelfNodeRow>& rows, bool cpci, bool jt6100);
inline constexpr int kMaxShelfNodes = 84;

// A node number cell: empty passes unchanged; otherwise a whole number 0..999, padded to three digits.
// False with the (translated) message when it is not.
bool CheckNodeNumberCell(const QString& text, QString& padded, QString& message);

// A name as card data: one byte per character (its code in upper-case hex), "FF" bytes up to 30; longer
// names are cut to 30 characters. A character that needs more than one byte sets fault and gives "".
QString NameToCardData(const QString& name, QString& fault);

} // namespace cordavo
