// The registration status update against the PBX simulator: the status cell and PP_REGISTER_STATUS by the
// mode table, unset records skipped, malformed answers reported and nothing written.
#include "core/base/ProtocolFiles.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/RegistrationStatus.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/StoreError.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/SubscriberNodeFixture.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The request lines of the shipped set: line 1 the normal mode (PPSC byte 0), line 2 the registered mode
// (PPAC byte 29).
void WriteRequestTemplate(SubscriberNodeFixture& n, int language) {
    n.WriteStubTemplates(); // the set of the node's language
    const QString file = n.Templates().File(TplRegisterSubscriberResult, false);
    // The request text has to match the simulator's language, because command and parameter names
    // differ: AB-BRQB with EBT and LAENGE in German, DISP-BRQB with SLOT and LENGTH in English.
    // The $...$ marks are filled in per list row.
    const QString text = language == 0
                             ? "AB-BRQB:CTYP=PPSC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=1;\r\n"
                               "AB-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=29,LAENGE=1;\r\n"
                             : "DISP-BRQB:CTYPE=PPSC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=1;\r\n"
                               "DISP-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=29,LENGTH=1;\r\n";
    // Truncate drops what the stub set put there, so just the two request lines remain. The file
    // closes when the function ends, which puts the text on disk before a test starts the update.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
}

// 4101 and 4102 on board 5 (1-10-1), 4103 on board 1 (1-2-3).
QList<RegistrationListRow> ListRows() {
    // 4101 and 4102 differ only in the port, so an answer has to be matched by port as well as by
    // board. The last field is the status cell; it starts empty, and the tests read an empty cell
    // as "not touched".
    return {{"4101", "1-10-1", "88", ""}, {"4102", "1-10-1", "89", ""}, {"4103", "1-2-3", "90", ""}};
}

// Holds the input and the result of one update: the update works on these rows in place, so the
// status cells are read back from the same list that was passed in.
struct Run {
    QList<RegistrationListRow> rows = ListRows();
    QStringList memo;
    bool ok = false;
};

// Builds a fresh list for each call, so a cell filled by an earlier run cannot leak into a later
// one. The memo callback is attached before Run() because the lines are collected while it works.
Run RunUpdate(SubscriberNodeFixture& n, SimulatedPbx& pbx, bool registered, bool offline = false) {
    Run r;
    RegistrationStatusUpdate update(n.NodeDir(), r.rows, registered, offline, &pbx.link);
    update.OnMemo = [&r](const QString& line) { r.memo << line; };
    r.ok = update.Run();
    return r;
}

} // namespace

class TestRegistrationStatus : public QObject {
    Q_OBJECT
private slots:
    void statusByModeTable_data();
    void statusByModeTable();
    void malformedAnswerChangesNothing();
    void requestLinesAndOffline();
    void cancelEndsTheParsing();
    void requestOfAStoredPosition_data();
    void requestOfAStoredPosition();
};

// The modes read the same number differently: 0 means "Nicht Registriert" when registering but
// "Registriert" in registered mode. An unknown value is stored as it is in the first mode (5 gives
// "5"), while in registered mode the column keeps its earlier 16. Both languages occur in both
// modes.
void TestRegistrationStatus::statusByModeTable_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored"); // PP_REGISTER_STATUS of 4101 afterwards (16 before)
    QTest::newRow("to register, 0") << 0 << false << 0 << "Nicht Registriert: 0"
                                    << "0";
    QTest::newRow("to register, 2") << 1 << false << 2 << "Im Gange: 2"
                                    << "2";
    QTest::newRow("to register, 3") << 0 << false << 3 << "Im Gange: 3"
                                    << "3";
    QTest::newRow("to register, 16") << 1 << false << 16 << "Registriert: 16"
                                     << "16";
    QTest::newRow("to register, other") << 0 << false << 5 << "Fehler: 5"
                                        << "5";
    QTest::newRow("registered, 0") << 1 << true << 0 << "Registriert: 0"
                                   << "16";
    QTest::newRow("registered, 1") << 0 << true << 1 << "Nicht Registriert: 1"
                                   << "0";
    QTest::newRow("registered, other") << 1 << true << 7 << "Fehler: 7"
                                       << "16";
}

// 4101 answers the value; 4102's container is unset ("FF") and is skipped without a memo line; 4103's board
// answers nothing set either.
void TestRegistrationStatus::statusByModeTable() {
    QFETCH(int, language);
    QFETCH(bool, registered);
    QFETCH(int, value);
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    // The language goes into the database before the templates are written, since the template set
    // follows the node's language.
    n.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    n.Exec("UPDATE USER SET PP_REGISTER_STATUS = 16 WHERE Rufnummer IN ('4101', '4102')");
    WriteRequestTemplate(n, language);
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    // Sets one byte at the offset the mode's request line reads, for LTU 10, slot 1, port 88,
    // which is 4101. Port 89 gets no value, so 4102 stays unset although it is on the same board.
    pbx.sim.SetContainerBytes(registered ? "PPAC" : "PPSC", 10, 1, registered ? 29 : 0,
                              QByteArray(1, char(value)), 88);

    const Run r = RunUpdate(n, pbx, registered);
    QVERIFY2(r.ok, qPrintable(r.memo.join("\n")));
    QCOMPARE(r.rows[0].status, cell);
    QCOMPARE(r.rows[1].status, QString());
    QCOMPARE(r.rows[2].status, QString());
    QCOMPARE(n.UserField("4101", "PP_REGISTER_STATUS"), stored);
    QCOMPARE(n.UserField("4102", "PP_REGISTER_STATUS"), QString("16"));
    // One line for three rows: the two unset records leave no trace in the memo, and 4102 keeps
    // its 16 in the database.
    QCOMPARE(r.memo.filter("Statusdaten lesen für den Teilnehmer").size(), 1);
    QVERIFY(r.memo.contains("Statusdaten lesen für den Teilnehmer: Slot: 1-10-1 Port: 88"));
    QVERIFY(r.memo.contains("   |===> status = " + QString::number(value)));
    QCOMPARE(r.memo.last(), QString("Ende Log-Datei parsen"));
}

// Bad hex, a cut row and a garbled header are reported; a board position not on the list is named; no row
// of the database and no cell changes.
void TestRegistrationStatus::malformedAnswerChangesNothing() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    WriteRequestTemplate(n, 0);
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.OverrideAnswer("AB-BRQB:CTYP=PPSC", "BadHandsetContainers");
    // Comparing the whole database catches a write to another column or table as well, not just to
    // the status column.
    const QByteArray before = n.DatabaseBytes();
    const Run r = RunUpdate(n, pbx, false);
    // Malformed records do not fail the run; they show up in the memo, and Run() still returns
    // true.
    QVERIFY(r.ok);
    QCOMPARE(n.DatabaseBytes(), before);
    for (const RegistrationListRow& row : r.rows)
        QCOMPARE(row.status, QString());
    // Three requests, each answered with the four records.
    QCOMPARE(r.memo.filter("fehlerhafter Datensatz").size(), 9);
    // Each answer holds three bad records and one unknown position, so three requests give 9 + 3 =
    // 12 memo lines and no record is dropped silently.
    QCOMPARE(r.memo.filter("nicht in der Registrierungsliste").size(), 3);
}

// The work file holds one expanded request per row; offline the answers of the last run are read again and
// nothing is sent; a stored position that is no number sends nothing at all.
void TestRegistrationStatus::requestLinesAndOffline() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    WriteRequestTemplate(n, 0);
    SimulatedPbx pbx(n.Env().Root());
    pbx.sim.SetContainerBytes("PPSC", 10, 1, 0, QByteArray(1, char(16)), 89);
    QVERIFY(RunUpdate(n, pbx, false).ok);
    // A position splits at the dashes: the second part becomes LTU and the third the slot, so
    // "1-2-3" with port 90 gives LTU=2,EBT=3,PORT=90. Just the PPSC line is used because the mode
    // is "to register".
    QCOMPARE(StubNode::Lines(WorkFileName()).mid(0, 3),
             QStringList({"AB-BRQB:CTYP=PPSC,LTU=10,EBT=1,PORT=88,POS=0,LAENGE=1;",
                          "AB-BRQB:CTYP=PPSC,LTU=10,EBT=1,PORT=89,POS=0,LAENGE=1;",
                          "AB-BRQB:CTYP=PPSC,LTU=2,EBT=3,PORT=90,POS=0,LAENGE=1;"}));
    const int received = int(pbx.sim.ReceivedLines().size());
    // The first run already stored 16 for 4102. Resetting it to 0 makes sure that the 16 checked
    // below was written by the offline run.
    n.Exec("UPDATE USER SET PP_REGISTER_STATUS = 0 WHERE Rufnummer = '4102'");
    const Run offline = RunUpdate(n, pbx, false, true);
    QVERIFY(offline.ok);
    QCOMPARE(offline.rows[1].status, QString("Registriert: 16"));
    QCOMPARE(n.UserField("4102", "PP_REGISTER_STATUS"), QString("16"));
    QCOMPARE(int(pbx.sim.ReceivedLines().size()), received);

    // Set up by hand because RunUpdate builds its own rows. The comma and semicolon would end the
    // parameter and the command early. The other two rows are valid, yet the unchanged line count
    // shows that they are not sent either.
    Run bad;
    bad.rows[1].position = "1-10,1;X";
    RegistrationStatusUpdate update(n.NodeDir(), bad.rows, false, false, &pbx.link);
    update.OnMemo = [&bad](const QString& line) { bad.memo << line; };
    QVERIFY(!update.Run());
    QCOMPARE(int(pbx.sim.ReceivedLines().size()), received);
}

// Aborted answers true from the start, yet the first record is still taken over: the question is
// asked after a record, not before it. Both ports hold 16, so the empty second cell comes from the
// cancel alone. Run() still returns true, and the closing memo line is written.
void TestRegistrationStatus::cancelEndsTheParsing() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    WriteRequestTemplate(n, 0);
    SimulatedPbx pbx(n.Env().Root());
    for (int port : {88, 89})
        pbx.sim.SetContainerBytes("PPSC", 10, 1, 0, QByteArray(1, char(16)), port);
    Run r;
    RegistrationStatusUpdate update(n.NodeDir(), r.rows, false, false, &pbx.link);
    update.OnMemo = [&r](const QString& line) { r.memo << line; };
    update.Aborted = [] { return true; };
    QVERIFY(update.Run());
    QCOMPARE(r.rows[0].status, QString("Registriert: 16"));
    QCOMPARE(r.rows[1].status, QString());
    QCOMPARE(r.memo.mid(r.memo.size() - 2),
             QStringList({"Statusaktualisierung abgebrochen!", "Ende Log-Datei parsen"}));
}

void TestRegistrationStatus::requestOfAStoredPosition_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("line"); // empty: refused
    // The blank in front of 88 is trimmed, so a padded port from the database is accepted.
    QTest::newRow("numbers") << "1-10-1" << " 88" << "X:LTU=10,EBT=1,PORT=88;";
    // An empty parameter would address another card or port.
    QTest::newRow("blank LTU") << "1--1" << "88" << "";
    QTest::newRow("blank slot") << "1-10-" << "88" << "";
    QTest::newRow("blank port") << "1-10-1" << "" << "";
    // Pasted in unchecked, this slot would add a second POS to the request and read another byte.
    QTest::newRow("a parameter in the slot") << "1-10-1,POS=5" << "88" << "";
}

void TestRegistrationStatus::requestOfAStoredPosition() {
    QFETCH(QString, position);
    QFETCH(QString, port);
    QFETCH(QString, line);
    RegistrationListRow row;
    row.number = "4101";
    row.position = position;
    row.port = port;
    const QString request = "X:LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$;";
    // A refusal is an exception, not an empty result, so the two kinds of data row need different
    // checks.
    if (line.isEmpty())
        QVERIFY_THROWS_EXCEPTION(StoreError, ExpandStatusRequest(row, request));
    else
        QCOMPARE(ExpandStatusRequest(row, request), line);
}

// Runs the tests with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRegistrationStatus)
#include "tst_registrationstatus.moc"
