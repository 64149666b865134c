/*
 * Checks, loads and stores the rows of the virtual-node grid and assigns their access codes to
 * boards. A grid is meant to pass ValidateGrid before StoreVirtualNodeGridRows, which itself
 * checks nothing but text lengths. AssignVnacs accepts only codes found in the stored VirtualNodes
 * table, so new nodes have to be stored before their codes can be assigned. Both writers work in
 * one transaction, and database errors go on to the caller as StoreError.
 */
#include "core/boards/VirtualNodeGrid.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QSet>

namespace cordavo {

namespace {

// Digits 0 to 9 always pass, and extra names the further characters allowed. Empty text passes
// too, so callers that need content test for it themselves.
bool OnlyChars(const QString& text, const QString& extra) {
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') && !extra.contains(c)) return false;
    return true;
}

// Items joined by one separator: none empty, each a number within 0..max; at most maxItems (0: any).
bool IsNumberList(const QString& text, QChar separator, qint64 max, int maxItems) {
    if (text.isEmpty() || !OnlyChars(text, QString(separator))) return false;
    if (text.startsWith(separator) || text.endsWith(separator)) return false;
    // Together with the test of both ends this rules out empty items before the split: with "-" as
    // separator, "1--2" and "-1" fail, while "1-22-999" goes on to the range check.
    if (text.contains(QString(2, separator))) return false;
    const QStringList items = text.split(separator);
    if (maxItems > 0 && items.size() > maxItems) return false;
    for (const QString& item : items)
        if (!IsInRange(item, 0, max)) return false;
    return true;
}

} // namespace

bool IsValidVnid(const QString& text) {
    return IsNumberList(text, u'-', 999, 3);
}

bool IsValidVnac(const QString& text) {
    // Digits need no mention in the list because OnlyChars admits them itself. "A*12#" passes; an
    // inner blank fails.
    return !text.isEmpty() && text.size() <= 6 && OnlyChars(text, QStringLiteral("ABCDabcd*#"));
}

bool IsValidWabeList(const QString& text) {
    return text.isEmpty() || IsNumberList(text, u'&', 15, 0);
}

QString ValidateGrid(QList<VirtualNodeGridRow>& rows) {
    // All rows are trimmed before any check, so the pair comparison sees the final texts and the
    // caller stores them without outer blanks.
    for (VirtualNodeGridRow& row : rows) {
        row.vnid = row.vnid.trimmed();
        row.vnac = row.vnac.trimmed();
        row.wabe = row.wabe.trimmed();
    }
    for (const VirtualNodeGridRow& row : rows) {
        if (row.IsEmpty()) continue;
        // The WABE cell is not among the required ones and may stay empty.
        if (row.vnid.isEmpty() || row.vnac.isEmpty() || row.mark == VirtualNodeGridRow::NoMark)
            return Translate("Fields can not be empty.");
        if (!IsValidVnid(row.vnid))
            return Translate("Possible values for VNID: 1 to 3 single values (0-999), concatenated with -");
        if (!IsValidVnac(row.vnac))
            return Translate("Possible values for VNAC: 0-9,*,#,A-D, up to 6 characters");
        if (!IsValidWabeList(row.wabe))
            return Translate("Possible values for DPLN: 1 to 16 single values (0-15), concatenated with &");
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (rows[i].vnid == rows[j].vnid) return Translate("All VNIDs must be unique.");
            // Either code may be the shorter one, so both directions are tested: "12" conflicts
            // with "123" in whichever order they stand. Equal codes conflict as well.
            if (TextStartsWith(rows[i].vnac, rows[j].vnac) || TextStartsWith(rows[j].vnac, rows[i].vnac))
                return Translate("VNACs are in conflict.");
        }
    return QString();
}

QList<VirtualNodeGridRow> LoadVirtualNodeGridRows(const QString& dbDir) {
    QList<VirtualNodeGridRow> rows;
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    // Opened read-only, so a missing table is not made here but reported as an empty grid.
    if (!db.TableExists("VirtualNodes")) return rows;
    RecordSet table(db, "VirtualNodes");
    table.Open();
    // The mark is set for every loaded row: 1 gives Default and any other value NotDefault, so a
    // stored row never comes back with NoMark.
    for (; !table.Eof(); table.Next())
        rows.append({table.FieldByName("VNID").AsString(), table.FieldByName("VNAC").AsString(),
                     table.FieldByName("WABE").AsString(),
                     table.FieldByName("DEFAULT").AsInteger() == 1 ? VirtualNodeGridRow::Default
                                                                   : VirtualNodeGridRow::NotDefault});
    return rows;
}

void StoreVirtualNodeGridRows(const QString& dbDir, const QList<VirtualNodeGridRow>& rows) {
    // The store would cut a longer text to the field's width: refused instead.
    for (const VirtualNodeGridRow& row : rows)
        for (const auto& [name, value] :
             {std::pair{"VNID", &row.vnid}, {"VNAC", &row.vnac}, {"WABE", &row.wabe}})
            if (value->size() > VirtualNodesTableDef().Field(name)->size)
                throw StoreError(Translate("Der Wert ist zu lang für das Feld") + " " + name + ": " + *value);
    FolderDatabase db(dbDir);
    // The old rows are removed and the new ones added under one commit; an error in between leaves
    // the former table in force.
    Transaction transaction(db);
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    db.EmptyTable("VirtualNodes");
    RecordSet table(db, "VirtualNodes");
    table.Open();
    for (const VirtualNodeGridRow& row : rows) {
        if (row.IsEmpty()) continue;
        table.Append();
        table.FieldByName("VNID").SetAsString(row.vnid);
        table.FieldByName("VNAC").SetAsString(row.vnac);
        table.FieldByName("WABE").SetAsString(row.wabe);
        // NoMark is stored as 0 and loads again as NotDefault.
        table.FieldByName("DEFAULT").SetAsInteger(row.mark == VirtualNodeGridRow::Default ? 1 : 0);
        table.Post();
    }
    transaction.Commit();
}

QList<VnacAssignment> LoadVnacAssignments(const QString& dbDir) {
    QList<VnacAssignment> rows;
    RecordSet boards(dbDir, "KRMB", true);
    boards.Open();
    for (; !boards.Eof(); boards.Next())
        rows.append({boards.FieldByName("KRMB").AsString(), boards.FieldByName("VNAC").AsString()});
    return rows;
}

// Judges each row by itself: a refused row is reported and the others are still stored. When a
// board is named twice, the later accepted row wins.
QList<VnacRefusal> AssignVnacs(const QString& dbDir, const QList<VnacAssignment>& rows) {
    QList<VnacRefusal> refused;
    QSet<QString> defined;
    // Compared exactly, case included: a defined "A1" does not admit "a1". Without a VirtualNodes
    // table the set is empty and no code can pass.
    for (const VirtualNodeGridRow& node : LoadVirtualNodeGridRows(dbDir))
        defined.insert(node.vnac);
    FolderDatabase db(dbDir);
    Transaction transaction(db);
    RecordSet boards(db, "KRMB");
    boards.Open();
    for (const VnacAssignment& row : rows) {
        // Holds the untranslated text, which is translated when the refusal is recorded; null
        // means the row passed.
        const char* message = nullptr;
        if (row.vnac.isEmpty())
            message = TrNoop("VNR-Kennzahl (VNAC) kann nicht fehlen.");
        else if (!IsValidVnac(row.vnac))
            message = TrNoop("VNR-Kennzahl (VNAC) enthaelt ungueltige Zeichen.");
        else if (!defined.contains(row.vnac))
            message = TrNoop("VNR-Kennzahl (VNAC) ist in der virtuellen Knoten Tabelle nicht definiert.");
        if (message) {
            refused.append({row.board, Translate(message)});
            continue;
        }
        // The grid row names its board; a board that is no longer there is passed over.
        bool ok = false;
        const int krmb = row.board.toInt(&ok);
        // FindKey also places the cursor on the board that Edit then changes. A row passed over
        // here does not appear among the refusals.
        if (!ok || !boards.FindKey({krmb})) continue;
        boards.Edit();
        boards.FieldByName("VNAC").SetAsString(row.vnac);
        boards.Post();
    }
    transaction.Commit();
    return refused;
}

} // namespace cordavo
