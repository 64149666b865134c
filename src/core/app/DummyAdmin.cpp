/*
 * Adds entries to and deletes them from a node's Dummy table, keeping the matching dial-plan lines
 * in step with the rows. An add or a delete makes its checks first, then expands the template
 * lines, and last hands those lines and a callback that changes the table to ApplyWithJournal. The
 * order matters: a refusal or a template failure returns before the table is touched.
 */
#include "core/app/DummyAdmin.h"

#include "core/base/Translation.h"
#include "core/boardchanges/BoardCommandWriter.h"
#include "core/boards/DummyList.h"
#include "core/db/DummyTable.h"
#include "core/db/DbAdmin.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

namespace cordavo {

namespace {

constexpr const char* kAddCaption = TrNoop("Dummy hinzufügen");
constexpr const char* kDeleteCaption = TrNoop("Dummy löschen");

// The caption is passed as untranslated source text and translated here, while text must arrive
// ready to show.
void Tell(const char* caption, const QString& text, MessageKind kind = MessageKind::Warning) {
    MessageRequest request;
    request.kind = kind;
    request.caption = Translate(caption);
    request.text = text;
    Ui().ShowMessage(request);
}

} // namespace

// One writer serves all the numbers, so its lines collect in the order of the list.
QStringList DummyWabeLines(const QString& dbDir, int templateNumber, const QStringList& numbers) {
    BoardCommandWriter writer(dbDir);
    TGenerateParam& gen = writer.Gen();
    gen.Res.Context = ContextSubscriber;
    // The plain templates, whatever the numbering plan; no station is counted.
    gen.Res.VirtualNumbering = false;
    for (const QString& number : numbers) {
        // Template takes only the template number, so the dummy's number has to be in the shared
        // parameters before each expansion.
        gen.Res.Number = number;
        writer.Template(templateNumber);
    }
    return writer.Lines();
}

bool AddDummy(const QString& dbDir, const QString& number) {
    try {
        if (IsNumberInUse(dbDir, number)) {
            Tell(kAddCaption,
                 Translate("Der Dummy ") + number +
                     Translate(" kann nicht hinzugefügt werden, da die Rufnummer schon vergeben ist."));
            return false;
        }
    } catch (const StoreError& e) {
        // A failed lookup ends the add, because the number cannot be taken as free when the store
        // gave no answer.
        Tell(kAddCaption, e.Message(), MessageKind::Error);
        return false;
    }
    QStringList lines;
    try {
        lines = DummyWabeLines(dbDir, Tpltlnwabe, {number});
    } catch (const std::exception&) {
        Tell(kAddCaption,
             Translate("Der Dummy wurde nicht hinzugefügt, da ein Fehler bei der generierung von WABE "
                       "aufgetreten ist."),
             MessageKind::Error);
        return false;
    }
    FolderDatabase db(dbDir);
    const CommandResult result = ApplyWithJournal(db, lines, [&] {
        // Must come before the record set is opened, so that a node without the table has one by
        // then.
        EnsureDummyTable(db);
        RecordSet dummies(db, QStringLiteral("Dummy"));
        dummies.Open();
        dummies.Append();
        dummies.FieldByName("RUFNU").SetAsString(number);
        // Status 0 marks the dummy as free; DeleteDummy refuses a row whose status is 1.
        dummies.FieldByName("Status").SetAsInteger(0);
        dummies.Post();
    });
    if (!result) {
        Tell(kAddCaption,
             Translate("Der Dummy wurde nicht hinzugefügt, da ein Fehler bei der generierung von WABE "
                       "aufgetreten ist.") +
                 "\n" + result.Error(),
             MessageKind::Error);
        return false;
    }
    return true;
}

// A refused number does not end the block: with 200 to 203 and 201 already in use, AddDummy runs
// four times and the result is 3.
int AddDummyBlock(const QString& dbDir, qint64 first, qint64 last) {
    int added = 0;
    for (qint64 n = first; n <= last; ++n)
        if (AddDummy(dbDir, QString::number(n))) ++added;
    return added;
}

bool DeleteDummy(const QString& dbDir, int row) {
    const QList<DummyRow> rows = LoadDummyRows(dbDir);
    if (rows.isEmpty()) {
        Tell(kDeleteCaption, Translate("Kein Dummy vorhanden"));
        return false;
    }
    // The index comes from the caller and must be checked before rows is read with it.
    if (row < 0 || row >= rows.size()) return false;
    if (rows[row].status == QLatin1String("1")) {
        Tell(kDeleteCaption, Translate("Der Dummy kann nicht gelöscht werden, da er verwendet wird"));
        return false;
    }
    const QString number = rows[row].number;
    QStringList lines;
    try {
        // This template name differs by one letter from the one AddDummy uses; exchanging them
        // would journal the wrong lines.
        lines = DummyWabeLines(dbDir, Tpltlnlwabe, {number});
    } catch (const std::exception& e) {
        Tell(kDeleteCaption, QString::fromStdString(e.what()), MessageKind::Error);
        return false;
    }
    FolderDatabase db(dbDir);
    const CommandResult result = ApplyWithJournal(db, lines, [&] {
        // The row by its place in table order: the table has no key.
        RecordSet dummies(db, QStringLiteral("Dummy"));
        dummies.Open();
        // Row 2 means two steps, ending on the third record; a table that has become shorter stops
        // the loop at its end.
        for (int i = 0; i < row && !dummies.Eof(); ++i)
            dummies.Next();
        // The table may have changed since LoadDummyRows read it, so the number is compared again
        // before the delete; otherwise another dummy's row could go while the lines name this one.
        if (dummies.Eof() || dummies.FieldByName("RUFNU").AsString() != number)
            throw StoreError(Translate("Der Dummy wurde inzwischen geändert:") + " " + number);
        dummies.Delete();
    });
    if (!result) {
        Tell(kDeleteCaption, result.Error(), MessageKind::Error);
        return false;
    }
    return true;
}

} // namespace cordavo
