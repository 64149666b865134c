/*
 * Answers whether a call number is free and takes subscribers out of the node's tables together
 * with the commands that remove them from the PBX. DeleteUserRows drives a deletion: it copies
 * what it needs from the USER row, updates the board, has SubscriberDeleteCommands build the
 * commands and calls MarkSubscriberDeleted last. That order is needed because the commands look
 * the subscriber up by its plain number, which the marking removes from USER.
 */
#include "core/subscribers/SubscriberTools.h"

#include "core/base/Translation.h"
#include "core/db/DummyTable.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/SubscriberJournal.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

bool IsNumberFree(FolderDatabase& db, const QString& number) {
    // A row marked as deleted holds "-" in front of its number, so it does not match here and the
    // number counts as free.
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {number}).toInt() > 0)
        return false;
    if (!DummyTableExists(db)) return true;
    return db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Dummy WHERE RUFNU = ?"), {number}).toInt() == 0;
}

bool IsNumberFree(const QString& nodeFolder, const QString& number) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return IsNumberFree(db, number);
}

void MarkSubscriberDeleted(FolderDatabase& db, const QString& number) {
    const QString negated = QLatin1Char('-') + number;
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {negated}).toInt() >
        0) {
        // Status is not looked at here: the row already waiting under the negated number stays,
        // and a second one beside it would share that number.
        db.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {number});
        return;
    }
    // COALESCE is needed because NULL plus a number stays NULL in SQL. A row 4711 with Status 1
    // becomes -4711 with 16385, one with an empty Status gets 16384.
    db.Exec(
        QStringLiteral("UPDATE USER SET Status = COALESCE(Status, 0) + ?, Rufnummer = ? WHERE Rufnummer = ?"),
        {kSubscriberDeleted, negated, number});
}

void SubscriberDeleteCommands(JournalLines& lines, TGenerateParam& gen, const QString& nodeFolder, int board,
                              int master, int port) {
    if (RecordSet* boards = gen.Res.TableKRMB) boards->FindKey({board});
    // The templates read the subscriber's own row (its port): the table may stand on any other row.
    if (RecordSet* users = gen.Res.SubscriberTable();
        users && users->IsOpen() && !users->FindKey({gen.Res.Number})) {
        // The open table may lack a row written since it was read, so the number is looked for
        // once more after a refresh before the deletion fails.
        users->Refresh();
        if (!users->FindKey({gen.Res.Number}))
            throw StoreError(Translate("Die Rufnummer existiert nicht") + ": " + gen.Res.Number);
    }
    gen.Res.Port = port;
    lines.Template(master == 1 ? TplTlnlm : TplTlnls);
    if (!gen.Res.VirtualNumbering) {
        lines.Template(Tpltlnlwabe);
        return;
    }
    const QString number = gen.Res.Number;
    const QString wabe = GetNumberWabe(nodeFolder, number, true);
    if (RemoveWabeStation(nodeFolder, StripVirtualNodePrefix(nodeFolder, number), wabe))
        lines.Template(TpltlnlwabeNUN);
}

DeletedUser DeleteUserRows(FolderDatabase& db, const QString& nodeFolder, const QString& number,
                           TGenerateParam* gen) {
    DeletedUser deleted;
    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    if (!users.FindKey({number})) return deleted;
    deleted.found = true;
    deleted.board = users.FieldByName("KRMB").AsString().trimmed();
    deleted.cordlessPin = users.FieldByName("QMX_PIN").AsString().trimmed();
    deleted.pbxPin = users.FieldByName("Pexon_PIN").AsString().trimmed();
    // Exactly 1 counts; with another Status the row is still marked, but no commands are made and
    // lines stays empty.
    const bool inStep = users.FieldByName("Status").AsInteger() == 1;
    const int master = int(users.FieldByName("Master").AsInteger());
    const int port = int(users.FieldByName("Port").AsInteger());
    users.Close();

    TGenerateParam own;
    if (inStep && !gen) {
        if (!own.OpenResources(nodeFolder, ContextSubscriber))
            throw StoreError(nodeFolder + ": USER, GLOBAL, KRMB, BS");
        gen = &own;
    }
    try {
        // The board is updated whether or not the subscriber is in step; a board with a Status
        // other than 1 keeps it.
        if (!deleted.board.isEmpty())
            db.Exec(QStringLiteral("UPDATE KRMB SET Status = 8 WHERE KRMB = ? AND Status = 1"),
                    {deleted.board});
        if (inStep) {
            JournalLines journal(*gen);
            gen->Res.Number = number;
            SubscriberDeleteCommands(journal, *gen, nodeFolder, deleted.board.toInt(), master, port);
            deleted.lines = journal.Take();
        }
        MarkSubscriberDeleted(db, number);
    } catch (...) {
        // Closes the generator made for this call, while one passed in by the caller stays open.
        // The exception goes on so that the caller can roll back its transaction.
        own.CloseResources();
        throw;
    }
    own.CloseResources();
    return deleted;
}

} // namespace cordavo
