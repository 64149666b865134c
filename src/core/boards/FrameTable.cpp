/*
 * Reads and replaces the node's frame table and tells whether boards and subscribers are through
 * their generation. StoreFrameRows works in two passes: it parses and checks the rows in memory,
 * then empties and refills Frames inside one transaction, so refused input never reaches the
 * database. GenerateDeltaForMultiBRQTable flags the boards for a delta, but only after a change
 * and with QDCL on. The two generation tests walk record sets passed in by the caller and leave
 * their cursors moved.
 */
#include "core/boards/FrameTable.h"

#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QSet>

namespace cordavo {

namespace {

constexpr int kTextWidth = 20; // Part_No and Frame_Type

// The whole trimmed text must be a number: " 12 " gives 12, while "12a" and an empty cell return
// false.
bool ToInt(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A live subscriber whose Status says it still waits for a generation.
bool SubscriberPending(RecordSet& users) {
    const Field status = users.FieldByName("Status");
    for (users.First(); !users.Eof(); users.Next()) {
        // A blank Status is passed over before it is read as a number. Of the others, 1 is done, 8
        // is pending, and 16384 or more is not live.
        if (status.IsNull()) continue;
        const qint64 value = status.AsInteger();
        if (value < 16384 && value != 1) return true;
    }
    return false;
}

} // namespace

const QStringList& FramePartNumbers() {
    static const QStringList list{"M7334-X", "M7361-X10", "M7346-X", "M7358-X", "M7373-X10", "M7412-X"};
    return list;
}

const QStringList& FrameTypeNames() {
    static const QStringList list{"TM90K", "TM90Z",    "TM50Z",   "R90QZ",  "R90QK",
                                  "PXNK",  "VK820016", "VK82006", "DULM27", "VORKAN"};
    return list;
}

QList<FrameRow> LoadFrameRows(const QString& dbDir) {
    RecordSet frames(dbDir, "Frames", true);
    frames.Open();
    QList<FrameRow> rows;
    for (; !frames.Eof(); frames.Next())
        rows.append({frames.FieldByName("LTU").AsString(), frames.FieldByName("Part_No").AsString(),
                     frames.FieldByName("Frame_Type").AsString(), frames.FieldByName("XGTXID").AsString(),
                     frames.FieldByName("XGTXSHLF").AsString()});
    return rows;
}

bool StoreFrameRows(const QString& dbDir, const QList<FrameRow>& rows, QString& error) {
    error.clear();
    struct Checked {
        int ltu = 0;
        const FrameRow* row = nullptr;
        QVariant id, shelf;
    };
    QList<Checked> checked;
    QSet<int> seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FrameRow& row = rows[i];
        // Skipped rows still count in i, so the row number in a message matches the list as given:
        // after one blank row the next is row 2.
        if (row.ltu.trimmed().isEmpty()) continue;
        const QString where = Translate("Zeile") + " " + QString::number(i + 1) + ": ";
        Checked c;
        c.row = &row;
        if (!ToInt(row.ltu, c.ltu)) {
            error = where + Translate("LTU ist keine ganze Zahl.");
            return false;
        }
        // Compared as numbers, not as text, so "7" and "07" are the same LTU.
        if (seen.contains(c.ltu)) {
            error = where + Translate("Die LTU ist schon vorhanden:") + " " + QString::number(c.ltu);
            return false;
        }
        seen.insert(c.ltu);
        for (auto [cell, value] : {std::pair{&row.xgtxId, &c.id}, std::pair{&row.xgtxShlf, &c.shelf}}) {
            // An empty cell leaves its QVariant invalid, which keeps it apart from a typed 0.
            if (cell->trimmed().isEmpty()) continue;
            int number = 0;
            if (!ToInt(*cell, number)) {
                error = where + Translate("XGTXID und XGTXSHLF müssen ganze Zahlen sein.");
                return false;
            }
            *value = number;
        }
        if (row.partNo.size() > kTextWidth || row.frameType.size() > kTextWidth) {
            error = where + Translate("Sachnummer und Frametyp haben höchstens 20 Zeichen.");
            return false;
        }
        checked.append(c);
    }
    FolderDatabase db(dbDir);
    Transaction transaction(db);
    // Emptying and refilling share the transaction; a failure in between must not cost the table
    // its earlier rows.
    db.EmptyTable("Frames");
    RecordSet frames(db, "Frames");
    frames.Open();
    for (const Checked& c : checked) {
        frames.Append();
        frames.FieldByName("LTU").SetAsInteger(c.ltu);
        frames.FieldByName("Part_No").SetAsString(c.row->partNo);
        frames.FieldByName("Frame_Type").SetAsString(c.row->frameType);
        frames.FieldByName("XGTXID").SetValue(c.id);
        frames.FieldByName("XGTXSHLF").SetValue(c.shelf);
        frames.Post();
    }
    transaction.Commit();
    return true;
}

bool IsQdclOn(const QString& dbDir) {
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    // Anything but the text 1 counts as on, a null value included, because it turns into an empty
    // string.
    return db.QueryValue("SELECT QDCL FROM GLOBAL").toString() != QLatin1String("1");
}

int GenerateDeltaForMultiBRQTable(const QString& dbDir, bool changed) {
    // Without a change the database is not even opened.
    if (!changed || !IsQdclOn(dbDir)) return 0;
    FolderDatabase db(dbDir);
    Transaction transaction(db);
    RecordSet boards(db, "KRMB");
    boards.Open();
    int flagged = 0;
    for (; !boards.Eof(); boards.Next()) {
        if (!SetRecordStatus(boards, 32)) {
            // SetRecordStatus swallows the error; the whole flagging is undone with it.
            transaction.Rollback();
            throw StoreError(Translate("Die Baugruppen konnten nicht markiert werden."));
        }
        ++flagged;
    }
    transaction.Commit();
    return flagged;
}

// First() rewinds, because the caller's cursor may stand anywhere. An empty board table passes,
// and the subscribers are looked at only when no board has failed.
bool AllBoardsGenerated(RecordSet& boards, RecordSet& users) {
    const Field status = boards.FieldByName("Status");
    for (boards.First(); !boards.Eof(); boards.Next())
        if (status.AsInteger() != 1) return false;
    return !SubscriberPending(users);
}

// A board with Status 32 passes here but fails AllBoardsGenerated.
bool NoBoardPendingFirstGeneration(RecordSet& boards, RecordSet& users) {
    const Field status = boards.FieldByName("Status");
    for (boards.First(); !boards.Eof(); boards.Next())
        if (status.IsNull() || status.AsInteger() == 0) return false;
    return !SubscriberPending(users);
}

} // namespace cordavo
