/*
 * Checks the edited data of one existing subscriber and stores it together with the board and
 * GLOBAL changes that follow from it. AcceptSubscriber first makes the checks that need no write,
 * then runs a SubscriberStore inside ApplyWithJournal, which takes the journal lines Store
 * returns. Checks that need the written row run after the post and refuse by throwing, so the
 * transaction rolls back. The Refusal classes carry the reason out of the transaction, and
 * AcceptSubscriber turns it into an outcome. Within the store the methods share the cursors of
 * three tables, so the order of the calls matters.
 */
#include "core/subscribers/SubscriberAccept.h"

#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/SubscriberDisplay.h"
#include "core/subscribers/SubscriberFieldRules.h"
#include "core/subscribers/SubscriberJournal.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

// A check refused the subscriber inside the transaction: everything rolls back.
class Refusal : public StoreError {
public:
    explicit Refusal(const QString& message) : StoreError(message) {}
};

// A whole-table PIN check found something: its report goes with the refusal.
// A refusal of the dial-plan checks: the plain check's lines, or the virtual plan's first conflict.
class NumberRefusal : public Refusal {
public:
    // The message stays empty in both constructors. AcceptSubscriber recognises this refusal by
    // its lines or its conflict instead.
    explicit NumberRefusal(QStringList lines) : Refusal(QString()), lines(std::move(lines)) {}
    explicit NumberRefusal(const NumberConflict& conflict) : Refusal(QString()), conflict(conflict) {}
    QStringList lines;
    std::optional<NumberConflict> conflict;
};

// Carries the length message as its text and the list lines only when the report wants its list
// shown. Either one is enough for AcceptSubscriber to treat it as a refusal.
class PinRefusal : public Refusal {
public:
    explicit PinRefusal(const PinCheckReport& report)
        : Refusal(report.lengthMessage), lines(report.ShowList() ? report.listLines : QStringList()) {}
    QStringList lines;
};

// On text that is no number, value is overwritten with 0, so the callers assign their fallback
// after a false result.
bool IsInteger(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString Text(RecordSet& rs, const char* field) {
    return rs.FieldByName(field).AsString().trimmed();
}

// The store of one accepted subscriber: the node's tables of one transaction and the lines of the journal.
class SubscriberStore {
public:
    // Keeps references to the context and the edits, which must outlive the store. In
    // AcceptSubscriber the store lives just for the length of one transaction.
    SubscriberStore(FolderDatabase& db, const SubscriberAcceptContext& context, const SubscriberEdits& edits)
        : db_(db), context_(context), e_(edits), users_(db, QStringLiteral("USER")),
          boards_(db, QStringLiteral("KRMB")), global_(db, QStringLiteral("GLOBAL")) {
        users_.Open();
        boards_.Open();
        global_.Open();
        // The settings are taken from the first row of GLOBAL, so the cursor must stand there
        // before the fields below are read.
        global_.First();
        pinLength_ = int(global_.FieldByName("PIN_LAE").AsInteger());
        // gen_ gets the addresses of this object's own tables, so the store must stay where it was
        // built. A copied or moved one would point into the old object.
        gen_.Res.TableKRMB = &boards_;
        gen_.Res.TableGlobal = &global_;
        gen_.Res.TableUser = &users_;
        gen_.Res.Context = ContextSubscriber;
        gen_.Res.QmxVersion = quint8(global_.FieldByName("QMX_VERS").AsInteger());
        gen_.Res.AmoLanguage = quint8(global_.FieldByName("AMO_LANG").AsInteger());
        gen_.Res.VirtualNumbering = context.virtualNumbering;
        gen_.Res.Number = edits.number;
        // Built last, when gen_ already holds the tables, versions and number.
        lines_ = std::make_unique<JournalLines>(gen_);
    }

    // Returns the journal lines and hands back both PINs in the form in which they were stored,
    // which can differ from what was typed.
    QStringList Store(QString& cordlessPin, QString& pbxPin) {
        // Also puts the cursor on the subscriber; the reads below and the later Edit work on this
        // current row.
        if (!users_.FindKey({e_.number}))
            throw Refusal(Translate("Die Rufnummer existiert nicht") + ": " + e_.number);
        // Read before UpdateUser overwrites the field, as the old value decides between the
        // handling of a new and of a generated subscriber.
        const int status = int(users_.FieldByName("Status").AsInteger());
        const int mdcSwitch = int(global_.FieldByName("MDC_Global_Switch").AsInteger());
        if (mdcSwitch > 0 && status > 0) {
            // Compares what is stored with what was entered: runs before the row is written.
            if (!ChangeDataSubscriber(users_, gen_, mdcSwitch, e_.dataService, e_.msn, e_.cos1.toInt(),
                                      e_.cos2.toInt()))
                throw Refusal(QString());
            // ChangeDataSubscriber had the table in its hands, and UpdateUser edits the current
            // row, so the subscriber is looked up again.
            users_.FindKey({e_.number});
        }
        UpdateUser(status);
        cordlessPin = storedCordless_;
        pbxPin = storedPbx_;
        // Reached when all checks in UpdateUser have passed; a refusal there leaves before GLOBAL
        // is flagged.
        SetRecordStatus(global_, 2);
        return lines_->Take();
    }

private:
    // Writes the row between two groups of checks: the overlap check runs before the edit, and the
    // virtual-plan and PIN checks after the post. A failure in the second group relies on the
    // rollback to undo the row and the board changes.
    void UpdateUser(int status) {
        SubscriberPlace place;
        // An empty port text converts to 0, so hasPort tells a missing port from a port number.
        place.hasPort = !e_.port.isEmpty();
        place.port = e_.port.toInt();
        place.hasMaster = true;
        place.master = e_.master ? 1 : 0;
        const QStringList conflicts = CheckNumberOverlaps(context_.folder, e_.number, place);
        if (!conflicts.isEmpty()) throw NumberRefusal(conflicts);
        users_.Edit();
        // A status of 0 or less means not generated yet: the row gets the new-subscriber values
        // and Status 0. A higher one becomes 2, whatever it was before.
        if (status <= 0) {
            UserPartIntoTable(true);
            users_.FieldByName("Status").SetAsInteger(0);
            users_.FieldByName("PP_AC_UAK_SELECT")
                .SetValue(e_.regType >= 0 ? QVariant(e_.regType) : QVariant());
            users_.FieldByName("PP_ANMELDE_PIN").SetAsString(e_.regPin);
            users_.FieldByName("PP_AuthorityClass").SetAsString(e_.authClass);
            users_.FieldByName("PP_REGISTER_STATUS").SetAsInteger(0);
        } else {
            UserPartIntoTable(false);
            users_.FieldByName("Status").SetAsInteger(2);
        }
        users_.Post();
        // Must follow UserPartIntoTable, which sets boardOfRow_. If the subscriber moves, the
        // board flagged here is the new one, not the old.
        MarkBoardChanged(boardOfRow_, 8);
        if (context_.virtualNumbering) {
            const auto conflict = CheckNumberVirtual(context_.folder, e_.number, e_.wabe);
            if (conflict) throw NumberRefusal(*conflict);
        }
        // The PIN tests look at the whole table through the same database object, so the row just
        // posted takes part. deregNumber_ comes from the board found in UserPartIntoTable and is
        // empty when none was found.
        const PinCheckReport pbx = TestPexPIN(db_, deregNumber_);
        if (!pbx.ok) throw PinRefusal(pbx);
        const PinCheckReport cordless = TestQmxPIN(db_);
        if (!cordless.ok) throw PinRefusal(cordless);
    }

    // Fills the edit buffer of the current USER row; the caller has called Edit and will call
    // Post. Board changes, by contrast, are posted on the way. isNew adds the first-time flags and
    // allows a template to supply the service values.
    void UserPartIntoTable(bool isNew) {
        auto set = [this](const char* field, const QVariant& value) {
            users_.FieldByName(field).SetValue(value);
        };
        // 1. Board and port.
        int board = 0;
        // A board text that is no number keeps the stored KRMB and PP_LOC, and the stored board is
        // used for the steps below.
        if (IsInteger(e_.board, board)) {
            set("KRMB", board);
            set("PP_LOC", QString::number(board));
        } else {
            board = int(users_.FieldByName("KRMB").AsInteger());
        }
        // Needed before step 3, because ClearOtherNames limits its update to this board.
        boardOfRow_ = board;
        set("Port", e_.port.isEmpty() ? QVariant() : QVariant(e_.port.toInt()));
        // 2. Master or slave.
        if (e_.master) {
            set("Master", 1);
            set("User_MDC_Config", e_.dataService >= 0 ? QVariant(e_.dataService) : QVariant());
            set("MSN", e_.msn);
        } else {
            set("Master", 0);
            set("User_MDC_Config", 0);
            set("MSN", QString());
        }
        // 3. The data-port roles of the board.
        if (board > 0 && boards_.FindKey({board})) {
            // The lookup has put boards_ on this board, and the two calls below work on that
            // current row.
            deregNumber_ = Text(boards_, "DEREG_NR");
            // Done before the roles are worked out, so that DataPortRoles compares with an entry
            // already cleared of a number that no longer exists.
            if (e_.dropStaleDataPort) DropStaleDataPort();
            if (e_.dataService > 0) DataPortRoles();
        }
        // 4. Name and registration.
        set("Name", ShownName(e_.name));
        set("PP_ANMELDE_PIN", e_.regPin);
        set("PP_AC_UAK_SELECT", e_.regType >= 0 ? QVariant(e_.regType) : QVariant());
        set("PP_REGISTER_STATUS", 0);
        set("PP_AuthorityClass", e_.authClass);
        // 5., 6. PINs: the registries are read from the table when they are needed next.
        storedCordless_ = PaddedCordlessPin(e_.cordlessPin);
        set("QMX_PIN", storedCordless_.isEmpty() ? QVariant() : QVariant(storedCordless_.toLongLong()));
        storedPbx_ = PbxPinText(e_.pbxPin.trimmed(), pinLength_);
        set("Pexon_PIN", storedPbx_);
        // 7. Capabilities and key layout.
        set("PT_CAP", e_.ptCap);
        set("BRQ_CAP", QStringLiteral("00000"));
        set("TAPRO", Text(global_, "TAPRO"));
        // Set for a new subscriber only, so accepting a generated one again does not reset these
        // two fields.
        if (isNew) {
            set("DEREGFLAG", 1);
            set("SECR_PHONE", 1);
        }
        // 8. Service values.
        if (!isNew) {
            // For a generated subscriber the edited values are stored as they are. A chosen
            // template leaves its id in the row but does not supply any values.
            StoreServiceFields();
        } else if (e_.templateId < 0) {
            set("Templ_ID", QVariant());
            StoreServiceFields();
        } else {
            const QList<SubscriberTemplate> templates = LoadTemplates(db_);
            const SubscriberTemplate* chosen = nullptr;
            // There is no break, so the last template with the id would win. The pointer leads
            // into the local list and is valid while that list is in scope. An id not found falls
            // back to the edited values.
            for (const SubscriberTemplate& t : templates)
                if (t.id == e_.templateId) chosen = &t;
            if (chosen)
                StoreTemplateFields(*chosen);
            else
                StoreServiceFields();
        }
    }

    // Negative numbers stand for "nothing chosen" and become NULL. A positive data service forces
    // PP_TYPE to 3: handset 1 with data service 2 stores Handset 1 and PP_TYPE 3, while without a
    // data service PP_TYPE would be 1. Missed calls are kept for handset 1 and are 0 for the
    // others.
    void StoreServiceFields() {
        auto set = [this](const char* field, const QVariant& value) {
            users_.FieldByName(field).SetValue(value);
        };
        set("COS1", e_.cos1);
        set("COS2", e_.cos2);
        set("LCOSS1", e_.lcoss1);
        set("LCOSS2", e_.lcoss2);
        set("LCOSD1", e_.lcosd1);
        set("LCOSD2", e_.lcosd2);
        set("RNGZ2", e_.rngz2);
        set("WABE", e_.wabe);
        set("VBZ", e_.vbz);
        set("RNGI", e_.rngi);
        set("RNGZ1", e_.rngz1 >= 0 ? QVariant(e_.rngz1) : QVariant());
        set("Handset", e_.handset >= 0 ? QVariant(e_.handset) : QVariant());
        set("MCL_DTB", e_.handset == 1 ? e_.missedCalls : 0);
        set("PP_TYPE",
            e_.dataService <= 0 ? (e_.handset >= 0 ? QVariant(e_.handset) : QVariant()) : QVariant(3));
        set("Templ_ID", e_.templateId >= 0 ? QVariant(e_.templateId) : QVariant());
    }

    // Takes the service values from the template instead of the edits. PP_TYPE follows the
    // template's handset here, without regard to the data service.
    void StoreTemplateFields(const SubscriberTemplate& t) {
        auto set = [this](const char* field, const QVariant& value) {
            users_.FieldByName(field).SetValue(value);
        };
        for (const char* field : {"COS1", "COS2", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "RNGI", "RNGZ1",
                                  "RNGZ2", "WABE", "VBZ"})
            set(field, t.Value(field));
        set("Handset", t.Value("HandSet"));
        set("PP_TYPE", t.Value("HandSet"));
        // Handset is read back from the row buffer, so it has to be set before this point. With
        // QMX_VERS 1 or lower, the User_MDC_Config written in step 2 is put back to 0.
        if (int(global_.FieldByName("QMX_VERS").AsInteger()) > 1) {
            set("MCL_DTB",
                users_.FieldByName("Handset").AsInteger() == 1 ? t.Value("STORECALL") : QVariant(0));
        } else {
            set("User_MDC_Config", 0);
            set("MCL_DTB", 0);
        }
        set("Templ_ID", e_.templateId);
    }

    // The board's base-station data entry names no subscriber any more.
    void DropStaleDataPort() {
        const QString number = Text(boards_, "BS_DATA_RUFNR");
        // An entry counts as set with a port text of at least two characters and a number. A port
        // text such as "0" leaves the entry untouched.
        if (Text(boards_, "BS_DATA_PORT").size() <= 1 || number.isEmpty()) return;
        // The query yields a valid value when the number still has a USER row; then the entry is
        // in use and stays.
        if (db_.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {number}).isValid())
            return;
        boards_.Edit();
        boards_.FieldByName("BS_DATA_PORT").Clear();
        boards_.FieldByName("BS_DATA_RUFNR").Clear();
        boards_.Post();
    }

    // Blanks the names on this board that begin with the prefix, so that one subscriber there
    // carries the role's name. With "BS MAINTENANCE" the first 14 characters are compared, and "BS
    // MAINTENANCE 2" is cleared as well. Port IS NULL is tested separately because in SQL a
    // comparison with NULL is not true. Rows with the same port or the same number are left alone.
    void ClearOtherNames(const QString& prefix) {
        db_.Exec(
            QStringLiteral("UPDATE USER SET Name = NULL WHERE KRMB = ? AND (Port IS NULL OR Port <> ?) AND "
                           "Rufnummer <> ? AND substr(Name, 1, ?) = ?"),
            {boardOfRow_, e_.port.toInt(), e_.number, prefix.size(), prefix});
    }

    // A data master's diagnosis role: the board's base-station data port (1) or B-channel trace port (2).
    void DataPortRoles() {
        const QString p = e_.port;
        const int r = e_.diagnosis;
        const QString trace = Text(boards_, "B_KANAL_PORT");
        const QString data = Text(boards_, "BS_DATA_PORT");
        // A role changes when this port should get it and another holds it, or when this port
        // holds it and should lose it. For port "12": role 2 with trace port "7" is a change, role
        // 0 with "12" is a change, role 0 with "7" is none.
        const bool traceChanges = (r == 2 && trace != p) || (r != 2 && trace == p);
        const bool dataChanges = (r == 1 && data != p) || (r != 1 && data == p);
        if (dataChanges && r == 1) {
            // Gaining one role and losing the other go into one Edit and Post, so the board row is
            // not stored with the port in both roles.
            boards_.Edit();
            if (traceChanges) boards_.FieldByName("B_KANAL_PORT").Clear();
            boards_.FieldByName("BS_DATA_PORT").SetAsString(p);
            boards_.FieldByName("BS_DATA_RUFNR").SetAsString(e_.number);
            boards_.Post();
            // The template lines are asked for after the post, when boards_ already holds the new
            // ports. The line for the released trace port comes before the one for the new data
            // port.
            if (traceChanges) {
                lines_->Template(TplBRQTracerPort);
                SetRecordStatus(boards_, 256);
            }
            ClearOtherNames(QStringLiteral("BS MAINTENANCE"));
            lines_->Template(TplBSTracerPort);
            SetRecordStatus(boards_, 2);
        } else if (traceChanges && r == 2) {
            boards_.Edit();
            boards_.FieldByName("B_KANAL_PORT").SetAsString(p);
            if (dataChanges) {
                boards_.FieldByName("BS_DATA_PORT").Clear();
                boards_.FieldByName("BS_DATA_RUFNR").Clear();
            }
            boards_.Post();
            ClearOtherNames(QStringLiteral("MAINTENANCE B-"));
            SetRecordStatus(boards_, 256);
            lines_->Template(TplBRQTracerPort);
            if (dataChanges) {
                lines_->Template(TplBSTracerPort);
                SetRecordStatus(boards_, 2);
            }
        } else {
            // Reached when the port takes no new role: it gives up one or both, or nothing
            // changes. Each release is posted and journalled by itself. The trace port is set to
            // "0" here, while the branch for a new data port clears it.
            if (traceChanges) {
                boards_.Edit();
                boards_.FieldByName("B_KANAL_PORT").SetAsString(QStringLiteral("0"));
                boards_.Post();
                lines_->Template(TplBRQTracerPort);
                SetRecordStatus(boards_, 256);
            }
            if (dataChanges) {
                boards_.Edit();
                boards_.FieldByName("BS_DATA_PORT").Clear();
                boards_.FieldByName("BS_DATA_RUFNR").Clear();
                boards_.Post();
                lines_->Template(TplBSTracerPort);
            }
            // Stands outside both conditions, so the flag is set on each pass through this branch,
            // even if neither port changed.
            SetRecordStatus(boards_, 2);
        }
    }

    // MarkBoardChanged: a generated board gets the flag.
    void MarkBoardChanged(int board, int flag) {
        // Moves the boards_ cursor to the given board. A board number of 0 or less, or one without
        // a row, is ignored, and a board with Status 0 keeps its status.
        if (board <= 0 || !boards_.FindKey({board})) return;
        if (boards_.FieldByName("Status").AsInteger() > 0) SetRecordStatus(boards_, flag);
    }

    FolderDatabase& db_;
    const SubscriberAcceptContext& context_;
    const SubscriberEdits& e_;
    RecordSet users_, boards_, global_;
    TGenerateParam gen_;
    // Declared after gen_ and the tables and therefore destroyed before them, so the journal lines
    // do not outlive the data they were built on.
    std::unique_ptr<JournalLines> lines_;
    int pinLength_ = 0;
    // Stays 0 until UserPartIntoTable has run.
    int boardOfRow_ = 0;
    QString deregNumber_;
    QString storedCordless_, storedPbx_;
};

} // namespace

// The first failing check decides the message and the field to focus. After the checks there are
// three results: stored with the final PINs, refused with a text, list or conflict, or error set
// with the message of a failed store.
AcceptOutcome AcceptSubscriber(const SubscriberAcceptContext& context, const SubscriberEdits& e) {
    AcceptOutcome out;
    // Fills out and returns a copy of it, so a check can leave the function in one statement.
    auto refuse = [&out](const QString& message, const char* focus = "") {
        out.message = message;
        out.focus = QString::fromLatin1(focus);
        return out;
    };
    if (context.readOnly) return refuse(Translate("Die Datenbank ist schreibgeschützt."));
    // 1. Data services that are not realised.
    if (DataServiceNotRealised(e.dataService))
        return refuse(Translate(DataServiceItems().value(e.dataService)) + " " +
                          Translate("ist nicht realisiert."),
                      "CmbStnoConfig");
    FolderDatabase db(context.folder);
    // The stored record supplies the old board and the old PINs for the comparisons below.
    const std::optional<SubscriberRecord> row = ReadSubscriber(context.folder, e.number);
    if (!row) return refuse(Translate("Die Rufnummer existiert nicht") + ": " + e.number);
    // 2.-4. The board and its deregistration subscriber.
    int board = 0;
    // The same fallback as in UserPartIntoTable, so the checks look at the board that will be
    // stored.
    if (!IsInteger(e.board, board)) board = row->Board();
    if (db.RowCount(QStringLiteral("KRMB")) == 0)
        return refuse(Translate("Es sind noch keine Baugruppen eingerichtet."));
    {
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        // A board with Comm_Anz 152 and an empty DEREG_NR is refused; one with 151 passes. A board
        // number without a KRMB row passes too.
        if (boards.FindKey({board}) && boards.FieldByName("Comm_Anz").AsInteger() > 151 &&
            Text(boards, "DEREG_NR").isEmpty())
            return refuse(Translate("Deregistrierteilnehmer fehlt."));
    }
    // The name goes into commands: what would change one is refused here, not only cut by the generation.
    const FieldVerdict name = CheckSubscriberField(QStringLiteral("EditName"), e.name);
    if (!name.accepted) return refuse(Translate(name.message), "EditName");
    // 5., 6. PINs another subscriber uses.
    const int pinLength = int(db.QueryValue(QStringLiteral("SELECT PIN_LAE FROM GLOBAL")).toInt());
    const UsedPins used = LoadUsedPins(db, pinLength);
    const QString cordless = PaddedCordlessPin(e.cordlessPin);
    // The registry also holds this subscriber's own PIN, so an unchanged one must be let through
    // first. The comparison is numeric: "0042" equals a stored 42. An empty PIN is not checked.
    if (!cordless.isEmpty() && cordless.toLongLong() != row->qmxPin.toLongLong() &&
        used.cordless.Contains(cordless))
        return refuse(Translate("Die gewählte Cordless PIN wird bereits verwendet."), "edtCPIN");
    const QString pbx = e.pbxPin.trimmed();
    // Same rule as above, but the registry is searched with the PIN brought to its stored form by
    // PbxPinText.
    if (!pbx.isEmpty() && pbx.toLongLong() != row->pexonPin.toLongLong() &&
        used.pbx.Contains(PbxPinText(pbx, pinLength)))
        return refuse(Translate("Die gewählte Pexon PIN wird bereits verwendet."), "edtXPin");

    // These live outside the lambda because the result of ApplyWithJournal carries just an error
    // text; lists, conflict and PINs reach the code below through them.
    QString refusal;
    QStringList listLines;
    std::optional<NumberConflict> conflict;
    QString storedCordless, storedPbx;
    // The handlers note the reason and rethrow, since the exception has to leave the lambda for
    // the transaction to roll back. The two derived refusals must be caught before Refusal, or the
    // base handler would take them and their lines would be lost.
    const CommandResult result = ApplyWithJournal(db, [&] {
        try {
            SubscriberStore store(db, context, e);
            return store.Store(storedCordless, storedPbx);
        } catch (const PinRefusal& r) {
            refusal = r.Message();
            listLines = r.lines;
            throw;
        } catch (const NumberRefusal& r) {
            listLines = r.lines;
            conflict = r.conflict;
            throw;
        } catch (const Refusal& r) {
            // ChangeDataSubscriber's refusal has no text. The single space keeps it apart from "no
            // refusal" in the test below, and trimmed() removes it again from the message.
            refusal = r.Message().isEmpty() ? QStringLiteral(" ") : r.Message();
            throw;
        }
    });
    if (result) {
        out.stored = true;
        out.cordlessPin = storedCordless;
        out.pbxPin = storedPbx;
        return out;
    }
    // Any of the three marks a deliberate refusal, for which error is not set here.
    if (!refusal.isEmpty() || !listLines.isEmpty() || conflict) {
        out.message = refusal.trimmed();
        out.listLines = listLines;
        out.conflict = conflict;
        return out;
    }
    // What remains is a failure that no check raised, such as a store error.
    out.error = true;
    out.message = result.Error();
    return out;
}

} // namespace cordavo
