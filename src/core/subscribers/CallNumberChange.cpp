/*
 * Checks a new call number, then renames the subscriber's row and, for a Status above 0, builds
 * the journal commands in the same change. CheckNewCallNumber looks only at the form of the number
 * and the virtual node setup, so a number it accepts can still be refused by ChangeCallNumber
 * because another row has it. ChangeCallNumber does not rely on CanChangeCallNumber having run: it
 * reads the row and its board again. Inside the change the order counts: the row is renamed first,
 * because the generator then looks it up under the new number.
 */
#include "core/subscribers/CallNumberChange.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/SubscriberJournal.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

QString InvalidNumberText() {
    return Translate("Die eingegebene Rufnummer ist ungültig.");
}

// Accepts ASCII digits only, so digits of other scripts and signs fail. An empty text passes, as
// the loop finds nothing to object to.
bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

struct Subscriber {
    int board = 0;
    int port = 0;
    bool master = false;
    int status = 0;
    QString wabe;
};

// Port 152 counts whatever Master holds, port 88 only when Master is stored as 0. A NULL Master
// would also turn into 0 through toInt(), which is why the raw value is passed in and s.master is
// not enough.
bool IsDeregistrationPlace(const Subscriber& s, const QVariant& master) {
    return s.port == 152 || (s.port == 88 && !master.isNull() && master.toInt() == 0);
}

} // namespace

NewCallNumberVerdict CheckNewCallNumber(const QString& nodeFolder, const QString& text, bool virtualNumbering,
                                        const QString& subscriberWabe) {
    NewCallNumberVerdict verdict;
    // A leading minus marks a deleted subscriber's row: never a number to rename to.
    if (!IsValidCallNumber(text, virtualNumbering) || !AllDigits(text)) {
        verdict.message = InvalidNumberText();
        return verdict;
    }
    QString bare = text;
    if (virtualNumbering) {
        if (!HasVirtualNodePrefix(nodeFolder, text)) {
            verdict.message = Translate(
                "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten konfiguriert.");
            return verdict;
        }
        // An id that stays empty skips the dial-plan group check, and the number goes on to the
        // zero test.
        QString vnid;
        GetVirtualNodeId(nodeFolder, text, vnid);
        if (!vnid.isEmpty() && !VirtualNodeHasWabe(nodeFolder, vnid, subscriberWabe)) {
            QString vnac;
            GetVirtualNodePrefix(nodeFolder, text, vnac);
            verdict.message = Translate("Fuer Rufnummer ") +
                              Translate("ist der Virtuelle Knoten mit Kennzahl ") + " " + vnac +
                              Translate(" nicht konfiguriert für WABE") + ": " + subscriberWabe;
            return verdict;
        }
        bare = StripVirtualNodePrefix(nodeFolder, text);
    }
    // Tests what is left after the prefix: with a prefix of 12, the text 12000 leaves 000 and is
    // refused. toLongLong() also gives 0 for an empty rest and for digits that overflow 64 bits,
    // so those end here too.
    if (bare.toLongLong() == 0) {
        verdict.message = InvalidNumberText();
        verdict.clearEdit = true;
        return verdict;
    }
    verdict.accepted = true;
    return verdict;
}

bool CanChangeCallNumber(const QString& nodeFolder, const QString& number) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // The inner join drops a subscriber whose KRMB is NULL or names no existing board, so one
    // count answers both conditions.
    return db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER JOIN KRMB ON KRMB.KRMB = USER.KRMB WHERE "
                                        "USER.Rufnummer = ?"),
                         {number})
               .toInt() > 0;
}

Result<CallNumberOutcome> ChangeCallNumber(const QString& nodeFolder, bool readOnly,
                                           const CallNumberChange& change) {
    if (readOnly) return Result<CallNumberOutcome>::Failure(Translate("Die Datenbank ist schreibgeschützt."));
    try {
        FolderDatabase db(nodeFolder);
        Subscriber s;
        // Kept beside s.master because that flag cannot tell a NULL Master from a stored 0, and
        // the deregistration test needs the difference.
        QVariant masterValue;
        {
            Query row(
                db, QStringLiteral("SELECT KRMB, Port, Master, Status, WABE FROM USER WHERE Rufnummer = ?"));
            row.SetParams({change.oldNumber});
            row.Open();
            if (row.Eof()) return CallNumberOutcome::NotFound;
            s.board = int(row.FieldByName("KRMB").AsInteger());
            s.port = int(row.FieldByName("Port").AsInteger());
            masterValue = row.FieldByName("Master").Value();
            // A NULL Master or a value other than 1 selects the slave templates further down.
            s.master = !masterValue.isNull() && masterValue.toInt() == 1;
            s.status = int(row.FieldByName("Status").AsInteger());
            s.wabe = row.FieldByName("WABE").AsString().trimmed();
        }
        if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM KRMB WHERE KRMB = ?"), {s.board}).toInt() == 0)
            return CallNumberOutcome::NotFound;
        // The subscriber's own row is not excluded, so a new number equal to the old one is
        // refused as already present.
        if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?"), {change.newNumber})
                .toInt() > 0)
            return Result<CallNumberOutcome>::Failure(
                Translate("Die gewählte Rufnummer ist schon vorhanden."));
        // A slave's command names its master; looked up while the row still has its old number.
        QString masterNumber;
        if (!s.master && s.status > 0) GetMasterCallNumber(change.oldNumber, nodeFolder, masterNumber);

        const CommandResult done = ApplyWithJournal(db, [&]() -> QStringList {
            // Must come before the generator part, whose FindKey on TableUser searches for the new
            // number.
            db.Exec(QStringLiteral("UPDATE USER SET Rufnummer = ? WHERE Rufnummer = ?"),
                    {change.newNumber, change.oldNumber});
            QStringList lines;
            // With Status 0 or below no command is made: the list stays empty, while the row and
            // status updates still take place.
            if (s.status > 0) {
                TGenerateParam gen;
                if (!gen.OpenResources(nodeFolder, ContextSubscriber))
                    throw StoreError(nodeFolder + ": USER, GLOBAL, KRMB, BS");
                gen.Res.VirtualNumbering = change.virtualNumbering;
                gen.Res.OldNumber = change.oldNumber;
                gen.Res.Number = change.newNumber;
                gen.Res.Port = s.port;
                gen.Res.MasterNumber = masterNumber;
                // The templates are expanded from the current rows of these tables, so both are
                // positioned before the first journal.Template call.
                gen.Res.TableKRMB->FindKey({s.board});
                gen.Res.TableUser->FindKey({change.newNumber});
                JournalLines journal(gen);
                if (!change.virtualNumbering) {
                    journal.Template(s.master ? TplTlnmRufnuChange : TplTlnsRufnuChange);
                } else {
                    // The lines for a newly made station come before the rename lines and those
                    // for a removed station after them. The stations are counted by the number
                    // without its virtual node prefix.
                    if (AddWabeStation(nodeFolder, StripVirtualNodePrefix(nodeFolder, change.newNumber),
                                       s.wabe))
                        journal.Template(s.master ? TplTlnmRuChaNUNAddWabe : TplTlnsRuChaNUNAddWabe);
                    journal.Template(s.master ? TplTlnmRuChaNUN : TplTlnsRuChaNUN);
                    if (RemoveWabeStation(nodeFolder, StripVirtualNodePrefix(nodeFolder, change.oldNumber),
                                          s.wabe))
                        journal.Template(s.master ? TplTlnmRuChaNUNDelWabe : TplTlnsRuChaNUNDelWabe);
                }
                lines = journal.Take();
            }
            if (IsDeregistrationPlace(s, masterValue))
                db.Exec(QStringLiteral("UPDATE KRMB SET DEREG_NR = ? WHERE KRMB = ?"),
                        {change.newNumber, s.board});
            // GLOBAL 2 and a generated board 8, merged as SetRecordStatus merges a flag.
            db.Exec(QStringLiteral("UPDATE GLOBAL SET Status = (Status & ~1) | 2 WHERE Status > 0"));
            // Clears bit 1 and sets bit 8 while keeping the others: 1 becomes 8, and 3 becomes 2 |
            // 8 = 10. A board with Status 0 or NULL is left alone. This runs even when the
            // subscriber itself produced no commands.
            db.Exec(
                QStringLiteral("UPDATE KRMB SET Status = (Status & ~1) | 8 WHERE KRMB = ? AND Status > 0"),
                {s.board});
            return lines;
        });
        if (!done) return Result<CallNumberOutcome>::Failure(done.Error());
        return CallNumberOutcome::Changed;
    } catch (const StoreError& e) {
        // Covers the lookups made before ApplyWithJournal as well, so callers get a failure result
        // for a StoreError instead of an exception.
        return Result<CallNumberOutcome>::Failure(e.Message());
    }
}

} // namespace cordavo
