// Sending the base-station trace container: the checks before anything is written, the batch of the shipped
// tracer template per board, and its run through our link server to the simulator with the synchronisation
// the simulator plays (taken, refused, never answered), the pause between boards on the test clock, the
// user's stop and the offline listing.
#include "core/base/WorkingDir.h"
#include "core/link/Linkora.h"
#include "core/trace/BSTraceContainer.h"
#include "core/tracesend/BSTraceSend.h"
#include "simulator/PbxSimulator.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A node of three 24-port boards (1, 2, 3 at LTU 2, 3, 4, slot 31, prefixes 40, 41, 42) on the shipped
// templates, the simulator behind our link server, and a sender on both.
struct TraceWorld {
    // The members are built in this order and depend on it: pbx takes its root folder from node,
    // and sender takes the node folder and the address of pbx.link. Destruction runs the other way
    // round, so the sender is gone before the link it points to.
    StubNodeFixture node;
    SimulatedPbx pbx{node.Env().Root()};
    ForbiddenUserInterface forbidden;
    BSTraceSender sender{node.NodeDir(), GetWorkDir(), &pbx.link};
    Feedback fb;

    TraceWorld() {
        node.AddBoard(1, "40");
        node.AddBoard(2, "41");
        node.AddBoard(3, "42");
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    }

    // The returned request passes PlanTraceSend as it stands, so a test changes just the field it
    // is about. Port -1 stands for every port and ends as 255, FF in the batch; the board number 0
    // is a filler for Boards::All.
    static BSTraceSendRequest Request(BSTraceSendRequest::Boards boards, int board = 0) {
        BSTraceSendRequest r;
        r.boards = boards;
        r.board = board;
        r.port = -1;
        r.callNumber = "1234567";
        r.elementLines = {TraceElementLine(BSTraceKind::Mask, "0102")};
        return r;
    }

    // A refused plan ends the test program through qFatal, because going on would read the value
    // of a failed result. Tests of refusals therefore call PlanTraceSend themselves. The onLine
    // callback runs while Send is still working, which the stop test depends on.
    BSTraceSendOutcome Send(const BSTraceSendRequest& request,
                            const std::function<void(const QString&)>& onLine = {}) {
        const Result<BSTracePlan> plan = PlanTraceSend(request);
        if (!plan) qFatal("plan refused: %s", qPrintable(plan.Error()));
        return sender.Send(plan.Value(), fb, onLine);
    }
};

// The protocol of one board sent online: its batch lines, the result line and the rule.
QStringList BoardBlock(const QStringList& protocol, int board) {
    // QStringList::indexOf compares whole entries, so the head of board 1 does not match that of a
    // board 12. The block includes its closing rule, hence the + 1, and a board that was not sent
    // gives an empty list.
    const qsizetype from = protocol.indexOf("/* BRQ " + QString::number(board));
    if (from < 0) return {};
    const qsizetype to = protocol.indexOf("-----", from);
    return protocol.mid(from, to - from + 1);
}

} // namespace

class TestBSTraceSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksBeforeAnything_data();
    void checksBeforeAnything();
    void onlyBoardsOfType4OrMore();
    void everyBoardOnline();
    void oneBoardOnline();
    void offlineListsTheBatches();
    void placeholdersOfPortAndNumber_data();
    void placeholdersOfPortAndNumber();
    void refusedTraceData();
    void neverConfirmedIsNoSuccess();
    void stopKeepsSendingTheNextBoardsAndSaysSo();
    void lostConnectionEndsTheBoardAsStopped();
    void versionWithoutTemplateSetSendsNothing();
};

void TestBSTraceSend::checksBeforeAnything_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no element") << 0 << "Die Liste ist leer.";
    QTest::newRow("no board") << 1 << "Bitte BRQ wahlen.";
    QTest::newRow("no port") << 2 << "Bitte Port wählen.";
    QTest::newRow("no number") << 3 << "Bitte Rufnummer eintragen.";
    QTest::newRow("number with sign") << 4 << "Rufnummer ist fehlerhaft.";
    // Row 5 holds 31 + 32 data bytes and row 6 holds 31 + 31; with 18 further bytes of the
    // container they come to 81 and 80, one above the limit and exactly on it.
    QTest::newRow("81 bytes") << 5 << "Gesamtlänge des Datencontainers: 81 Bytes,\r\nMaximum = 80 Bytes!";
    QTest::newRow("80 bytes pass") << 6 << "";
}

void TestBSTraceSend::checksBeforeAnything() {
    QFETCH(int, change);
    QFETCH(QString, message);
    BSTraceSendRequest r = TraceWorld::Request(BSTraceSendRequest::Boards::All);
    const QString element31 = TraceElementLine(BSTraceKind::TransparentData, QString(62, 'A'));
    switch (change) {
    case 0:
        r.elementLines.clear();
        break;
    case 1:
        r.boards = BSTraceSendRequest::Boards::None;
        break;
    case 2:
        r.port.reset();
        break;
    case 3:
        r.callNumber.clear();
        break;
    case 4:
        r.callNumber = "-1234";
        break;
    case 5:
        r.elementLines = {element31, TraceElementLine(BSTraceKind::TransparentData, QString(64, 'B'))};
        break;
    case 6:
        r.elementLines = {element31, element31};
        break;
    }
    const Result<BSTracePlan> plan = PlanTraceSend(r);
    // One comparison covers both outcomes: an accepted plan yields the empty string, which equals
    // the expected message of the passing row.
    QCOMPARE(plan ? QString() : plan.Error(), message);
    if (plan) {
        // Port -1 becomes 255, the seven digits give the length 007, and the number is filled with
        // F up to 20 places: 7 digits and 13 F.
        QCOMPARE(plan.Value().portText, QString("255"));
        QCOMPARE(plan.Value().numberLengthText, QString("007"));
        QCOMPARE(plan.Value().numberText, QString("1234567FFFFFFFFFFFFF"));
    }
}

void TestBSTraceSend::onlyBoardsOfType4OrMore() {
    StubNodeFixture node;
    node.AddBoard(1, "40");
    node.AddBoard(2, "41");
    node.Exec("UPDATE KRMB SET BRQ_TYPE = 3 WHERE KRMB = 1");
    const Result<QList<BSTraceBoard>> boards = TraceBoards(node.NodeDir());
    QVERIFY(boards);
    QCOMPARE(boards.Value().size(), 1);
    QCOMPARE(boards.Value()[0].number, 2);
    QCOMPARE(boards.Value()[0].location, QString("1 - 3 - 31"));
    node.Exec("UPDATE KRMB SET BRQ_TYPE = 2");
    QVERIFY(TraceBoards(node.NodeDir()).Value().isEmpty());
}

void TestBSTraceSend::everyBoardOnline() {
    TraceWorld w;
    QStringList seen;
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::All),
                                          [&seen](const QString& l) { seen << l; });
    QVERIFY2(out.finished, qPrintable(w.fb.Texts().join('\n')));
    QCOMPARE(seen, out.protocol);
    QCOMPARE(out.sent, (QList<int>{1, 2, 3}));
    for (int board = 1; board <= 3; ++board) {
        const QStringList block = BoardBlock(out.protocol, board);
        QVERIFY2(block.size() > 4, qPrintable(out.protocol.join('\n')));
        // Board n sits at LTU n + 1, so board 1 is looked for at LTU 2. The batch carries the
        // container in four data commands per board.
        QVERIFY(block.filter("EINR-QBSTR:LTU=" + QString::number(board + 1) + ",EBT=31,").size() == 4);
        QCOMPARE(block.filter("REG-ZIEL:").size(), 1);
        QCOMPARE(block.at(block.size() - 2), "BRQ " + QString::number(board) + ": updating BRQ database");
    }
    // Three boards have two pauses between them; no wait follows the last one.
    QCOMPARE(out.protocol.count(kTraceWaitLine), 2);
    QCOMPARE(out.protocol.mid(out.protocol.size() - 2), (QStringList{"Funktion beendet", "-----"}));
    // The pauses between the boards went by on the test clock.
    QVERIFY(w.pbx.clock.Slept() >= 2 * kTraceBoardPauseMs);
    QVERIFY(!QFile::exists(w.node.NodeFile(kTraceBatchFile)));
    QVERIFY(w.fb.Notices().isEmpty());
    QVERIFY(w.forbidden.Calls().isEmpty());
}

void TestBSTraceSend::oneBoardOnline() {
    TraceWorld w;
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::One, 2));
    QVERIFY(out.finished);
    QCOMPARE(out.sent, QList<int>{2});
    QCOMPARE(out.protocol.count(kTraceWaitLine), 0);
    QVERIFY(BoardBlock(out.protocol, 1).isEmpty());
    QCOMPARE(w.pbx.sim.ReceivedLines().filter("QBSTR").size(), 4);
    QVERIFY(w.pbx.sim.ReceivedLines().filter("QBSTR").first().startsWith("EINR-QBSTR:LTU=3,EBT=31,PORT=FF,"));
    // A board number the node does not have sends nothing.
    const BSTraceSendOutcome none = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::One, 9));
    // finished says that the run reached its end, not that something was sent, so it is true with
    // an empty sent list.
    QVERIFY(none.finished);
    QVERIFY(none.sent.isEmpty());
    QCOMPARE(none.protocol, (QStringList{"Funktion beendet", "-----"}));
}

void TestBSTraceSend::offlineListsTheBatches() {
    TraceWorld w;
    BSTraceSendRequest r = TraceWorld::Request(BSTraceSendRequest::Boards::All);
    r.offline = true;
    const BSTraceSendOutcome out = w.Send(r);
    QVERIFY(out.finished);
    QVERIFY(w.pbx.sim.ReceivedLines().isEmpty());
    QCOMPARE(out.protocol.count(kTraceWaitLine), 0);
    QCOMPARE(w.pbx.clock.Slept(), 0);
    for (int board = 1; board <= 3; ++board) {
        const QStringList block = BoardBlock(out.protocol, board);
        QCOMPARE(block.size(), 9); // comment, four data lines, the sync entry and its query, result, rule
        // Entry 7 follows the comment (0), the data lines (1 to 4) and the synchronisation pair
        // (5, 6); the rule is entry 8.
        QCOMPARE(block.at(7),
                 "BRQ " + QString::number(board) + ": updating BRQ database in case of online function");
    }
    QVERIFY(out.protocol.contains(QString("REG-ZIEL:NA,41,07,0;")));
}

void TestBSTraceSend::placeholdersOfPortAndNumber_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("portByte");
    QTest::addColumn<QString>("numberBytes");
    QTest::newRow("every port") << -1 << "1234567"
                                << "FF"
                                << "12-34-56-7F-FF-FF-FF-FF-FF-FF";
    QTest::newRow("port 15") << 15 << "1234567"
                             << "0F"
                             << "12-34-56-7F-FF-FF-FF-FF-FF-FF";
    // Twenty digits fill all ten bytes, so no F is added; this is also the row where the length
    // needs hex, 20 being 14.
    QTest::newRow("port 0, twenty digits") << 0 << "98765432109876543210"
                                           << "00"
                                           << "98-76-54-32-10-98-76-54-32-10";
}

void TestBSTraceSend::placeholdersOfPortAndNumber() {
    QFETCH(int, port);
    QFETCH(QString, number);
    QFETCH(QString, portByte);
    QFETCH(QString, numberBytes);
    TraceWorld w;
    BSTraceSendRequest r = TraceWorld::Request(BSTraceSendRequest::Boards::One, 1);
    r.port = port;
    r.callNumber = number;
    r.offline = true;
    const BSTraceSendOutcome out = w.Send(r);
    const QStringList data = out.protocol.filter("EINR-QBSTR:");
    QCOMPARE(data.size(), 4);
    for (const QString& line : data)
        QVERIFY2(line.contains(",PORT=" + portByte + ","), qPrintable(line));
    // The length is written as two upper-case hex digits: 7 gives 07, 20 gives 14. The number
    // field is checked in the first of the four data lines, the port in all of them.
    QVERIFY2(data[0].contains(",LAENGE=" + QString("%1").arg(number.size(), 2, 16, QChar('0')).toUpper() +
                              ",RUFNU=" + numberBytes + ",DATEN="),
             qPrintable(data[0]));
}

void TestBSTraceSend::refusedTraceData() {
    TraceWorld w;
    // Scripted before the send and used up by board 1: its synchronisation gets the refusal, while
    // boards 2 and 3 are confirmed as usual.
    w.pbx.sim.ScriptSync("4007", "5", 0);
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::All));
    QVERIFY(out.finished);
    QCOMPARE(out.failed, QList<int>{1});
    QCOMPARE(out.sent, (QList<int>{2, 3}));
    const QStringList block = BoardBlock(out.protocol, 1);
    QCOMPARE(block.mid(block.size() - 3),
             (QStringList{"Error on setting TRACE DATA!", "BRQ 1: Senden abgebrochen", "-----"}));
    QCOMPARE(w.fb.Texts(), QStringList{"Error on setting TRACE DATA!"});
    QVERIFY(w.forbidden.Calls().isEmpty());
}

void TestBSTraceSend::neverConfirmedIsNoSuccess() {
    TraceWorld w;
    // This scripted answer is neither a confirmation nor a refusal, so the sender polls until its
    // limit and then reports the board as not confirmed, a different ending from "Senden
    // abgebrochen".
    w.pbx.sim.ScriptSync("4007", "1", 0);
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::One, 1));
    QCOMPARE(out.failed, QList<int>{1});
    QVERIFY(out.protocol.contains("TIME OUT: no positive synchronize result"));
    QVERIFY(out.protocol.contains("BRQ 1: Senden nicht bestätigt"));
    QVERIFY(!out.protocol.contains("BRQ 1: updating BRQ database"));
    // Twenty polls, fifteen seconds apart, on the test clock.
    QCOMPARE(w.pbx.sim.ReceivedLines().filter("REG-ZIEL:").size(), kTracePolls);
    // Twenty polls have nineteen waits between them, 19 x 15 s = 285 s; the test takes this as the
    // lower bound.
    QVERIFY(w.pbx.clock.Slept() >= (kTracePolls - 1) * kTracePollWaitMs);
}

void TestBSTraceSend::stopKeepsSendingTheNextBoardsAndSaysSo() {
    TraceWorld w;
    // The user stops once, during the pause after board 1: the pause is cut short, boards 2 and 3 still go.
    bool asked = false;
    const BSTraceSendOutcome stopped =
        w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::All), [&w, &asked](const QString& line) {
            // The wait line announces a pause. The flag lets the first pause alone trigger the
            // stop, so the second one does not ask again.
            if (line != kTraceWaitLine || !w.sender.Running() || asked) return;
            asked = true;
            // The callback runs inside Send, so the abort is posted to the event loop and arrives
            // once the sender waits there. Called directly, it would come from within the
            // callback, not during the pause.
            QTimer::singleShot(0, [&w] { w.sender.RequestAbort(); });
        });
    const qint64 stoppedSlept = w.pbx.clock.Slept();
    QVERIFY(stopped.finished);
    QCOMPARE(stopped.sent, (QList<int>{1, 2, 3}));
    QCOMPARE(stopped.afterAbort, (QList<int>{2, 3}));
    QVERIFY(stopped.protocol.contains("Nach \"Abbrechen\" gesendet: BRQ 2, BRQ 3"));
    // The next send runs as any other: nothing of the stop is left, both pauses run out.
    const BSTraceSendOutcome again = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::All));
    QVERIFY(again.finished);
    QCOMPARE(again.sent, (QList<int>{1, 2, 3}));
    QVERIFY(again.afterAbort.isEmpty());
    QVERIFY(again.protocol.filter("Abbrechen").isEmpty());
    // Both runs have the same waits except for the pause that was cut. The second must therefore
    // be longer by nearly one pause; half a pause is demanded, leaving room for the part already
    // slept before the stop.
    QVERIFY(w.pbx.clock.Slept() - stoppedSlept > stoppedSlept + kTraceBoardPauseMs / 2);
}

void TestBSTraceSend::lostConnectionEndsTheBoardAsStopped() {
    TraceWorld w;
    SimulatorFaults faults;
    faults.dropAtCommand = 3; // in the middle of board 1's data lines
    w.pbx.sim.SetFaults(faults);
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::One, 1));
    QVERIFY(out.finished);
    QCOMPARE(out.failed, QList<int>{1});
    QVERIFY2(out.protocol.contains("BRQ 1: Senden abgebrochen"), qPrintable(out.protocol.join('\n')));
}

void TestBSTraceSend::versionWithoutTemplateSetSendsNothing() {
    TraceWorld w;
    w.node.Exec("UPDATE GLOBAL SET PEXON_VERS = 6");
    const BSTraceSendOutcome out = w.Send(TraceWorld::Request(BSTraceSendRequest::Boards::All));
    // Unlike a failed board, a missing template set stops the run before its first line: finished
    // is false, the protocol is empty and the reason is the feedback's last error.
    QVERIFY(!out.finished);
    QVERIFY(out.protocol.isEmpty());
    QVERIFY(w.fb.LastError().contains("kein Vorlagensatz"));
    QVERIFY(w.pbx.sim.ReceivedLines().isEmpty());
}

// The guiless main creates a QCoreApplication, which the zero timer of the stop test needs for its
// event loop.
QTEST_GUILESS_MAIN(TestBSTraceSend)
#include "tst_bstracesend.moc"
