// Switching data subscribers on (a one-way step that appends the boards' switch lines to mdc.amo) and the
// data check over the nodes of a network.
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/subscribers/MdcSwitch.h"
#include "platform/store/RecordSet.h"
#include "support/ForbiddenUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFileInfo>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Switching on is checked through what it leaves behind: the lines in mdc.amo, the switch in
// GLOBAL, the Status of the boards, and the texts and answers kept by the Feedback. The network
// check is judged by its log lines and its return value alone. Each test starts from the node that
// init() builds, changes it by SQL, and then selects the shipped templates before calling the
// switch.
class TestMdcSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void switchOnGeneratedNode_data();
    void switchOnGeneratedNode();
    void ungeneratedNodeWritesOnlyLinkLines();
    void nothingWrittenWhenStopped_data();
    void nothingWrittenWhenStopped();
    void netCheckRepeatsEarlierFindings();
    void netCheckWithoutDataSubscribersLogsNothing();

private:
    // Built by init() and dropped by cleanup() around every test and every data row, so a node
    // switched on in one row is off again in the next.
    std::unique_ptr<StubNodeFixture> node_;
};

void TestMdcSwitch::init() {
    node_ = std::make_unique<StubNodeFixture>();
    // The link values must all be there for the switch to go through; nothingWrittenWhenStopped
    // removes one of them. VLV_COS comes back as COS=10 in the link line.
    node_->Exec("UPDATE GLOBAL SET VLV_COS = '10', VLV_LCOSS = '11', VLV_LCOSD = '12', VLV_WABE = '1', "
                "VLV_VBZ = '2', COS1_DATA = '21', COS2_DATA = '22'");
    node_->AddBoard(1, "30", {1}, 1); // generated: LTU 2, slot 31
    node_->AddBoard(4, "40", {1}, 0); // new: LTU 5, slot 31
    node_->Exec("UPDATE KRMB SET VV_Anz = 4");
}

// The shipped template set; set after every node of the test is made (a node writes its stub set into the
// program folder).
static void UseShippedTemplates() {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
}

// A feedback that answers the confirmation with answer (0: the question is not expected) and keeps the rest.
static Feedback Answering(int answer) {
    Feedback fb;
    // The answer is captured by value, because the handler is called long after this function has
    // returned.
    fb.OnQuestion = [answer](const Question& q) {
        // The warning alone does not fail a test. Callers that expect no question have to look at
        // Answers() or at the texts themselves.
        if (answer == 0) qWarning("unexpected question: %s", qPrintable(q.text));
        return answer;
    };
    return fb;
}

void TestMdcSwitch::cleanup() {
    node_.reset();
}

void TestMdcSwitch::switchOnGeneratedNode_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("boardLine"); // the start of each board's line
    QTest::addColumn<QString>("linkLine");
    // The place marker takes the board's LTU, 2 for board 1 and 5 for board 4. The data after
    // KMDARY= is not compared.
    QTest::newRow("German")
        << 0 << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=%1,EBT=31,POS=56,FORMAT=HEX,KMDARY="
        << "AEND-QVV:COS=10,DIENST=DEE;";
    QTest::newRow("English")
        << 1 << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=%1,SLOT=31,POS=56,FORMAT=HEX,CMDARY="
        << "CHA-QVV:COS=10,SVC=DTE;";
}

void TestMdcSwitch::switchOnGeneratedNode() {
    QFETCH(int, language);
    QFETCH(QString, boardLine);
    QFETCH(QString, linkLine);
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    // The file exists beforehand, so the test can tell appending from overwriting: this line must
    // still be the first one afterwards.
    TestEnvironment::WriteFile(node_->NodeFile("mdc.amo"), "EARLIER LINE;\r\n");
    UseShippedTemplates();
    ForbiddenUserInterface ui;
    Feedback fb = Answering(BtnOk); // the confirmation
    const MdcSwitchOutcome outcome = SwitchMdcOn(node_->Session(), fb);
    QVERIFY(outcome.switchedOn);
    QCOMPARE(fb.Answers().size(), 1);
    QCOMPARE(fb.Answers().first().question.buttons, BtnOk | BtnCancel);
    QCOMPARE(node_->Value("SELECT MDC_Global_Switch FROM GLOBAL").toInt(), 1);
    const QStringList lines = StubNodeFixture::Lines(node_->NodeFile("mdc.amo"));
    // The earlier line, one line for each of the two boards, the link line and one more, which is
    // only counted.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QString("EARLIER LINE;"));
    QVERIFY2(lines[1].startsWith(boardLine.arg(2)), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(boardLine.arg(5)), qPrintable(lines[2]));
    QCOMPARE(lines[3], linkLine);
    // No $ from the templates may reach the finished lines.
    QVERIFY2(!lines.join('\n').contains('$'), qPrintable(lines.join('\n')));
    QVERIFY(fb.Texts().last().contains(linkLine));
    // The generated board is flagged changed; the new one stays new.
    QVERIFY(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt() > 1);
    // Status 0 must survive: raised above 1, a board that was never generated would pass for a
    // changed one.
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 4").toInt(), 0);

    // Once on, it cannot be switched off or on again: nothing is asked or written.
    Feedback again = Answering(0);
    QVERIFY(!SwitchMdcOn(node_->Session(), again).switchedOn);
    // The whole file is compared, so a second run that appended the same lines again would be
    // noticed.
    QCOMPARE(StubNodeFixture::Lines(node_->NodeFile("mdc.amo")), lines);
    QCOMPARE(node_->Value("SELECT MDC_Global_Switch FROM GLOBAL").toInt(), 1);
    QVERIFY(again.Notices().isEmpty());
    QVERIFY(again.Answers().isEmpty());
    // Everything must go through the Feedback; a call to the user interface would be recorded
    // here.
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
}

void TestMdcSwitch::ungeneratedNodeWritesOnlyLinkLines() {
    // No board is generated now, so no board line is written. It takes all of them: in
    // switchOnGeneratedNode board 4 also has Status 0 and still gets its line, because board 1 is
    // generated.
    node_->Exec("UPDATE KRMB SET Status = 0");
    // A missing COS value is only reported and does not stop the switch, unlike a missing link
    // value.
    node_->Exec("UPDATE GLOBAL SET COS2_DATA = NULL");
    UseShippedTemplates();
    ForbiddenUserInterface ui;
    // Nobody to ask: switched on, as the box's first button said to a run nobody watched.
    Feedback fb;
    QVERIFY(SwitchMdcOn(node_->Session(), fb).switchedOn);
    // A Feedback without a handler answers by itself and still records the question with its
    // answer.
    QCOMPARE(fb.Answers().first().answer, int(BtnOk));
    const QStringList lines = StubNodeFixture::Lines(node_->NodeFile("mdc.amo"));
    // The same two lines that follow the board lines on a generated node.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("AEND-QVV:COS=10,DIENST=DEE;"));
    QVERIFY(fb.Texts().last().contains("COS1/COS2"));
    QVERIFY(ui.Calls().isEmpty());
}

// Each row stops the switch for another reason, and the message tells which one it was. Without
// that column a row could pass by stopping at the wrong place.
void TestMdcSwitch::nothingWrittenWhenStopped_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("answer");      // to the confirmation; 0 when none is asked
    QTest::addColumn<QString>("message"); // part of the message shown
    QTest::newRow("cancelled") << "" << false << int(BtnCancel) << "Einschalten ?";
    QTest::newRow("link values missing") << "UPDATE GLOBAL SET VLV_WABE = NULL" << false << 0 << "VLV-COS";
    QTest::newRow("single board without board")
        << "UPDATE GLOBAL SET BRQ_CONFIG = 0; DELETE FROM KRMB" << false << 0 << "Baugruppe konfigurieren";
    QTest::newRow("read-only node") << "" << true << 0 << "schreibgeschützt";
}

void TestMdcSwitch::nothingWrittenWhenStopped() {
    QFETCH(QString, sql);
    QFETCH(bool, readOnly);
    QFETCH(int, answer);
    QFETCH(QString, message);
    // The statements are separated by a semicolon and a space; an empty text yields no statement
    // at all.
    for (const QString& statement : sql.split("; ", Qt::SkipEmptyParts))
        node_->Exec(statement);
    node_->Session().SetReadOnly(readOnly);
    UseShippedTemplates();
    ForbiddenUserInterface ui;
    Feedback fb = Answering(answer);
    QVERIFY(!SwitchMdcOn(node_->Session(), fb).switchedOn);
    // Read-only covers the call under test only.
    node_->Session().SetReadOnly(false);
    QCOMPARE(node_->Value("SELECT MDC_Global_Switch FROM GLOBAL").toInt(), 0);
    // The file must not even be created, not merely stay empty.
    QVERIFY(!QFileInfo::exists(node_->NodeFile("mdc.amo")));
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM KRMB WHERE Status > 1").toInt(), 0);
    // A cancelled run shows its text in the question, the others in a notice, so both are
    // searched.
    const QStringList told =
        fb.Texts() +
        (fb.Answers().isEmpty() ? QStringList() : QStringList{fb.Answers().first().question.text});
    QVERIFY2(told.join('\n').contains(message), qPrintable(told.join('\n')));
    QVERIFY(ui.Calls().isEmpty());
}

namespace {

// Data subscribers switched on, a data subscriber, and no data link on the node's board.
void MakeFailingNode(StubNode& node) {
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 2, MDC_Global_Switch = 1, BRQ_CONFIG = 1");
    // Applies to every board of the node, which is why both 1 and 4 are named in the first node's
    // finding.
    node.Exec("UPDATE KRMB SET Daten_VLV_Anz = 0");
    // The subscriber sits on board 1 in both nodes, though the second node has only board 7. The
    // finding there names 7, so it lists the node's boards and not the subscriber's.
    node.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, User_MDC_Config, Status) "
              "VALUES ('5001', 1, 95, 1, 2, 1)");
}

} // namespace

void TestMdcSwitch::netCheckRepeatsEarlierFindings() {
    StubNode second(2, "Knoten2", false);
    second.AddBoard(7, "70", {1}, 1);
    MakeFailingNode(*node_);
    MakeFailingNode(second);
    node_->Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Knoten1', 1, 1), "
                "('Knoten2', 2, 0), ('Weg', 3, 2)"); // the removed node has no folder at all
    RecordSet nodes(node_->NodeDir(), "NETNODE");
    QStringList log;
    // The folder above the node's own, from which the check reaches the nodes listed in NETNODE.
    const QString dataFolder = QFileInfo(node_->NodeDir()).path();
    QVERIFY(!MdcNetCheck(
        dataFolder, [&log](const QString& line) { log << line; }, nodes));
    // Every board number is followed by a space, the last one included.
    const QStringList first{"Daten-VLV fehlt in BRQ 1 4 ", "Daten-VLV im Baugruppen-Dialog konfigurieren."};
    const QStringList secondLines{"Daten-VLV fehlt in BRQ 7 ",
                                  "Daten-VLV im Baugruppen-Dialog konfigurieren."};
    // The findings pile up: Knoten2 logs the two lines of Knoten1 again before its own two. The
    // removed node Weg gets no heading.
    const QStringList expected = QStringList{" MDC_NET_CHECK_BEGIN ---> ", "Knoten Knoten1=>", "MDC CHECK"} +
                                 first + QStringList{"Knoten Knoten2=>", "MDC CHECK"} + first + secondLines +
                                 QStringList{"<--- MDC_NET_CHECK_END"};
    QCOMPARE(log, expected);
}

void TestMdcSwitch::netCheckWithoutDataSubscribersLogsNothing() {
    node_->Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Knoten1', 1, 1)");
    RecordSet nodes(node_->NodeDir(), "NETNODE");
    QStringList log;
    // With nothing to check the result is true, and even the begin and end lines are left out.
    QVERIFY(MdcNetCheck(
        QFileInfo(node_->NodeDir()).path(), [&log](const QString& line) { log << line; }, nodes));
    QVERIFY(log.isEmpty());
}

QTEST_GUILESS_MAIN(TestMdcSwitch)
#include "tst_mdcswitch.moc"
