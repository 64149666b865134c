#pragma once
#include <QList>
#include <QString>

namespace cordavo {

// The virtual-node editor's grid as values (VirtualNodes: VNID, VNAC, WABE, DEFAULT) and the assignment of
// access codes to the boards (KRMB.VNAC).

// 0 to 999, up to three of them joined by "-".
bool IsValidVnid(const QString& text);
// 1 to 6 characters, each a digit, A to D, a to d, "*" or "#".
bool IsValidVnac(const QString& text);
// Empty, or numbers 0 to 15 joined by "&".
bool IsValidWabeList(const QString& text);

struct VirtualNodeGridRow {
    enum Mark { NoMark = -1, NotDefault = 0, Default = 1 }; // the default cell: empty, "Nein", "Ja"
    QString vnid, vnac, wabe;
    Mark mark = NoMark;
    bool IsEmpty() const { return vnid.isEmpty() && vnac.isEmpty() && wabe.isEmpty() && mark == NoMark; }
    bool operator==(const VirtualNodeGridRow&) const = default;
};

// Trims the cells of every row (in place) and checks them; the translated error of the first row or pair
// that fails, empty when the grid may be stored.
QString ValidateGrid(QList<VirtualNodeGridRow>& rows);

// The rows in key order; none when the table is missing. Raises StoreError.
QList<VirtualNodeGridRow> LoadVirtualNodeGridRows(const QString& dbDir);
// Replaces the table's rows by the grid rows that are not empty, all or nothing (the table is made when
// missing). A text longer than its field is refused, never cut. Raises StoreError; the table is then as it
// was.
void StoreVirtualNodeGridRows(const QString& dbDir, const QList<VirtualNodeGridRow>& rows);

// One row of the assignment grid: the board number and the access code typed for it.
struct VnacAssignment {
    QString board;
    QString vnac;
};
struct VnacRefusal {
    QString board;
    QString message; // translated
};
// The boards and their access codes in key order. Raises StoreError.
QList<VnacAssignment> LoadVnacAssignments(const QString& dbDir);
// Stores the code of every row that passes (present, valid, defined in VirtualNodes) into its board, all
// rows that pass in one transaction; the refused rows in grid order. Raises StoreError (nothing stored then).
QList<VnacRefusal> AssignVnacs(const QString& dbDir, const QList<VnacAssignment>& rows);

} // namespace cordavo
