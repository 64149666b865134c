/*
 * Judges what the user types into the subscriber edits and searches the USER table for PINs that
 * are shared or too long. The field checks work on the text alone: a row of kRules is found by the
 * edit's objectName, and the FieldVerdict carries both the decision and the way a refusal is
 * shown. The PIN checks read the database through SharedPins and TooLong and gather their findings
 * in a PinCheckReport. CheckNodePins joins them, running the cordless check only when the PBX
 * check has nothing to show. Nothing here writes to the tables.
 */
#include "core/subscribers/SubscriberFieldRules.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/link/CommandValues.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

constexpr const char* kCosMessage = "Nur Werte von 1 bis 1000 erlaubt.";
constexpr const char* kZeroTo15Message = "Nur Werte von 0 bis 15 erlaubt.";
constexpr int kNameLength = 30;

// CheckSubscriberField reads min and max only for the rows that end in InBounds. EditRNGI goes by
// a fixed list of texts and EditName by kNameLength, so changing the bounds in those two rows
// alone changes no check.
const SubscriberFieldRule kRules[] = {
    {"EditCOS1", 1, 1000, kCosMessage, true},
    {"EditCOS2", 1, 1000, kCosMessage, true},
    {"EditLCOSS1", 1, 1000, kCosMessage, true},
    {"EditLCOSS2", 1, 1000, kCosMessage, true},
    {"EditLCOSD1", 1, 1000, kCosMessage, true},
    {"EditLCOSD2", 1, 1000, kCosMessage, true},
    {"EditRNGI", 0, 30, "Nur Werte 0, 10, 20, 30 erlaubt.", true},
    {"EditRNGZ2", 1, 15, "Nur Werte von 1 bis 15 erlaubt.", true},
    {"EditWABE", 0, 15, kZeroTo15Message, true},
    {"EditVBZ", 0, 15, kZeroTo15Message, true},
    {"EditName", 0, kNameLength, "Der Name darf maximal 30 Zeichen lang sein.", false},
};

FieldVerdict Refused(const QString& message) {
    FieldVerdict verdict;
    verdict.accepted = false;
    verdict.message = message;
    return verdict;
}

bool InBounds(const QString& text, qint64 min, qint64 max) {
    if (!IsInteger(text)) return false;
    bool ok = false;
    // Overflow leaves value at 0, which lies within the 0 to 15 of EditWABE, so ok must be tested
    // along with the bounds.
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= min && value <= max;
}

// A name goes between double quotes into the subscriber's commands: whatever the generation's name filter
// would drop or cannot carry is refused here already, so the user sees what is stored.
bool NameFitsCommand(const QString& name) {
    QString fault;
    return NameText(name, -1, fault) == name && fault.isEmpty();
}

} // namespace

const SubscriberFieldRule* SubscriberFieldRuleFor(const QString& control) {
    for (const SubscriberFieldRule& rule : kRules)
        if (control == QLatin1String(rule.control)) return &rule;
    return nullptr;
}

FieldVerdict CheckSubscriberField(const QString& control, const QString& text) {
    const SubscriberFieldRule* rule = SubscriberFieldRuleFor(control);
    if (!rule || text.isEmpty()) return {};
    if (control == QLatin1String("EditName")) {
        // Length comes before the character check, and only this refusal disables the accept
        // button: 30 UTF-16 units pass, 31 do not.
        if (text.size() > kNameLength) {
            FieldVerdict verdict = Refused(QString::fromUtf8(rule->message));
            verdict.disableAccept = true;
            return verdict;
        }
        if (!NameFitsCommand(text))
            return Refused(
                QStringLiteral("Der Name enthält Zeichen, die nicht in ein AMO-Kommando geschrieben "
                               "werden können."));
        return {};
    }
    if (control == QLatin1String("EditRNGI")) {
        // Compared as text, so "010" or "+10" is refused although its value is allowed.
        static const QStringList allowed{"0", "10", "20", "30"};
        return allowed.contains(text) ? FieldVerdict{} : Refused(QString::fromUtf8(rule->message));
    }
    return InBounds(text, rule->min, rule->max) ? FieldVerdict{} : Refused(QString::fromUtf8(rule->message));
}

FieldVerdict CheckMsnField(const QString& text, int serviceConfigIndex) {
    if (text.isEmpty())
        return serviceConfigIndex == 1 || serviceConfigIndex == 2
                   ? FieldVerdict{}
                   : Refused(QStringLiteral("Sie haben keine MSN angegeben."));
    if (!IsInteger(text)) {
        FieldVerdict verdict = Refused(QStringLiteral("Der eingegebene Wert ist ungültig"));
        verdict.error = true;
        verdict.refocus = false;
        return verdict;
    }
    // Only the 64-bit range is left to test: 9223372036854775807 passes, 9223372036854775808 is
    // refused.
    bool ok = false;
    text.toLongLong(&ok);
    return ok ? FieldVerdict{} : Refused(QStringLiteral("MSN darf nur Ziffern enthalten!"));
}

DigitFilter FilterDigits(const QString& text) {
    DigitFilter result;
    int lastDropped = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            result.text += text[i];
        else
            lastDropped = i;
    }
    // The caret is the index of the last dropped character in the unfiltered text, capped at the
    // new length: "12a4" becomes "124" with caret 2, "abc" becomes empty with caret 0.
    if (lastDropped >= 0) {
        result.changed = true;
        result.caret = std::min<int>(lastDropped, int(result.text.size()));
    }
    return result;
}

namespace {

// NULL needs its own test, since NULL < 16384 is not true in SQL and such rows would drop out.
constexpr const char* kLive = "(Status < 16384 OR Status IS NULL)";

// The first row of rows (number, PIN) whose PIN is longer than length.
bool TooLong(FolderDatabase& db, const QString& sql, const QVariantList& params, int length,
             QString& number) {
    // The statement must yield Pexon_PIN and Rufnummer. number is set only on a hit, and a PIN of
    // exactly length characters passes.
    Query rows(db, sql);
    rows.SetParams(params);
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.FieldByName("Pexon_PIN").AsString().trimmed().size() > length) {
            number = rows.FieldByName("Rufnummer").AsString().trimmed();
            return true;
        }
    return false;
}

// The live subscribers whose PIN in field another live subscriber has too, ordered by PIN. Fixed statements:
// field is one of the two PIN fields.
struct SharedPin {
    QString number;
    QString pin;
};
QList<SharedPin> SharedPins(FolderDatabase& db, const char* field) {
    Query rows(
        db, QStringLiteral("SELECT Rufnummer, %2 AS Pin FROM USER u WHERE %1 AND %2 IS NOT NULL AND EXISTS "
                           "(SELECT 1 FROM USER o WHERE o.Rufnummer <> u.Rufnummer AND o.%2 = u.%2 AND "
                           "(o.Status < 16384 OR o.Status IS NULL)) ORDER BY %2, Rufnummer")
                .arg(QLatin1String(kLive), QLatin1String(field)));
    rows.Open();
    QList<SharedPin> shared;
    for (rows.First(); !rows.Eof(); rows.Next())
        shared.append({rows.FieldByName("Rufnummer").AsString().trimmed(),
                       rows.FieldByName("Pin").AsString().trimmed()});
    return shared;
}

} // namespace

PinCheckReport TestPexPIN(FolderDatabase& db, const QString& deregNumber) {
    PinCheckReport report;
    const QList<SharedPin> shared = SharedPins(db, "Pexon_PIN");
    if (!shared.isEmpty()) {
        report.ok = false;
        report.listLines << Translate("Folgende Pexon PINs werden mehrfach benutzt") + ": ";
        // Shared PINs that are empty, 0 or not numeric are skipped, yet ok is already false and
        // the heading is in place. ShowList() asks for more than the heading, so such a report
        // shows no list.
        for (const SharedPin& row : shared)
            if (!row.pin.isEmpty() && row.pin.toLongLong() != 0)
                report.listLines << "X-PIN: " + row.pin + " / " + Translate("Rufnummer") + ": " + row.number;
    }

    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    const int length = int(global.FieldByName("PIN_LAE").AsInteger());
    const QString registration = global.FieldByName("BRQ_REGNR").AsString().trimmed();
    struct Test {
        const char* sentence;
        QString sql;
        QVariantList params;
    };
    // The order decides the message: the first hit ends the loop, so a too long PIN of the
    // registration subscriber is reported under that role and not as an ordinary one. The first
    // two statements have no status filter; the third takes live rows whose number converts to a
    // value above 0.
    const Test tests[] = {
        {"Die Pexon PIN des Registrierteilnehmers ist zu lang. Max. Länge ist",
         QStringLiteral("SELECT Rufnummer, Pexon_PIN FROM USER WHERE Rufnummer = ?"),
         {registration}},
        {"Die Pexon PIN des Deregistrierteilnehmers ist zu lang. Max. Länge ist",
         QStringLiteral("SELECT Rufnummer, Pexon_PIN FROM USER WHERE Rufnummer = ?"),
         {deregNumber}},
        {"Die Pexon PIN des Teilnehmers ist zu lang. Max. Länge ist",
         QStringLiteral("SELECT Rufnummer, Pexon_PIN FROM USER WHERE CAST(Rufnummer AS INTEGER) > 0 AND %1 "
                        "ORDER BY Rufnummer")
             .arg(QLatin1String(kLive)),
         {}},
    };
    for (const Test& test : tests) {
        QString number;
        if (TooLong(db, test.sql, test.params, length, number)) {
            report.ok = false;
            report.lengthMessage = Translate(test.sentence) + " " + QString::number(length);
            report.lengthNumber = number;
            break;
        }
    }
    return report;
}

// Unlike in TestPexPIN no row is skipped, so a shared cordless PIN of 0 is listed too, and ok is
// false exactly when ShowList() is true.
PinCheckReport TestQmxPIN(FolderDatabase& db) {
    PinCheckReport report;
    const QList<SharedPin> shared = SharedPins(db, "QMX_PIN");
    if (shared.isEmpty()) return report;
    report.ok = false;
    report.listLines << Translate("Folgende Cordless PINs werden mehrfach benutzt") + ": ";
    for (const SharedPin& row : shared)
        report.listLines << "Cordless PIN: " + CordlessPinText(row.pin.toLongLong()) + " / " +
                                Translate("Rufnummer") + ": " + row.number;
    return report;
}

PinCheckReport CheckNodePins(const QString& nodeFolder, const QString& deregNumber) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const PinCheckReport pbx = TestPexPIN(db, deregNumber);
    // ok is not asked here: PBX PINs shared only as 0 set it to false but leave nothing to show,
    // and the cordless check still runs.
    if (pbx.ShowList() || !pbx.lengthMessage.isEmpty()) return pbx;
    return TestQmxPIN(db);
}

} // namespace cordavo
