/*
 * Creates the deregistration subscriber or the base-station data subscriber of a board as a USER
 * row, filled from the board's KRMB row and from GLOBAL. WriteSpecialRow does the work and reports
 * trouble by throwing StoreError. The public functions wrap it: AddSpecialUser lets the exception
 * through, CreateSpecialUser turns it into a message and false, and the maker packs the
 * deregistration case into a callable. The row is completed in the edit buffer and posted last, so
 * a refusal on the way stores nothing. The PIN registry is loaded before the PINs are chosen and
 * gets them after the post.
 */
#include "core/subscribers/ReservedSubscribers.h"

#include "core/base/Feedback.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

QString Trimmed(RecordSet& table, const char* field) {
    return table.FieldByName(field).AsString().trimmed();
}

// Where an existing row with the base-station data number leaves the new one; raises when it is taken.
bool RefillExistingDataSubscriber(RecordSet& users, const QString& number, int board) {
    // A hit leaves the cursor on the found row, and the caller's Edit relies on that. No hit means
    // the number is free and a new row is appended.
    if (!users.FindKey({number})) return false;
    const int owner = int(users.FieldByName("KRMB").AsInteger());
    if (owner != board)
        throw StoreError(Translate("Die Rufnummer existiert bereits") + ": " + number + ", KRMB " +
                         QString::number(owner));
    // 2 and 3 are the values WriteSpecialRow itself gives a data subscriber. A row with other
    // values is an ordinary subscriber and must not be overwritten, even on the same board.
    if (users.FieldByName("User_MDC_Config").AsInteger() != 2 ||
        users.FieldByName("PP_TYPE").AsInteger() != 3)
        throw StoreError(Translate("Die Rufnummer existiert bereits"));
    return true;
}

void WriteSpecialRow(FolderDatabase& db, SpecialUserKind kind, int board, const SubscriberRules& rules,
                     Feedback& fb, UsedPins& used) {
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    if (!boards.FindKey({board}))
        throw StoreError(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(board));
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    const bool dereg = kind == SpecialUserKind::Deregistration;
    const QString number = Trimmed(boards, dereg ? "DEREG_NR" : "BS_DATA_RUFNR");
    const int pinLength = int(global.FieldByName("PIN_LAE").AsInteger());
    // Replaces whatever the registry held with the PINs stored in the node, so the choice below
    // rests on the current table.
    used = LoadUsedPins(db, pinLength);

    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    // The existing-row check applies to the data subscriber alone; a deregistration subscriber is
    // appended in every case.
    if (!dereg && RefillExistingDataSubscriber(users, number, board))
        users.Edit();
    else
        users.Append();
    auto set = [&users](const char* field, const QVariant& value) {
        users.FieldByName(field).SetValue(value);
    };
    // An empty text stores a blank field, as the node's own blank does.
    auto copy = [&](const char* field, const QString& value) {
        set(field, value.isEmpty() ? QVariant() : QVariant(value));
    };

    set("Rufnummer", number);
    if (dereg) {
        // With Comm_Anz 152 the subscriber goes to port 152 as master. With 120 it goes to port 88
        // as slave, unless the rules allow ports above 151.
        const bool onPort152 = rules.portsAbove151 || boards.FieldByName("Comm_Anz").AsInteger() >= 152;
        set("Name", Translate(kDeregSubscriberName));
        set("Port", onPort152 ? 152 : 88);
        set("Master", onPort152 ? 1 : 0);
    } else {
        set("Name", Translate(kBsDataSubscriberName));
        set("Port", boards.FieldByName("BS_DATA_PORT").AsInteger());
        set("Master", 1);
    }
    set("KRMB", board);

    // Either PIN can run out. Both are fetched before Post, so a missing one leaves the table
    // unchanged.
    const std::optional<QString> pbxPin = NewPbxPin(used, number, pinLength, rules.randomPbxPins);
    if (!pbxPin) throw StoreError(NoFreePbxPinText());
    const std::optional<QString> cordlessPin = CordlessPinForNumber(used, number, rules.randomCordlessPins);
    if (!cordlessPin) throw StoreError(NoFreeCordlessPinText());
    set("Pexon_PIN", *pbxPin);
    set("QMX_PIN", cordlessPin->toLongLong());

    // GLOBAL and USER use the same names for these fields, so one list serves for reading and
    // writing.
    for (const char* field : {"TAPRO", "LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2", "RNGZ2", "VBZ"})
        copy(field, Trimmed(global, field));
    set("RNGZ1", global.FieldByName("RNGZ1").Value());
    const QString cos1Data = Trimmed(global, "COS1_DATA");
    const QString cos2Data = Trimmed(global, "COS2_DATA");
    // Both data classes must be filled. If just COS1_DATA is set, COS1 and COS2 both fall back to
    // the voice values, so the two are not mixed.
    const bool dataCos = !dereg && !cos1Data.isEmpty() && !cos2Data.isEmpty();
    copy("COS1", dataCos ? cos1Data : Trimmed(global, "COS1"));
    copy("COS2", dataCos ? cos2Data : Trimmed(global, "COS2"));
    copy("WABE", dereg ? Trimmed(boards, "WABE_VV") : Trimmed(global, "WABE"));
    set("User_MDC_Config", dereg ? 0 : 2);
    set("PP_TYPE", dereg ? 0 : 3);
    set("SECR_PHONE", 1);
    set("RNGI", global.FieldByName("PEXON_VERS").AsInteger() > 5 ? "10" : "1");
    set("Status", 0);
    set("Handset", 0);
    set("MCL_DTB", 0);
    set("DEREGFLAG", 1);
    set("PT_CAP", "000");
    set("BRQ_CAP", "00000");
    set("MSN", QVariant());
    set("PP_ANMELDE_PIN", DefaultRegistrationPin());
    set("PP_AC_UAK_SELECT", 0);
    set("PP_REGISTER_STATUS", 0);
    set("PP_AuthorityClass", 0);
    // dataCos is also false for a deregistration subscriber, where the voice classes are intended,
    // hence the test of the kind.
    if (!dereg && !dataCos)
        fb.Warning(
            Translate("Der BS-Daten-Teilnehmer wurde mit COS1/COS2 für Voice eingerichtet, da die "
                      "COS-Data-Einträge im Dialog 'Cordless Umgebung' fehlen.") +
                "\r\n" +
                Translate("Die COS-Data-Einträge können für den BS-Daten-Teilnehmer im Teilnehmer-Dialog "
                          "geändert werden."),
            false);
    // The store's own message is replaced by one that names the kind of subscriber.
    try {
        users.Post();
    } catch (const StoreError&) {
        throw StoreError(Translate(dereg ? "Der Deregistrier-Teilnehmer konnte nicht eingerichtet werden."
                                         : "Der BS-Daten-Teilnehmer konnte nicht eingerichtet werden."));
    }
    // Entered after the post, so a row that failed does not block its PINs in the registry.
    used.pbx.Add(*pbxPin);
    used.cordless.Add(*cordlessPin);
}

} // namespace

void AddSpecialUser(FolderDatabase& db, SpecialUserKind kind, int board, const SubscriberRules& rules,
                    Feedback& fb, UsedPins* registry) {
    // Collected in a local registry and moved out at the end: when the write throws, the caller's
    // registry keeps its old content.
    UsedPins used;
    WriteSpecialRow(db, kind, board, rules, fb, used);
    if (registry) *registry = std::move(used);
}

void AddDeregSubscriber(FolderDatabase& db, int board, const SubscriberRules& rules) {
    Feedback none; // a deregistration subscriber has nothing to tell
    AddSpecialUser(db, SpecialUserKind::Deregistration, board, rules, none);
}

DeregSubscriberMaker DeregSubscriberMakerFor(const SubscriberRules& rules) {
    // Captures the rules by value, so the maker stays usable after the caller's rules object is
    // gone.
    return [rules](FolderDatabase& db, int krmb) { AddDeregSubscriber(db, krmb, rules); };
}

bool CreateSpecialUser(FolderDatabase& db, SpecialUserKind kind, int board, const SubscriberRules& rules,
                       Feedback& fb, UsedPins* registry) {
    // Catches StoreError alone; an exception of another kind passes through to the caller.
    try {
        AddSpecialUser(db, kind, board, rules, fb, registry);
        return true;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
}

} // namespace cordavo
