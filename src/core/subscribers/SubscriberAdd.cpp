/*
 * Takes a new subscriber from first values to stored row. NewSubscriberValues settles the service
 * values shared by a run, PrepareNewSubscriber copies them and adds number, board, port and PINs,
 * and AddNewSubscriber checks that result with NewNumberRefusal before appending the rows inside
 * one journal transaction. UsedPins links the steps: PrepareNewSubscriber only reads it and
 * AddNewSubscriber updates it after a successful store. Each subscriber must therefore be stored
 * before the next is prepared, or two of them could get the same PIN.
 */
#include "core/subscribers/SubscriberAdd.h"

#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberRecords.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// Kept untranslated here and translated when the row is written, so the stored name follows the
// language in force at that moment.
constexpr const char* kRegistrationName = TrNoop("REGISTRIERTEILNEHMER");
constexpr int kComfortHandset = 1;

QString Text(RecordSet& rs, const char* field) {
    return rs.FieldByName(field).AsString().trimmed();
}

QString ValueText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Null, blank and non-numeric values all become -1, the edits' mark for no selection, while a
// stored 0 stays a real choice.
int IndexOrNone(const QVariant& value) {
    bool ok = false;
    const int i = value.toInt(&ok);
    return value.isNull() || !ok ? -1 : i;
}

// Overwrites value even on failure, where toInt gives 0, so callers have to test the result before
// using it.
bool IsInteger(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// The first live subscriber whose number begins with number or that number begins with (equal included).
QString OverlappingNumber(FolderDatabase& db, const QString& number) {
    // The two substr tests cover both directions. For a new number 4711, an existing 47 matches
    // because the first two digits of 4711 are 47, and an existing 471100 matches because its
    // first four digits are 4711. An equal number satisfies both. The CAST leaves out rows whose
    // number is not a positive integer. No match gives an empty string.
    return db
        .QueryValue(
            QStringLiteral("SELECT trim(Rufnummer) FROM USER WHERE ") + kLiveSubscriber +
                QStringLiteral(" AND CAST(Rufnummer AS INTEGER) > 0 AND (substr(?, 1, "
                               "length(trim(Rufnummer))) = trim(Rufnummer) OR substr(trim(Rufnummer), "
                               "1, ?) = ?) ORDER BY Rufnummer LIMIT 1"),
            {number, number.size(), number})
        .toString();
}

// The service values of a template onto the edits.
void TakeTemplate(SubscriberEdits& v, const SubscriberTemplate& t, bool dataSubscribers) {
    v.handset = IndexOrNone(t.Value("HandSet"));
    v.rngi = ValueText(t.Value("RNGI"));
    // The missed-call setting has no "none" state here: a blank template value (-1) is raised to
    // 0, unlike handset and rngz1, which keep -1.
    v.missedCalls = qMax(0, IndexOrNone(t.Value("STORECALL")));
    v.cos1 = ValueText(t.Value("COS1"));
    v.cos2 = ValueText(t.Value("COS2"));
    v.lcoss1 = ValueText(t.Value("LCOSS1"));
    v.lcoss2 = ValueText(t.Value("LCOSS2"));
    v.lcosd1 = ValueText(t.Value("LCOSD1"));
    v.lcosd2 = ValueText(t.Value("LCOSD2"));
    v.wabe = ValueText(t.Value("WABE"));
    v.vbz = ValueText(t.Value("VBZ"));
    v.rngz1 = IndexOrNone(t.Value("RNGZ1"));
    v.rngz2 = ValueText(t.Value("RNGZ2"));
    // A stored 0 means no value for this field, so the edit is left empty rather than showing the
    // digit.
    if (v.rngz2 == QLatin1String("0")) v.rngz2.clear();
    v.authClass = ValueText(t.Value("PP_AuthorityClass"));
    // Replaces the service configuration of the run with the template's own, and forces 0 while
    // data subscribers are switched off.
    v.dataService = dataSubscribers ? qMax(0, IndexOrNone(t.Value("User_MDC_Config"))) : 0;
    v.templateId = t.id;
}

// Decides whether the shown subscriber can serve as a source. rngi counts only where it is entered
// as a number, and rngz1, rngz2 and authClass may be blank without making the set incomplete.
bool ServiceValuesComplete(const SubscriberEdits& v, bool rngiAsNumber) {
    for (const QString* text :
         {&v.cos1, &v.cos2, &v.lcoss1, &v.lcoss2, &v.lcosd1, &v.lcosd2, &v.wabe, &v.vbz})
        if (text->trimmed().isEmpty()) return false;
    return v.handset >= 0 && v.missedCalls >= 0 && (!rngiAsNumber || !v.rngi.trimmed().isEmpty());
}

// The node's defaults for new subscribers.
void TakeGlobalDefaults(SubscriberEdits& v, RecordSet& global, bool rngiAsNumber) {
    // Overwrites the whole set, not just the gaps, so values of the shown subscriber and of GLOBAL
    // are not mixed. authClass is the exception and stays as the caller left it.
    v.handset = kComfortHandset;
    v.rngi = rngiAsNumber ? QStringLiteral("10") : QStringLiteral("1");
    // Reads v.dataService, so the caller must have set it before this call; otherwise a data
    // subscriber would get the voice classes COS1 and COS2.
    const bool data = v.dataService != 0;
    v.cos1 = Text(global, data ? "COS1_DATA" : "COS1");
    v.cos2 = Text(global, data ? "COS2_DATA" : "COS2");
    v.lcoss1 = Text(global, "LCOSS1");
    v.lcoss2 = Text(global, "LCOSS2");
    v.lcosd1 = Text(global, "LCOSD1");
    v.lcosd2 = Text(global, "LCOSD2");
    v.rngz2 = Text(global, "RNGZ2");
    v.wabe = Text(global, "WABE");
    v.vbz = Text(global, "VBZ");
    v.rngz1 = IndexOrNone(global.FieldByName("RNGZ1").Value());
    v.missedCalls = qMax(0, int(global.FieldByName("STORECALL").AsInteger()));
}

} // namespace

QString CreateRegUser(FolderDatabase& db, UsedPins* registry) {
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    const QString number = Text(global, "BRQ_REGNR");
    if (number.isEmpty()) return {};
    // Looks at every row, not just live ones: a row of any status that holds the number prevents a
    // second one.
    if (db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {number}).isValid())
        return {};
    // The number goes into the commands that create the subscriber.
    if (!IsValidCallNumber(number, true))
        throw StoreError(Translate("Ungültige Rufnummer des Registrierteilnehmers:") + " \"" + number + "\"");
    const int pinLength = int(global.FieldByName("PIN_LAE").AsInteger());
    RecordSet users(db, QStringLiteral("USER"));
    // The filter matches no row at this point, so the set opens empty and serves just for the
    // append.
    users.SetFilter(QStringLiteral("Rufnummer = ?"), {number});
    users.Open();
    users.Append();
    auto set = [&users](const char* field, const QVariant& value) {
        users.FieldByName(field).SetValue(value);
    };
    auto copy = [&](const char* field) {
        // Blank text in GLOBAL is stored as null, so the new row does not carry empty strings.
        const QVariant value = global.FieldByName(field).Value();
        set(field, value.isNull() || value.toString().trimmed().isEmpty() ? QVariant() : value);
    };
    // The PIN is the tail of the number: 4711 with a PIN length of 3 gives 711. A length of 0, or
    // one longer than the number, gives the whole number.
    const QString pbxPin = pinLength > 0 ? number.right(pinLength) : number;
    set("Rufnummer", number);
    set("Master", 1);
    set("Name", Translate(kRegistrationName));
    set("Pexon_PIN", pbxPin);
    for (const char* field :
         {"TAPRO", "COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "RNGZ2", "RNGZ1", "WABE", "VBZ"})
        copy(field);
    set("SECR_PHONE", 1);
    set("RNGI", global.FieldByName("PEXON_VERS").AsInteger() > 5 ? "10" : "1");
    set("Handset", 0);
    set("PP_TYPE", 0);
    set("Status", 0);
    set("User_MDC_Config", 0);
    set("PP_ANMELDE_PIN", DefaultRegistrationPin());
    users.Post();
    // A PIN whose value is zero is not entered as used. The others are brought into PbxPinText's
    // form before they are added.
    if (registry && pbxPin.toLongLong() != 0) registry->pbx.Add(PbxPinText(pbxPin, pinLength));
    return number;
}

QString NewNumberRefusal(const SubscriberAcceptContext& context, const SubscriberEdits& e) {
    if (DataServiceNotRealised(e.dataService))
        return Translate(DataServiceItems().value(e.dataService)) + " " + Translate("ist nicht realisiert.");
    // The number goes into the commands that create the subscriber.
    if (!IsValidCallNumber(e.number, context.virtualNumbering) || e.number.toLongLong() <= 0)
        return Translate("Bitte geben Sie eine gültige Rufnummer ein.");
    FolderDatabase db(context.folder, FolderDatabase::Mode::ReadOnly);
    if (db.RowCount(QStringLiteral("KRMB")) == 0)
        return Translate("Es sind noch keine Baugruppen eingerichtet.");
    int board = 0;
    if (!IsInteger(e.board, board) || board <= 0)
        return Translate("Die BRQ-Nr. existiert nicht") + ": " + e.board;
    {
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        if (!boards.FindKey({board})) return Translate("Die BRQ-Nr. existiert nicht") + ": " + e.board;
        // A board with more than 151 ports needs a deregistration number, because AddNewSubscriber
        // creates that subscriber along with the board's first one.
        if (boards.FieldByName("Comm_Anz").AsInteger() > 151 && Text(boards, "DEREG_NR").isEmpty())
            return Translate("Deregistrierteilnehmer fehlt.");
    }
    const QStringList conflicts = NumberPlanConflicts(context, e);
    if (!conflicts.isEmpty()) return conflicts.join('\n');
    if (context.virtualNumbering)
        if (const auto conflict = CheckNumberVirtual(context.folder, e.number, e.wabe))
            return NumberConflictMessage(*conflict, context.rules.language);
    // An identical live number counts as an overlap too, so this is also the test for duplicates.
    const QString other = OverlappingNumber(db, e.number);
    if (!other.isEmpty())
        return Translate(
                   "Die gewählte Teilnehmerrufnummer kann in der Pexon nicht eingerichtet werden, da sie "
                   "sich mit einer vorhandenen überschneidet.") +
               "\r\n(" + other + ")";
    if (const auto conflict = CheckHuntingCode(context.folder, e.number, context.virtualNumbering))
        return NumberConflictMessage(*conflict, context.rules.language);
    return {};
}

AddOutcome AddNewSubscriber(const SubscriberAcceptContext& context, const SubscriberEdits& edits,
                            UsedPins* registry) {
    AddOutcome out;
    if (context.readOnly) {
        out.message = Translate("Die Datenbank ist schreibgeschützt.");
        return out;
    }
    try {
        // Runs before the writable connection is opened; a refusal returns with error still false,
        // which lets the caller tell it from a database failure.
        out.message = NewNumberRefusal(context, edits);
        if (!out.message.isEmpty()) return out;
        FolderDatabase db(context.folder);
        // Needs no check of its own, as NewNumberRefusal has already shown that the text is a
        // positive integer naming an existing board.
        const int board = edits.board.toInt();
        QString registration, dereg, cordless, pbx;
        const CommandResult done = ApplyWithJournal(db, [&] {
            // Called without the registry: the transaction may still fail, and the registry must
            // not hold PINs of rows that were rolled back.
            registration = CreateRegUser(db);
            // Must be read before the append below, since the new row would itself count as a
            // subscriber of the board. The registration subscriber has no board and does not
            // disturb the result.
            const bool firstOfBoard =
                !db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE KRMB = ? AND ") + kLiveSubscriber +
                                   QStringLiteral(" LIMIT 1"),
                               {board})
                     .isValid();
            const QStringList lines = AppendNewSubscriberRow(db, context, edits, cordless, pbx);
            if (firstOfBoard) {
                RecordSet boards(db, QStringLiteral("KRMB"));
                boards.Open();
                // An unknown board gives an empty number here, which makes needsDereg false.
                const QString deregNr = boards.FindKey({board}) ? Text(boards, "DEREG_NR") : QString();
                const bool needsDereg =
                    boards.FieldByName("Comm_Anz").AsInteger() > 151 && !deregNr.isEmpty();
                if (needsDereg &&
                    !db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {deregNr})
                         .isValid()) {
                    AddDeregSubscriber(db, board, context.rules);
                    dereg = deregNr;
                }
            }
            return lines;
        });
        if (!done) {
            out.error = true;
            out.message = done.Error();
            return out;
        }
        // The results are copied only after the transaction has succeeded, so a failed one reports
        // no numbers or PINs.
        out.added = true;
        out.registrationNumber = registration;
        out.deregNumber = dereg;
        out.cordlessPin = cordless;
        out.pbxPin = pbx;
        if (registry) {
            // The PINs of the registration and deregistration rows are not known here, so the
            // registry is read again from the database. If just the new subscriber was added, its
            // own PINs are enough.
            if (!registration.isEmpty() || !dereg.isEmpty()) {
                *registry = LoadUsedPins(db, registry->pinLength);
            } else {
                if (!cordless.isEmpty()) registry->cordless.Add(cordless);
                if (pbx.toLongLong() != 0) registry->pbx.Add(pbx);
            }
        }
    } catch (const StoreError& e) {
        out.error = true;
        out.message = e.Message();
    }
    return out;
}

Result<SubscriberEdits> NewSubscriberValues(FolderDatabase& db, const NewSubscriberSource& source) {
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    const bool rngiAsNumber = global.FieldByName("PEXON_VERS").AsInteger() > 5;
    const bool dataSubscribers = global.FieldByName("MDC_Global_Switch").AsInteger() == 1;
    SubscriberEdits v;
    // Has to come before TakeGlobalDefaults, which picks the COS fields by it.
    v.dataService = dataSubscribers ? qMax(0, source.dataService) : 0;
    const QList<SubscriberTemplate> templates = LoadTemplates(db);
    // A node without a single template falls through to the current values even when a template
    // was asked for; the refusal below applies only if templates exist but not this one.
    if (source.templateId >= 0 && !templates.isEmpty()) {
        const SubscriberTemplate* chosen = nullptr;
        for (const SubscriberTemplate& t : templates)
            if (t.id == source.templateId) chosen = &t;
        if (!chosen)
            return Result<SubscriberEdits>::Failure(Translate("Die Schablonen-Daten existieren nicht."));
        TakeTemplate(v, *chosen, dataSubscribers);
    } else {
        const SubscriberEdits& c = source.current;
        v.handset = c.handset;
        v.rngi = c.rngi;
        v.missedCalls = c.missedCalls;
        v.cos1 = c.cos1;
        v.cos2 = c.cos2;
        v.lcoss1 = c.lcoss1;
        v.lcoss2 = c.lcoss2;
        v.lcosd1 = c.lcosd1;
        v.lcosd2 = c.lcosd2;
        v.wabe = c.wabe;
        v.vbz = c.vbz;
        v.rngz1 = c.rngz1;
        v.rngz2 = c.rngz2;
        v.authClass = c.authClass;
        // One missing required value is enough to drop all the values copied above in favour of
        // the node's defaults.
        if (!ServiceValuesComplete(v, rngiAsNumber)) TakeGlobalDefaults(v, global, rngiAsNumber);
        v.templateId = -1;
    }
    // Covers all three sources, including the node's defaults, which supply no authority class.
    if (v.authClass.isEmpty()) v.authClass = QStringLiteral("0");
    v.regType = source.regType;
    v.regPin = source.regPin;
    v.ptCap = QStringLiteral("999"); // a comfort handset's capability upgrade has not started
    v.diagnosis = 0;
    return v;
}

// For callers without an open database; the connection is read-only and lasts for this call.
Result<SubscriberEdits> NewSubscriberValues(const QString& nodeFolder, const NewSubscriberSource& source) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return NewSubscriberValues(db, source);
}

std::optional<SubscriberEdits> PrepareNewSubscriber(const SubscriberEdits& values, const QString& number,
                                                    int board, const FreePort& port, const UsedPins& used,
                                                    const NewSubscriberSource& source, int pinLength,
                                                    QString& reason) {
    // Works on a copy, so the run's values stay unchanged for the next number.
    SubscriberEdits e = values;
    e.number = number;
    e.board = QString::number(board);
    e.port = QString::number(port.port);
    e.master = port.isMaster;
    if (!e.master) e.dataService = 0; // a slave is voice only
    e.name.clear();
    e.msn.clear();
    // The PIN is not reserved here because used is constant; it becomes taken when
    // AddNewSubscriber records it.
    const std::optional<QString> cordless = CordlessPinForNumber(used, number, source.randomCordlessPins);
    if (!cordless) {
        reason = NoFreeCordlessPinText();
        return std::nullopt;
    }
    const std::optional<QString> pbx = NewPbxPin(used, number, pinLength, source.randomPbxPins);
    if (!pbx) {
        reason = NoFreePbxPinText();
        return std::nullopt;
    }
    e.cordlessPin = *cordless;
    e.pbxPin = *pbx;
    return e;
}

} // namespace cordavo
