// The handset capability update: result classes of the capability codes, the overview rows, and the
// batches that make the cards ask the handsets again, run against the PBX simulator.
#include "core/base/Feedback.h"
#include "core/subscribers/CapabilityUpdate.h"
#include "platform/store/StoreError.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/SubscriberNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// The tests follow a capability code from its stored text to the bytes it leaves in a card: the
// class of a single code, the rows each filter returns, the lines a batch makes of such rows, and
// what the simulated PBX holds after receiving them. The last test shows a batch refusing a
// position that is not numeric. Each test that needs a node builds its own fixture, so no state
// passes from one test to the next.
class TestCapabilityUpdate : public QObject {
    Q_OBJECT
private slots:
    void statesOfCodes_data();
    void statesOfCodes();
    void overviewFilters();
    void updateOfBadResultsReachesTheCards_data();
    void updateOfBadResultsReachesTheCards();
    void storedPositionThatIsNoNumberSendsNothing_data();
    void storedPositionThatIsNoNumberSendsNothing();
};

// The bytes column is the code as two hexadecimal bytes, high byte first: 777 is 3 * 256 + 9 and
// gives 03-09.
void TestCapabilityUpdate::statesOfCodes_data() {
    QTest::addColumn<QString>("ptCap");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("bytes");
    // Empty text counts as code 0: the request is finished, yet the result is not ok.
    QTest::newRow("empty") << ""
                           << "finished" << false << "00-00";
    QTest::newRow("0") << "000"
                       << "finished" << false << "00-00";
    QTest::newRow("1") << "1"
                       << "finished" << true << "00-01";
    QTest::newRow("255") << "255"
                         << "finished" << true << "00-FF";
    // The first value that needs the high byte. The status turns to unknown while ok stays true,
    // so neither can be derived from the other.
    QTest::newRow("256") << "256"
                         << "unknown" << true << "01-00";
    QTest::newRow("777") << "777"
                         << "busy" << true << "03-09";
    QTest::newRow("888") << "888"
                         << "suspended" << true << "03-78";
    QTest::newRow("999") << "999"
                         << "not started" << false << "03-E7";
}

void TestCapabilityUpdate::statesOfCodes() {
    QFETCH(QString, ptCap);
    QFETCH(QString, status);
    QFETCH(bool, ok);
    QFETCH(QString, bytes);
    const CapabilityState s = CapabilityStateOf(ptCap);
    QCOMPARE(s.status, status);
    QCOMPARE(s.ok, ok);
    QCOMPARE(CapabilitiesText(s.code), bytes);
}

void TestCapabilityUpdate::overviewFilters() {
    SubscriberNodeFixture n;
    // Every row gets a good code first, so that only the rows changed below can show up as bad;
    // the order of the updates matters.
    n.Exec("UPDATE USER SET PT_CAP = '5'");
    n.Exec("UPDATE USER SET PT_CAP = '999' WHERE Rufnummer = '4101'");
    // NULL stands for a handset without a stored result and has to be listed like a bad one.
    n.Exec("UPDATE USER SET PT_CAP = NULL WHERE Rufnummer = '4103'");
    // Keeps the order in which the rows were loaded, so the list comparison below also pins the
    // sorting.
    auto numbers = [&](CapabilityFilter f) {
        QStringList out;
        for (const CapabilityRow& r : LoadCapabilityRows(n.NodeDir(), f))
            out << r.number;
        return out;
    };
    QCOMPARE(numbers(CapabilityFilter::NotOk), QStringList({"4101", "4103"}));
    const QStringList ok = numbers(CapabilityFilter::Ok);
    QVERIFY(ok.contains("4102") && !ok.contains("4101"));
    QVERIFY(!numbers(CapabilityFilter::All).contains("-4160")); // deleted
    // The first bad row is 4101, as the list above has shown; its position and board come from the
    // fixture's data.
    const CapabilityRow r = LoadCapabilityRows(n.NodeDir(), CapabilityFilter::NotOk).first();
    QCOMPARE(r.ltu + "-" + r.slot + "-" + r.port, QString("10-1-88"));
    QCOMPARE(r.board, 5);
}

void TestCapabilityUpdate::updateOfBadResultsReachesTheCards_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("lines");
    // For each subscriber the request at POS=0 comes first, then the reset at POS=17 if wanted,
    // then the EXEC line; the board's line closes the batch. The reset 03-E7 is 999 in two bytes,
    // the code that statesOfCodes calls not started.
    QTest::newRow("German")
        << 0
        << QStringList{
               "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN,LTU=10,EBT=1,PORT=88,POS=0,FORMAT=HEX,KMDARY=10;",
               "EXEC-BRQB:CTYP=PPAC,LTU=10,EBT=1,PORT=88;",
               "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN,LTU=10,EBT=1,PORT=89,POS=0,FORMAT=HEX,KMDARY=10;",
               "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=NEIN,LTU=10,EBT=1,PORT=89,POS=17,FORMAT=HEX,KMDARY=03-"
               "E7;",
               "EXEC-BRQB:CTYP=PPAC,LTU=10,EBT=1,PORT=89;",
               "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=10,EBT=1,POS=0,FORMAT=HEX,KMDARY=00-5B;"};
    QTest::newRow("English")
        << 1
        << QStringList{
               "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=10,SLOT=1,PORT=88,POS=0,FORMAT=HEX,CMDARY=10;",
               "EXEC-BRQB:CTYPE=PPAC,LTU=10,SLOT=1,PORT=88;",
               "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=10,SLOT=1,PORT=89,POS=0,FORMAT=HEX,CMDARY=10;",
               "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=10,SLOT=1,PORT=89,POS=17,FORMAT=HEX,CMDARY=03-"
               "E7;",
               "EXEC-BRQB:CTYPE=PPAC,LTU=10,SLOT=1,PORT=89;",
               "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=10,SLOT=1,POS=0,FORMAT=HEX,CMDARY=00-5B;"};
}

// Two bad results on one board: the code 999 gets no reset, the board is activated once; the simulated
// cards hold the request and the reset afterwards.
void TestCapabilityUpdate::updateOfBadResultsReachesTheCards() {
    QFETCH(int, language);
    QFETCH(QStringList, lines);
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    n.Exec("UPDATE USER SET PT_CAP = '5'");
    n.Exec("UPDATE USER SET PT_CAP = '999' WHERE Rufnummer = '4101'");
    n.Exec("UPDATE USER SET PT_CAP = '0' WHERE Rufnummer = '4102'");
    CapabilityBatch batch(language);
    // The flag decides about the reset line. Port 88 already holds 999 and goes without it, port
    // 89 holds 0 and gets it, which makes two lines for the one and three for the other.
    for (const CapabilityRow& r : LoadCapabilityRows(n.NodeDir(), CapabilityFilter::NotOk))
        batch.AddSubscriber(r, r.ptCap != "999");
    // Has to follow the last AddSubscriber, because the boards to activate come from the
    // subscribers added so far.
    batch.AddBoardActivations();
    QCOMPARE(batch.Lines(), lines);

    SimulatedPbx pbx(n.Env().Root());
    // The simulator must speak the language of the batch, as the keywords differ (EBT against
    // SLOT, KMDARY against CMDARY).
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    Feedback fb;
    const CapabilityRunResult r = RunCapabilityBatch(batch.Lines(), false, fb, &pbx.link);
    QVERIFY2(r.outcome.Completed, qPrintable(r.text));
    // Two lines for port 88, three for port 89 and one for the board.
    QVERIFY(r.text.contains("6 / 6"));
    // The filter leaves out whatever else the link sends, so only the batch's own lines and their
    // order are compared.
    QCOMPARE(pbx.sim.ReceivedLines().filter("BRQB"), lines);
    // The reset went to offset 17 of the container and takes two bytes there.
    QCOMPARE(pbx.sim.Container("PPSC", 10, 1, 89).mid(17, 2), QByteArray("\x03\xE7", 2));
    // KMDARY is hexadecimal: 10 arrives as the byte 0x10, not as ten.
    QCOMPARE(pbx.sim.Container("PPSC", 10, 1, 88).at(0), char(0x10));

    // Offline the batch is written and nothing is sent.
    const int received = int(pbx.sim.ReceivedLines().size());
    const CapabilityRunResult offline = RunCapabilityBatch(batch.Lines(), true, fb, &pbx.link);
    QVERIFY(offline.written && !offline.outcome.Ran);
    QCOMPARE(int(pbx.sim.ReceivedLines().size()), received);
}

void TestCapabilityUpdate::storedPositionThatIsNoNumberSendsNothing_data() {
    QTest::addColumn<QString>("ltu");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("port");
    // Put into a line as it stands, this text would give LTU=10,EBT=2,EBT=1 and so a second EBT
    // parameter.
    QTest::newRow("a parameter in the LTU") << "10,EBT=2"
                                            << "1"
                                            << "88";
    // An empty parameter would address another card or port.
    QTest::newRow("blank LTU") << ""
                               << "1"
                               << "88";
    // A single space, so testing the text for emptiness alone would not catch it.
    QTest::newRow("blank slot") << "10"
                                << " "
                                << "88";
    QTest::newRow("blank port") << "10"
                                << "1"
                                << "";
}

void TestCapabilityUpdate::storedPositionThatIsNoNumberSendsNothing() {
    QFETCH(QString, ltu);
    QFETCH(QString, slot);
    QFETCH(QString, port);
    CapabilityRow r;
    r.number = "4101";
    r.ltu = ltu;
    r.slot = slot;
    r.port = port;
    CapabilityBatch batch(0);
    QVERIFY_THROWS_EXCEPTION(StoreError, batch.AddSubscriber(r, true));
    // The refusal must leave nothing behind: a request line kept without its EXEC line would still
    // be sent with the batch.
    QVERIFY(batch.Lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestCapabilityUpdate)
#include "tst_capabilityupdate.moc"
