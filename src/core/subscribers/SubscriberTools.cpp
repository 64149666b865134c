#include "core/subscribers/SubscriberTools.h"

#include "core/boards/DummyPool.h"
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
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {number}).toInt() > 0)
        return false;
    if (!DummyTableExists(db)) return true;
    return db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Dummy WHERE RUFNU = ?"), {number}).toInt() == 0;
}

void MarkSubscriberDeleted(FolderDatabase& db, const QString& number) {
    const QString negated = QLatin1Char('-') + number;
    if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {negated}).toInt() >
        0) {
        db.Exec(QStringLiteral("DELETE FROM USER WHERE Rufnummer = ?"), {number});
        return;
    }
    db.Exec(
        QStringLiteral("UPDATE USER SET Status = COALESCE(Status, 0) + ?, Rufnummer = ? WHERE Rufnummer = ?"),
        {kSubscriberDeleted, negated, number});
}

void SubscriberDeleteCommands(JournalLines& lines, TGenerateParam& gen, const QString& nodeFolder, int board,
                              int master, int port) {
    if (RecordSet* boards = gen.Res.TableKRMB) boards->FindKey({board});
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

CommandResult WriteSubscriberDeleteCommands(const QString& nodeFolder, bool readOnly, int board, int master,
                                            int port, TGenerateParam& gen) {
    FolderDatabase db(nodeFolder,
                      readOnly ? FolderDatabase::Mode::ReadOnly : FolderDatabase::Mode::ReadWrite);
    return ApplyWithJournal(db, [&] {
        JournalLines lines(gen);
        SubscriberDeleteCommands(lines, gen, nodeFolder, board, master, port);
        return lines.Take();
    });
}

Result<QString> DeleteUserByNumber(const QString& nodeFolder, bool readOnly, const QString& number,
                                   TGenerateParam* gen, UsedPins* registry) {
    TGenerateParam own;
    try {
        FolderDatabase db(nodeFolder,
                          readOnly ? FolderDatabase::Mode::ReadOnly : FolderDatabase::Mode::ReadWrite);
        RecordSet users(db, QStringLiteral("USER"));
        users.Open();
        if (!users.FindKey({number})) return QString();
        const QString board = users.FieldByName("KRMB").AsString().trimmed();
        const QString cordlessPin = users.FieldByName("QMX_PIN").AsString().trimmed();
        const QString pbxPin = users.FieldByName("Pexon_PIN").AsString().trimmed();
        const bool inStep = users.FieldByName("Status").AsInteger() == 1;
        const int master = int(users.FieldByName("Master").AsInteger());
        const int port = int(users.FieldByName("Port").AsInteger());
        users.Close();

        if (inStep && !gen) {
            if (!own.OpenResources(nodeFolder, ContextSubscriber))
                return Result<QString>::Failure(nodeFolder + ": USER, GLOBAL, KRMB, BS");
            gen = &own;
        }
        const CommandResult done = ApplyWithJournal(db, [&] {
            QStringList lines;
            if (!board.isEmpty())
                db.Exec(QStringLiteral("UPDATE KRMB SET Status = 8 WHERE KRMB = ? AND Status = 1"), {board});
            if (inStep) {
                JournalLines journal(*gen);
                gen->Res.Number = number;
                SubscriberDeleteCommands(journal, *gen, nodeFolder, board.toInt(), master, port);
                lines = journal.Take();
            }
            MarkSubscriberDeleted(db, number);
            return lines;
        });
        own.CloseResources();
        if (!done) return Result<QString>::Failure(done.Error());
        if (registry) ReleasePins(*registry, cordlessPin, pbxPin);
        return board;
    } catch (const StoreError& e) {
        own.CloseResources();
        return Result<QString>::Failure(e.Message());
    }
}

} // namespace cordavo
