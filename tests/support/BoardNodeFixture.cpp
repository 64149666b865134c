/*
 * Fills the node made by the base fixture with five boards, two nodes' worth of shelf data and a
 * few subscribers, all by direct SQL in the constructor. The rows differ on purpose in port count,
 * prefixes, service bits and missing values. DatabaseBytes then lets a test compare the stored
 * file before and after an action.
 */
#include "support/BoardNodeFixture.h"

#include "platform/store/FolderDatabase.h"

namespace cordavo::test {

BoardNodeFixture::BoardNodeFixture(const BuildProfile& profile)
    : StubNodeFixture(profile) {
    Exec("UPDATE GLOBAL SET MDC_Global_Switch = 1, VLV_COS = 10, VLV_LCOSS = 11, VLV_LCOSD = 12, VLV_WABE = "
         "1, "
         "VLV_VBZ = 2, COS1 = '5', COS2 = '6', LCOSS1 = '7', WABE = '3', ZAND_LW = ''");
    Exec("INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf) VALUES (2, 'Remote', 1)");
    // The frame table is in use (QDCL blank): every LTU of the boards has its frame type.
    Exec("INSERT INTO Frames (LTU, Frame_Type) VALUES (1, 'AP3700'), (2, 'AP3700'), (3, 'AP3700'), "
         "(10, 'AP3700')");
    // LTG is fixed at 1 and VV_Anz at 64; the sixteen placeholders fill the other columns in
    // order. The first row thus gets LTU 2, SLOT 3, BRQ_TYPE 4 and Comm_Anz 216. A default
    // QVariant() stores NULL.
    const QString insert = "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, "
                           "SAKENNZ, DEREG_NR, VV_Anz, "
                           "Daten_VLV_Anz, BRQ_OWN_NODE_ID, MAC, SD1, SD2, SD3, Status) "
                           "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 64, ?, ?, ?, ?, ?, ?, ?)";
    Exec(insert, {1, 2, 3, 4, 216, "20", "30", "", "3999", 101, "1", QVariant(), 1, 1, 0, 1});
    Exec(insert, {5, 10, 1, 6, 151, "25", "35", "400", "3995", 3, "1", "00-1A-2B-3C-4D-5E", 1, 3, 2, 1});
    Exec(insert, {7, 1, 5, 4, 152, "100", "37", "", "3997", 0, "1", QVariant(), 0, 0, 0, 0});
    Exec(insert, {12, 2, 1, 7, 216, "99", "39", "", "3998", 2, QVariant(), QVariant(), 1, 0, 0, 0});
    Exec(insert, {200, 3, 1, 4, 88, QVariant(), QVariant(), "", QVariant(), 0, "1", QVariant(), 0, 0, 0, 0});
    // Must follow the insert of board 5, as the WHERE would otherwise match no row and the values
    // would be lost silently.
    Exec("UPDATE KRMB SET BS_Overload_OutputMode = 1, BS_Overload_Max_Threshold = '10', "
         "BS_Overload_Min_Threshold = '2', BS_Overload_TimeInterval = '5', DisconnCalls_OutputMode = 1, "
         "DisconnCalls_TimeInterval = '20', BS_DATA_PORT = 150, BS_DATA_RUFNR = '3990' WHERE KRMB = 5");
    // 3995 and 3999 repeat the DEREG_NR of boards 5 and 1, so keep both places in step. Boards 7
    // and 12 have such numbers too, but no subscriber is added for them here.
    AddSubscriber("3995", 5, 152, 1, 1);
    AddSubscriber("3999", 1, 152, 1, 1);
    AddSubscriber("3001", 5, 88, 1, 1);
}

QByteArray BoardNodeFixture::DatabaseBytes() const {
    return TestEnvironment::ReadFile(FolderDatabase::FileIn(NodeDir()));
}

} // namespace cordavo::test
