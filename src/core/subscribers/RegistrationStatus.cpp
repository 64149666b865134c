/*
 * Asks the PBX for the registration state of each row in a handset list and carries the answers
 * back into the rows and the USER table. Run turns the rows into request lines built from one
 * template line, writes them to the work file and, unless offline, has them uploaded. parseAnswers
 * then reads the protocol file and finds each answer's row by board position and port, because an
 * answer carries no call number. RegistrationStatusFor turns the answered value into cell text and
 * a database value. The node database is opened read-only for the template choice and read-write
 * for the parsing, with the upload in between.
 */
#include "core/subscribers/RegistrationStatus.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CommandValues.h"
#include "core/link/TerminalSession.h"
#include "core/upload/ProtocolRecord.h"
#include "core/upload/WorkFileRun.h"
#include "platform/files/TextFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// Bytes per answer record in the protocol file, for the progress maximum.
constexpr int kProtocolBytesPerRecord = 390;

// Works on its own copy of the line and returns it unchanged when the placeholder does not occur,
// so a template without "$PORT$" is no error here.
QString ReplaceFirst(QString line, const QString& placeholder, const QString& value) {
    const qsizetype at = line.indexOf(placeholder);
    if (at >= 0) line.replace(at, placeholder.size(), value);
    return line;
}

} // namespace

// The same value can mean opposite things in the two modes: 0 is "Registriert" with registeredMode
// and "Nicht Registriert" without it. A caller must therefore pass the mode of the list the row
// belongs to.
RegistrationStatusEffect RegistrationStatusFor(bool registeredMode, int value) {
    RegistrationStatusEffect e;
    QString text;
    if (registeredMode) {
        text = value == 0 ? "Registriert" : value == 1 ? "Nicht Registriert" : "Fehler";
        // Only the answer 1 resets the stored state, to 0. With 0 or an unexpected value
        // registerStatus stays empty and the USER row is left as it is.
        if (value == 1) e.registerStatus = 0;
    } else {
        text = value == 0                   ? "Nicht Registriert"
               : (value == 2 || value == 3) ? "Im Gange"
               : value == 16                ? "Registriert"
                                            : "Fehler";
        // The raw value is stored whatever text was chosen: 16 is stored as 16, and a value shown
        // as "Fehler", such as 7, is stored as 7.
        e.registerStatus = value;
    }
    e.text = Translate(text) + ": " + QString::number(value);
    return e;
}

QString ExpandStatusRequest(const RegistrationListRow& row, const QString& line) {
    const ValueSource source{"USER", "Port", row.number};
    // For position "1-3-7" and port "12" the line gets LTU 3, slot 7 and port 12; the leading 1 is
    // not sent. The braces name the table, the field and the stored value the number was taken
    // from.
    const QString ltu = CheckedPosition(ExtractField(row.position, "-", 2), {"KRMB", "LTU", row.position});
    const QString slot = CheckedPosition(ExtractField(row.position, "-", 3), {"KRMB", "SLOT", row.position});
    const QString port = CheckedPosition(row.port, source);
    return ReplaceFirst(ReplaceFirst(ReplaceFirst(line, "$LTU$", ltu), "$SLOT$", slot), "$PORT$", port);
}

RegistrationStatusUpdate::RegistrationStatusUpdate(const QString& nodeFolder,
                                                   QList<RegistrationListRow>& rows, bool registeredMode,
                                                   bool offline, TLinkora* link)
    : folder_(nodeFolder), rows_(rows), registeredMode_(registeredMode), offline_(offline), link_(link) {}

void RegistrationStatusUpdate::memo(const QString& line) {
    if (OnMemo) OnMemo(line);
}

// Picks the template file by the two versions, the language and the numbering mode stored in
// GLOBAL. amoLang is handed back as well, because the protocol reader needs the same language
// later.
bool RegistrationStatusUpdate::readRequestLine(int& amoLang, QString& line) {
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    amoLang = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
    const TemplateSet set(db.QueryValue("SELECT PEXON_VERS FROM GLOBAL").toInt(),
                          db.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt(), amoLang);
    const bool virtualNumbering = db.QueryValue("SELECT NUNP_ACTIVE FROM GLOBAL").toInt() == 1;
    const QString file = set.File(TplRegisterSubscriberResult, virtualNumbering);
    QStringList lines;
    // Registered mode uses the second line of the template and the other mode the first, so the
    // required line count guards the index used below.
    if (!ReadTextLines(file, lines) || lines.size() < (registeredMode_ ? 2 : 1)) {
        memo(Translate("Fehler beim Öffnen der Datei") + " " + file);
        return false;
    }
    line = lines[registeredMode_ ? 1 : 0].trimmed();
    return true;
}

bool RegistrationStatusUpdate::Run() {
    if (NodeHeldReadOnly(folder_)) {
        memo(Translate("Die Datenbank ist schreibgeschützt.") + " " + folder_);
        return false;
    }
    int amoLang = 0;
    QString request;
    QStringList commands;
    try {
        if (!readRequestLine(amoLang, request)) return false;
        // std::as_const keeps the loop from detaching the caller's list. All lines are built
        // before the lock is taken, so one bad row stops the run before the work file is touched.
        for (const RegistrationListRow& row : std::as_const(rows_))
            commands << ExpandStatusRequest(row, request);
    } catch (const StoreError& e) {
        // A stored value that is not of its kind: nothing is sent for any row.
        memo(e.Message());
        return false;
    }
    // Stays in scope until Run returns and so covers the parsing too, not just the writing and the
    // upload.
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        BatchWorkLock::ReportBusy();
        return false;
    }
    Feedback fb;
    fb.OnNotice = [this](const Notice& n) { memo(n.translate ? Translate(n.text) : n.text); };
    if (!WriteWorkFile(commands, fb)) return false;

    // Offline counts as answered from the start, so the protocol file is parsed as it lies there.
    bool answered = offline_;
    TerminalSession session(link_);
    memo(Translate("Start Statusdaten lesen"));
    if (!offline_) {
        // The outcome's line below names why a run stopped: its notices are not told twice.
        Feedback runFeedback;
        // If Connect fails, the outcome keeps its initial values, and these decide both the memo
        // line and whether anything is parsed.
        UploadRunOutcome outcome;
        if (session.Connect())
            outcome = UploadRun({.Kind = PrtRegisterSubscriber, .Link = link_}, runFeedback);
        // Answers of this run, complete or not, are the PBX's word; without a run the protocol file still
        // holds an earlier run's answers, which must not pass for the current state.
        answered = outcome.Ran;
        if (!outcome.Completed) memo(UploadRunOutcomeText(outcome));
    }
    memo(Translate("Ende Statusdaten lesen"));
    if (!answered) return false;
    parseAnswers(amoLang);
    return true;
}

void RegistrationStatusUpdate::parseAnswers(int amoLang) {
    const qint64 size = ProtocolFileSize(PrtRegisterSubscriber);
    // An estimate by whole division: 3900 bytes give 10 steps, 1000 bytes give 2. An empty or
    // absent size gives 0.
    const int maximum = size > 0 ? int(size / kProtocolBytesPerRecord) : 0;
    int position = 0;
    if (OnProgress) OnProgress(0, maximum);
    memo(Translate("Start Log-Datei parsen"));
    ProtocolRecordReader reader;
    reader.SetLanguage(amoLang);
    if (!reader.Open(ProtocolFileName(PrtRegisterSubscriber))) {
        memo(Translate("Fehler beim Öffnen der Datei") + " " + ProtocolFileName(PrtRegisterSubscriber));
        return;
    }
    // The try encloses the whole loop, so a store error ends the parsing. Rows handled before it
    // keep their new status.
    try {
        FolderDatabase db(folder_, FolderDatabase::Mode::ReadWrite);
        for (QString record = reader.ReadProtocolRecord(); !record.isEmpty();
             record = reader.ReadProtocolRecord()) {
            // Built in the form of the row's position with a fixed leading 1: LTU 3 and slot 7
            // give "1-3-7". Rows whose position starts with another number find no answer.
            const QString where = QString("1-%1-%2").arg(reader.RecordLtu).arg(reader.RecordSlot);
            const QString port = QString::number(reader.RecordPort);
            const std::optional<qint64> value =
                reader.RecordIsWellFormed() ? HexFieldToInt(record, 0, 1, HexBigEndian) : std::nullopt;
            // Such a record is passed over without a memo line, a progress step or a question to
            // Aborted.
            if (value && IsHexFieldUnset(record, 0)) continue;
            memo(Translate("Statusdaten lesen für den Teilnehmer") + ": Slot: " + where + " Port: " + port);
            if (!value || !reader.HasLocation() || reader.RecordPort < 0) {
                memo("   |===> " + Translate("fehlerhafter Datensatz, nicht übernommen"));
            } else {
                RegistrationListRow* match = nullptr;
                for (RegistrationListRow& row : rows_) {
                    // Compared as trimmed text, not as numbers: a row with port "05" does not
                    // match an answer for port 5. The first matching row wins.
                    if (row.port.trimmed() == port && row.position.trimmed() == where) {
                        match = &row;
                        break;
                    }
                }
                const qint64 code = value.value_or(0); // set: the record is well formed
                const QString status = "   |===> status = " + QString::number(code);
                if (!match) {
                    memo(status + " " +
                         Translate("Teilnehmer befindet sich nicht in der Registrierungsliste"));
                } else {
                    const RegistrationStatusEffect effect = RegistrationStatusFor(registeredMode_, int(code));
                    match->status = effect.text;
                    // Tests whether a value is present, not whether it is nonzero: a 0 has to be
                    // written too.
                    if (effect.registerStatus)
                        db.Exec("UPDATE USER SET PP_REGISTER_STATUS = ? WHERE Rufnummer = ?",
                                {*effect.registerStatus, match->number});
                    memo(status);
                }
            }
            // Asked after the record has been applied, so an abort keeps what was read up to and
            // including it.
            if (Aborted && Aborted()) {
                memo(Translate("Statusaktualisierung abgebrochen!"));
                break;
            }
            if (OnProgress) OnProgress(++position, maximum);
        }
    } catch (const StoreError& e) {
        memo(Translate("Datenbankfehler") + ": " + e.Message());
    }
    reader.Close();
    // Skipped records, the rounded estimate or an abort can leave the position short of the
    // maximum; this brings the display to its end.
    if (OnProgress) OnProgress(maximum, maximum);
    memo(Translate("Ende Log-Datei parsen"));
}

} // namespace cordavo
