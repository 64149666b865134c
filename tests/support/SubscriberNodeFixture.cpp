/*
 * Fills the board fixture's node with subscribers for the editor tests. The base constructors have
 * already made the tables, boards and first subscribers, so this one only updates, removes and
 * adds rows through Exec, in an order where later statements refine earlier ones.
 */
#include "support/SubscriberNodeFixture.h"

namespace cordavo::test {

SubscriberNodeFixture::SubscriberNodeFixture(const BuildProfile& profile) : BoardNodeFixture(profile) {
    // The insert below gives its rows the same COS, LCOS, WABE and VBZ values, so they agree with
    // GLOBAL.
    Exec("UPDATE GLOBAL SET Status = 1, TAPRO = '3', COS1 = '5', COS2 = '6', LCOSS1 = '7', LCOSS2 = '8', "
         "LCOSD1 = '9', LCOSD2 = '10', RNGZ1 = 0, RNGZ2 = '', WABE = '3', VBZ = '4'");
    Exec("UPDATE KRMB SET Status = 1 WHERE KRMB IN (1, 5)");
    // The row itself comes from the StubNode constructor.
    Exec("UPDATE USER SET Name = 'REGISTRIERTEILNEHMER', Master = 1, Pexon_PIN = '7999', Handset = 0 "
         "WHERE Rufnummer = '7999'");
    Exec("DELETE FROM USER WHERE Rufnummer = '3001'"); // the board fixture's bare row on port 88 gives way
    // Each row binds 17 values: seven from Rufnummer to Pexon_PIN, then ten from RNGZ2 to Status.
    const QString insert =
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, "
        "PP_AC_UAK_SELECT, PP_AuthorityClass, COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, WABE, VBZ, RNGI, "
        "RNGZ1, RNGZ2, Handset, MCL_DTB, PP_TYPE, User_MDC_Config, MSN, PT_CAP, BRQ_CAP, Dummy, Status) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, '7315', 0, 0, 5, 6, 7, 8, 9, 10, '3', '4', '10', 0, ?, ?, ?, ?, ?, ?, "
        "?, "
        "?, ?, ?)";
    Exec(insert, {"4101", 5, 88, 1, "Meier*", 1234, "981234", "0", 1, 2, 1, 0, QVariant(), QVariant(),
                  QVariant(), 0, 1});
    Exec(insert,
         {"4102", 5, 89, 1, "Huber", 5555, "12", "", 2, 0, 2, 0, QVariant(), "000", QVariant(), 0, 0});
    Exec(insert,
         {"4103", 1, 90, 1, "Daten", 4103, "4103", "", 0, 0, 3, 2, "55", QVariant(), QVariant(), 0, 1});
    Exec(insert, {"4105", 1, 91, 0, "Schulz", 4105, "4105", "", 0, 0, 0, 0, QVariant(), "3", "00016", 0, 1});
    Exec(insert,
         {"4150", 5, 100, 1, "", 4150, "4150", "", 0, 0, 0, 0, QVariant(), QVariant(), QVariant(), 1, 1});
    Exec(insert, {"-4160", 5, 101, 1, "Alt", 4160, "4160", "", 0, 0, 0, 0, QVariant(), QVariant(), QVariant(),
                  0, 16385});
    // Replaces the fixed '7315', 0 and 0 of the shared insert for this one subscriber.
    Exec("UPDATE USER SET PP_ANMELDE_PIN = '4711', PP_AC_UAK_SELECT = 1, PP_AuthorityClass = 3 "
         "WHERE Rufnummer = '4101'");
}

// The column name is pasted into the SQL, as a placeholder binds only values. A null value comes
// back as empty text.
QString SubscriberNodeFixture::UserField(const QString& number, const QString& field) {
    return Value(QString("SELECT %1 FROM USER WHERE Rufnummer = ?").arg(field), {number}).toString();
}

} // namespace cordavo::test
