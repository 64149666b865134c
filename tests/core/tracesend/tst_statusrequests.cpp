// The status-request catalogue and its entries: the 16 stored digits a type's entries give, the readers that
// show them again (the LLME types that share a code included), the stored rows, and the subscriber's trace
// id.
#include "core/tracesend/StatusRequests.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

const TypeLWComponent& Component(const QString& name) {
    for (const TypeLWComponent& c : StatusRequestCatalogue())
        if (c.Name == name) return c;
    qFatal("no component %s", qPrintable(name));
}

// A name alone may not be enough: a DECTL3 type is looked up with an empty one, so a code can
// narrow the search; -1 accepts any code. The first match wins, and -1 comes back when nothing
// fits, which is not a usable index.
int TypeNamed(const TypeLWComponent& c, const QString& name, int code = -1) {
    for (int i = 0; i < c.Count(); ++i)
        if (c.StatusRequests[i].Name == name && (code < 0 || c.StatusRequests[i].Code == code)) return i;
    return -1;
}

// The columns are number, port and board. The board matches BoardKey 3, and the ports lead to the
// PP numbers the rows expect: port 90 gives 181, port 153 gives 2.
StatusRequestContext Subscribers() {
    StatusRequestContext c;
    c.Subscribers = {{"3001", "90", "3"}, {"3002", "153", "3"}, {"3003", "88", "3"}};
    c.BoardKey = 3;
    return c;
}

// The three items are filler for writing: some rows select index 3 or 12, beyond the list, so the
// digits must not be looked up in Items. -1 stands for nothing chosen.
EntryShown Pick(int selected) {
    EntryShown v;
    v.Items = {"3001", "3002", "3003"};
    v.Selected = selected;
    return v;
}

EntryShown Text(const QString& text) {
    EntryShown v;
    v.Text = text;
    return v;
}

} // namespace

class TestStatusRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueAsTheCardKnowsIt();
    void encodedEntries_data();
    void encodedEntries();
    void storedSubscriberShownAgain();
    void llmeTypesOfOneCodeKeepTheirBytes();
    void rowsStoredAndCleared();
    void subscriberTraceId_data();
    void subscriberTraceId();
};

void TestStatusRequests::catalogueAsTheCardKnowsIt() {
    const struct {
        const char* name;
        int code, types;
    } expected[] = {{"IWU", 10, 4}, {"CTRL3MUX", 13, 7}, {"DECTL3", 6, 10}, {"DLCH", 4, 26},
                    {"DMC", 7, 12}, {"ISS", 12, 6},      {"Layer_2", 2, 1}, {"LLME", 3, 7},
                    {"MDB", 8, 3},  {"KRMBCO", 5, 1},    {"STB", 9, 20}};
    const QList<TypeLWComponent>& c = StatusRequestCatalogue();
    QCOMPARE(c.size(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(c[i].Name, QString(expected[i].name));
        QCOMPARE(c[i].Code, expected[i].code);
        QCOMPARE(c[i].Count(), expected[i].types);
        // Every type's entries cover the bytes from 1 on without gaps and fit the four slots.
        for (const TypeStatusRequest& t : c[i].StatusRequests) {
            // next is the byte the following entry has to start at: after an entry over bytes 1 to
            // 4 the next one must begin at 5.
            int next = 1;
            // The loop goes through the whole entry array, not just the slots, so that an entry
            // beyond kEntrySlots fails the check instead of being passed over.
            for (int e = 0; e < kAdditionalEntries && t.Entries[e].Kind != EntryNone; ++e) {
                QVERIFY2(e < kEntrySlots, qPrintable(t.ListText()));
                QCOMPARE(t.Entries[e].FirstByte, next);
                next = t.Entries[e].LastByte + 1;
            }
        }
    }
    QCOMPARE(Component("DLCH").StatusRequests[22].ListText(), QString("NO SYMBOLIC NAME - Code: 1"));
}

void TestStatusRequests::encodedEntries_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<EntryShown>>("values");
    QTest::addColumn<QString>("digits");
    // The digits stand for eight bytes. Here the first entry fills four, the second two, and the
    // last two unused bytes stay FF.
    QTest::newRow("STB read block") << "STB"
                                    << "STB_STATUS_TYP_READ_BLOCK" << 7
                                    << QList<EntryShown>{Text("00 12 AB 00"), Text("01 00")}
                                    << "0012AB000100FFFF";
    // Missing digits are filled with 0 on the right: 12 becomes 12000000 and A becomes A0.
    QTest::newRow("partly typed bytes count 0")
        << "STB"
        << "STB_STATUS_TYP_WRITE_BYTE" << 8 << QList<EntryShown>{Text("12"), Text("A")} << "12000000A0FFFFFF";
    QTest::newRow("IWU subscriber port 90")
        << "IWU"
        << "Type with Extension" << 0 << QList<EntryShown>{Pick(0)} << "313831FFFFFFFFFF";
    QTest::newRow("DECTL3 PP number of port 153")
        << "DECTL3"
        << "" << 1 << QList<EntryShown>{Pick(1)} << "000032FFFFFFFFFF";
    // No choice writes zeros into the entry's own three bytes; FF is kept for bytes that belong to
    // no entry.
    QTest::newRow("no subscriber chosen gives zeros")
        << "DECTL3"
        << "" << 1 << QList<EntryShown>{Pick(-1)} << "000000FFFFFFFFFF";
    QTest::newRow("type without entries") << "STB"
                                          << "STB_STATUS_TYP_STATE" << 1 << QList<EntryShown>{} << "";
    QTest::newRow("memory sub-type list")
        << "STB"
        << "STB_STATUS_TYP_MEMORY" << 4 << QList<EntryShown>{Pick(3)} << "04FFFFFFFFFFFFFF";
    QTest::newRow("BS number as characters")
        << "STB"
        << "STB_STATUS_TYP_BS_DIAG" << 27 << QList<EntryShown>{Pick(12), Pick(1)} << "313201FFFFFFFFFF";
    // The entries of one type differ in coding: the board 1 is the character 31, the typed 5
    // becomes 05 and not 50, and PP number 2 is the byte 02, where DECTL3 above stores the
    // character 32.
    QTest::newRow("DLCH home board and PP number in hex")
        << "DLCH"
        << "DLCH_SR_TYPE_PMID_TO_INST_ID_TABLE_ENTRY" << 15
        << QList<EntryShown>{Pick(1), Text("5"), Text("3"), Pick(1)} << "3105000302FFFFFF";
    // Text is set against the right end of its seven bytes: five zero bytes, then 41 42 for AB.
    QTest::newRow("text entry") << "DMC"
                                << "DMC_STATUS_INSTANCE" << 40 << QList<EntryShown>{Text("AB")}
                                << "00000000004142FF";
}

void TestStatusRequests::encodedEntries() {
    QFETCH(QString, component);
    QFETCH(QString, type);
    QFETCH(int, code);
    QFETCH(QList<EntryShown>, values);
    QFETCH(QString, digits);
    const TypeLWComponent& c = Component(component);
    const int t = TypeNamed(c, type, code);
    QVERIFY(t >= 0);
    QCOMPARE(c.StatusRequests[t].Code, code);
    QCOMPARE(AdditionalDigitsOf(c.StatusRequests[t], values, Subscribers()), digits);
}

void TestStatusRequests::storedSubscriberShownAgain() {
    const TypeLWComponent& dectl3 = Component("DECTL3");
    const TypeAdditionalEntries& entry = dectl3.StatusRequests[0].Entries[0];
    // The PP number 2 is port 153: the second subscriber.
    QCOMPARE(ReadEntry(entry, "000032FFFFFFFFFF", Subscribers()).Selected, 1);
    // A subscriber deleted from the node since: nothing selected; saved again it gives zeros.
    const EntryShown gone = ReadEntry(entry, "003230FFFFFFFFFF", Subscribers());
    QCOMPARE(gone.Items.size(), 3);
    // 32 30 are the characters of 20, a number none of the three subscribers has; the list itself
    // is still offered.
    QCOMPARE(gone.Selected, -1);
    // WriteEntry gives just this entry's six digits; AdditionalDigitsOf adds the FF fill. Saving
    // thus overwrites the stored number with zeros.
    QCOMPARE(WriteEntry(entry, gone, Subscribers()), QString("000000"));
    const TypeAdditionalEntries& iwu = Component("IWU").StatusRequests[0].Entries[0];
    QCOMPARE(ReadEntry(iwu, "313831FFFFFFFFFF", Subscribers()).Selected, 0);
    const TypeAdditionalEntries& readBlock = Component("STB").StatusRequests[6].Entries[0];
    QCOMPARE(ReadEntry(readBlock, "0012AB000100FFFF", Subscribers()).Text, QString("00 12 AB 00"));
}

void TestStatusRequests::llmeTypesOfOneCodeKeepTheirBytes() {
    const TypeLWComponent& llme = Component("LLME");
    // The code 3 cannot tell these types apart; what separates them is the constant in the saved
    // bytes. Each type is saved, found again from its digits and saved once more, and the result
    // must not change.
    for (const char* name :
         {"Connection data dump", "Switch on/off the ELIC driver trace", "Dump of ADPCM usage statistics"}) {
        const int t = TypeNamed(llme, name);
        const TypeStatusRequest& type = llme.StatusRequests[t];
        QCOMPARE(type.Code, 3);
        const QString saved = AdditionalDigitsOf(type, {Text(type.Entries[0].Fixed)}, Subscribers());
        // Shown again: the type whose constant the bytes hold, with that constant.
        const int shown = StatusTypeIndex(llme, 3, saved);
        QCOMPARE(llme.StatusRequests[shown].Name, QString(name));
        const EntryShown fixed = ReadEntry(llme.StatusRequests[shown].Entries[0], saved, Subscribers());
        QCOMPARE(AdditionalDigitsOf(llme.StatusRequests[shown], {fixed}, Subscribers()), saved);
    }
    // A typed value is stored as characters: 93 gives 39 33, then six bytes FF.
    QCOMPARE(AdditionalDigitsOf(llme.StatusRequests[TypeNamed(llme, "Switch on/off the ELIC driver trace")],
                                {Text("93")}, Subscribers()),
             QString("3933FFFFFFFFFFFF"));
    // Bytes no constant of the code holds: the first type of the code.
    QCOMPARE(StatusTypeIndex(llme, 3, ""), TypeNamed(llme, "Connection data dump"));
}

void TestStatusRequests::rowsStoredAndCleared() {
    StubNodeFixture node;
    FolderDatabase db(node.NodeDir());
    // Both rows start with Status 1, so that the zeros read later prove the reset by writing or
    // clearing.
    for (int i = 0; i < 2; ++i)
        db.Exec("INSERT INTO TR_STAT (BRQ, Filter_Index, Status) VALUES (3, ?, 1)", {i});
    WriteStatusRequest(db, 3, 1, {"9", "7", "12", "0012AB000100FFFF"});
    const StatusRequestValues v = ReadStatusRequest(db, 3, 1);
    QCOMPARE(v.Component, QString("9"));
    QCOMPARE(v.Type, QString("7"));
    QCOMPARE(v.Period, QString("12"));
    QCOMPARE(v.AdditionalDigits, QString("0012AB000100FFFF"));
    QCOMPARE(db.QueryValue("SELECT Status FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 1").toInt(), 0);
    WriteStatusRequest(db, 3, 0, {});
    QVERIFY(
        db.QueryValue("SELECT Additional_Digits FROM TR_STAT WHERE BRQ = 3 AND Filter_Index = 0").isNull());
    ClearStatusRequests(db, 3);
    // Clearing keeps the rows and empties their columns, hence the count of 2.
    QCOMPARE(db.QueryValue("SELECT COUNT(*) FROM TR_STAT WHERE BRQ = 3 AND Component IS NULL AND "
                           "Period IS NULL AND Status = 0")
                 .toInt(),
             2);
}

void TestStatusRequests::subscriberTraceId_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("id");
    // The first byte is the board in hex, 12 giving 0C; the second comes from the port.
    QTest::newRow("board 12 port 152") << "4711"
                                       << "0C 00";
    QTest::newRow("board 5 port 89") << "4712"
                                     << "05 03";
    QTest::newRow("unknown number") << "4713"
                                    << "";
    QTest::newRow("board beyond one byte") << "4714"
                                           << "";
    QTest::newRow("only a part of a number") << "471"
                                             << "";
}

void TestStatusRequests::subscriberTraceId() {
    QFETCH(QString, number);
    QFETCH(QString, id);
    // 4713 is missing here, and 471 is the start of three listed numbers, which must not count as
    // a match.
    const QList<TraceSubscriber> list{{"4711", "152", "12"}, {"4712", "89", "5"}, {"4714", "152", "300"}};
    QCOMPARE(SubscriberTraceId(list, number), id);
}

QTEST_GUILESS_MAIN(TestStatusRequests)
#include "tst_statusrequests.moc"
