/*
 * Fills the node of the base class with boards first and then the subscriber rows that refer to
 * them by board number.
 */
#include "support/RegistrationNodeFixture.h"

namespace cordavo::test {

RegistrationNodeFixture::RegistrationNodeFixture() {
    AddBoard(1, "30", {1});
    AddBoard(4, "40", {1});
    // Master and Status are fixed at 1 and the seven values fill the other columns in order: the
    // row of 3002 ends in 0, 3, so PP_AC_UAK_SELECT is 0 and PP_REGISTER_STATUS 3.
    const QString insert = "INSERT INTO USER (Rufnummer, KRMB, Port, Master, QMX_PIN, PP_ANMELDE_PIN, "
                           "PP_AC_UAK_SELECT, PP_REGISTER_STATUS, Status) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 1)";
    Exec(insert, {"3001", 1, 88, 12345678, "4711", 1, 0});
    Exec(insert, {"3002", 1, 89, 1234, "4711", 0, 3});
    Exec(insert, {"3003", 1, 90, 5555, "", 1, 16});
    Exec(insert, {"4001", 4, 88, 4001, "12", 1, 2});
    Exec(insert, {"4002", 4, 89, 4002, "", 1, 5});
    Exec(insert, {"-4003", 4, 90, 4003, "", 1, 0});
    Exec("INSERT INTO USER (Rufnummer, Port, Master, PP_AC_UAK_SELECT, Status) VALUES ('3999', 0, 1, 1, 1)");
}

} // namespace cordavo::test
