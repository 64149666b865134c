// Adding, deleting and renumbering boards: what each writes to the tables and to DELTA.ZDV (golden journals
// in both command languages), what each refuses, and the board number's check across the network.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/boardchanges/BoardSetCommands.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The golden journals are read from the source tree through the CORDAVO_SOURCE_DIR macro, so name
// is a bare file name such as delete_plain_de.zdv.
QString Golden(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/boardchanges/golden/") + name;
}

// Node 1 on the shipped templates: generated board 5 (LTU 2, slot 31, two base stations, extension links 309
// with hunting code 4711) and generated board 9 (LTU 3, slot 5), a never-generated board 11.
struct BoardSetNode {
    StubNodeFixture node;
    // Language 0 is German and 1 English, and qmx goes into QMX_VERS. Most tests take the defaults
    // 0 and 7; the journal tests pass their own pair, because both values change what is written.
    explicit BoardSetNode(int language = 0, int qmx = 7) {
        // Status 1 and BRQ_MAX_CARD_NUM 11 are the starting values that later expectations count
        // from. Adding board 12 must raise them to 2 and 12, and 11 is the number of the highest
        // board created below.
        node.Exec("UPDATE GLOBAL SET AMO_LANG = ?, QMX_VERS = ?, Status = 1, BRQ_MAX_CARD_NUM = 11",
                  {language, qmx});
        node.AddBoard(5, "30", {1, 1}, 1);
        // AddBoard takes no position or hunting code, so they are set afterwards. The code 4711
        // and the link block that stays in place are what the delete_links journals depend on.
        node.Exec("UPDATE KRMB SET LTU = 2, SLOT = 31, SAKENNZ = '4711', Comm_Anz = 216 WHERE KRMB = 5");
        node.AddBoard(9, "40", {1}, 1);
        // Clearing SPREFIX leaves board 9 without extension links, which makes it the plain case
        // of the deletion tests.
        node.Exec("UPDATE KRMB SET LTU = 3, SLOT = 5, SPREFIX = NULL WHERE KRMB = 9");
        node.AddBoard(11, "50", {}, 0);
        // Boards 5 and 9 own one BS row each and board 11 owns none. The deletion test relies on
        // this: two rows in all, one left after deleting 5 or 9.
        node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer) VALUES (5, 0, 'Flur', '3000'), "
                  "(9, 0, 'Hof', '4000')");
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    }
    // DELTA.ZDV does not exist until a command writes to it, so the tests take a missing file as
    // proof that nothing was journalled.
    QString Journal() const { return node.NodeFile("DELTA.ZDV"); }
    QByteArray JournalBytes() const { return TestEnvironment::ReadFile(Journal()); }
    // Gives the boards as number:status pairs in one string, for instance "9:32,11:0" once board 5
    // is deleted. The inner SELECT puts the rows in number order before group_concat joins them,
    // so two snapshots can be compared as plain text.
    QString Boards() {
        return node
            .Value("SELECT group_concat(KRMB || ':' || Status, ',') FROM (SELECT * FROM KRMB ORDER BY KRMB)")
            .toString();
    }
    // Default flags stand for a writable node in the current program. Tests that need readOnly,
    // olderBuild or the shelf flags set them on a mode object of their own.
    BoardEditorMode Mode() const { return BoardEditorMode(); }
};

// Another node of the network, with its boards (only the tables: no template set is written).
void AddNetworkMember(int net, int count, const QString& name, const QList<int>& boards, int nodeStatus = 0) {
    // A network is one folder, Net1.DB for network 1, whose NETNODE table lists the members. The
    // boards of a member are in a separate folder numbered by its NodeCount, so member 2 is
    // User2.DB.
    const QString netDir = Program().WorkDir + QString("Data/Net%1.DB").arg(net);
    const QString empty = QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty");
    // Only the first member of a network creates the folder. Later calls find it and add their row
    // to the same NETNODE table; copying again would put the rows of the earlier members at risk.
    if (!FolderDatabase::Exists(netDir)) CopyFolderDatabase(empty, netDir);
    FolderDatabase(netDir).Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, ?)",
                                {name, count, nodeStatus});
    // Member 1 gets no folder here and its boards argument is ignored. It stands for the node
    // under test, whose board 9 the network test expects to be found under the name Knoten1.
    if (count == 1) return;
    const QString nodeDir = Program().WorkDir + QString("Data/User%1.DB").arg(count);
    CopyFolderDatabase(empty, nodeDir);
    FolderDatabase node(nodeDir);
    // The number is the only column filled, which is enough for a check that compares board
    // numbers.
    for (int b : boards)
        node.Exec("INSERT INTO KRMB (KRMB) VALUES (?)", {b});
}

} // namespace

// QtTest pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Apart from numberChecks every test builds its own BoardSetNode, so no test depends on what
// another one wrote.
class TestBoardSetCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberChecks_data();
    void numberChecks();
    void newBoardIsStoredForTheNextGeneration();
    void newBoardRefusals_data();
    void newBoardRefusals();
    void numberCheckedAcrossTheNetwork_data();
    void numberCheckedAcrossTheNetwork();
    void deleteJournalsAGeneratedBoard_data();
    void deleteJournalsAGeneratedBoard();
    void deleteRefusedWhileSubscribersLive_data();
    void deleteRefusedWhileSubscribersLive();
    void renumberWritesTheIdentification_data();
    void renumberWritesTheIdentification();
    void renumberIdentificationByProgram_data();
    void renumberIdentificationByProgram();
    void renumberRefusals_data();
    void renumberRefusals();
    void nothingWrittenOnALockedNode();
    void withoutAWindowTheyReportThroughTheirFeedback();
};

// Each row feeds one text to two independent checks, hence the two expected columns. 200 passes as
// a board number but is refused as a visitor number, while 512 is out of range and yet no visitor
// number. An empty column means that the check accepts the text.
void TestBoardSetCommands::numberChecks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("boardFault");
    QTest::addColumn<QString>("visitorFault");
    const QString range = "Die Nummer muss im Bereich sein zwischen 1 und 511";
    const QString visitor = "Aufenthalts-BRQ Nummer eingegeben! Die Nummer muss ausser den folgenden "
                            "Aufenthalts-BRQ-Bereichen sein: 192..255 und 448..511";
    const QString sixteen = "Vielfache von 16 sind nicht als Baugruppennummer erlaubt.";
    // An empty text is no fault for either check, so a caller that needs a number has to test for
    // emptiness itself.
    QTest::newRow("empty passes") << "" << 7 << ""
                                  << "";
    QTest::newRow("plain") << "17" << 7 << ""
                           << "";
    // 0, 1a and -3 are refused by both checks: a text that is not a positive whole number also
    // gets the visitor message, although it lies in neither visitor range.
    QTest::newRow("zero") << "0" << 7 << range << visitor;
    QTest::newRow("above the range") << "512" << 7 << range << "";
    QTest::newRow("letters") << "1a" << 7 << range << visitor;
    QTest::newRow("negative") << "-3" << 7 << range << visitor;
    // These are digits only, but the value does not fit a 32-bit integer. It gets a message of its
    // own instead of the range text, and the visitor check lets it pass.
    QTest::newRow("beyond an integer") << "99999999999" << 7 << "Ungültige Baugruppennummer."
                                       << "";
    // 200 lies inside 192..255, and 448 in the next row is the lower edge of 448..511.
    QTest::newRow("visitor") << "200" << 7 << "" << visitor;
    QTest::newRow("upper visitor") << "448" << 7 << "" << visitor;
    // 32 is twice 16. Both checks refuse it for QMX_VERS 2, and both accept it from version 3 on.
    QTest::newRow("16 before version 3") << "32" << 2 << sixteen << sixteen;
    QTest::newRow("16 from version 3") << "32" << 3 << ""
                                       << "";
}

void TestBoardSetCommands::numberChecks() {
    QFETCH(QString, text);
    QFETCH(int, qmx);
    QFETCH(QString, boardFault);
    QFETCH(QString, visitorFault);
    StubNodeFixture node;
    // The limits 1 and 511 are the ones quoted in the expected range message; changing them here
    // means changing that text too.
    QCOMPARE(BoardNumberFault(text, 1, 511, qmx), boardFault);
    QCOMPARE(NotVisitorNumberFault(text, qmx), visitorFault);
}

void TestBoardSetCommands::newBoardIsStoredForTheNextGeneration() {
    BoardSetNode n;
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    QVERIFY(AddBoard(n.node.NodeDir(), "12", "1", n.Mode(), fb));
    // Eight columns are read as one string. In SQL a NULL operand makes the whole concatenation
    // NULL, so a single column left unset fails the comparison as surely as a wrong value.
    QCOMPARE(
        n.node
            .Value("SELECT Status || '|' || ISS_Triggers || '|' || LTG || '|' || Comm_Anz || '|' || BRQ_TYPE "
                   "|| '|' || VV_Anz || '|' || BRQ_OWN_NODE_ID || '|' || MAC FROM KRMB WHERE KRMB = 12")
            .toString(),
        QString("0|1000000|1|216|4|64|1|  -  -  -  -  -  "));
    // Not journalled: the next generation creates it.
    QVERIFY(!QFileInfo::exists(n.Journal()));
    // The flag file is written although there is no journal, so its presence says that the board
    // set changed, not that commands are waiting.
    QVERIFY(QFileInfo::exists(n.node.NodeFile("BRQFLAG.zdv")));
    // 12 is above the fixture's 11 and becomes the new highest board number. A number below 11
    // would have to leave the value alone.
    QCOMPARE(n.node.Value("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 12);
    QCOMPARE(n.node.Value("SELECT Status FROM GLOBAL").toInt(), 2);
    // A visitor board of version 7 has 88 ports.
    QVERIFY(AddBoard(n.node.NodeDir(), "200", "1", n.Mode(), fb));
    // 200 falls into the visitor range 192..255. With the same call and the same version, board 12
    // got 216 ports and this one gets 88, so the number alone decides.
    QCOMPARE(n.node.Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 200").toInt(), 88);
}

// A row with an empty number expects the refusal before any number is known, from NewBoardRefusal.
// A row with a number must pass that stage and be refused by AddBoard. The setup column may hold
// several statements separated by semicolons.
void TestBoardSetCommands::newBoardRefusals_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    // One board is left on purpose: under a single-board configuration it is the second board that
    // is refused.
    QTest::newRow("one board only")
        << "UPDATE GLOBAL SET BRQ_CONFIG = 0; DELETE FROM KRMB WHERE KRMB <> 5"
        << ""
        << "Um mehr als eine Baugruppe einzutragen, müssen Sie auf Multi-BRQ umstellen.";
    // The fixture has boards 5, 9 and 11, so adding 13 makes the four that version 0 allows.
    QTest::newRow("four boards of version 0")
        << "UPDATE GLOBAL SET QMX_VERS = 0; INSERT INTO KRMB (KRMB) VALUES (13)"
        << ""
        << "Es sind bereits 4 Baugruppen eingetragen.";
    QTest::newRow("no system code") << "UPDATE GLOBAL SET DECT_SYS = NULL"
                                    << ""
                                    << "EIC-Kennung ist nicht vorhanden.";
    QTest::newRow("no PIN length") << "UPDATE GLOBAL SET PIN_LAE = NULL"
                                   << ""
                                   << "PIN-Länge ist nicht vorhanden.";
    QTest::newRow("no key layout") << "UPDATE GLOBAL SET TAPRO = NULL"
                                   << ""
                                   << "Es ist kein Tastenstandard eingestellt.";
    // All boards are deleted here, so a first board may still be added. That gets the row past
    // NewBoardRefusal and leaves the number 2 as the only reason to refuse.
    QTest::newRow("one board, number 2")
        << "UPDATE GLOBAL SET BRQ_CONFIG = 0; DELETE FROM KRMB"
        << "2"
        << "Bei einer Mono BRQ Konfiguration bitte nur BRQ Nummer 1 verwenden "
           "oder auf Multi-BRQ umschalten!";
    QTest::newRow("number in use") << ""
                                   << "9"
                                   << "Die gewählte BRQ-Nummer 9 wird bereits benutzt.";
    // "09" is not the same text as "9", but it names the same board. It is still refused, with
    // another message than the row above.
    QTest::newRow("leading zero, same board") << ""
                                              << "09"
                                              << "Diese Nummer wurde bereits vergeben.";
}

void TestBoardSetCommands::newBoardRefusals() {
    QFETCH(QString, setup);
    QFETCH(QString, number);
    QFETCH(QString, message);
    BoardSetNode n;
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    // A key layout is set first so that its absence does not hide the refusal a row is about. The
    // row's setup runs afterwards and can take the layout away again.
    n.node.Exec("UPDATE GLOBAL SET TAPRO = '1'");
    // The statements go to Exec one at a time, and SkipEmptyParts keeps an empty setup from
    // sending an empty statement.
    for (const QString& sql : setup.split(';', Qt::SkipEmptyParts))
        n.node.Exec(sql.trimmed());
    // Taken after the setup, which may itself delete or insert boards; an earlier snapshot would
    // differ for that reason alone.
    const QString boards = n.Boards();
    if (number.isEmpty()) {
        QCOMPARE(NewBoardRefusal(n.node.NodeDir(), 0), message);
        return;
    }
    // Makes sure that nothing speaks against a new board in general, so the failure of AddBoard
    // below is due to the number.
    QCOMPARE(NewBoardRefusal(n.node.NodeDir(), 0), QString());
    QVERIFY(!AddBoard(n.node.NodeDir(), number, "1", n.Mode(), fb));
    QVERIFY2(ui.Texts().contains(message), qPrintable(ui.Texts().join('\n')));
    // A refused number must leave no trace: the board list is unchanged and no flag file appears.
    QCOMPARE(n.Boards(), boards);
    QVERIFY(!QFileInfo::exists(n.node.NodeFile("BRQFLAG.zdv")));
}

// NETZ is the network number stored with the node; empty means no network. The column free is the
// result of the check, and a message may come with either result.
void TestBoardSetCommands::numberCheckedAcrossTheNetwork_data() {
    QTest::addColumn<QString>("netz");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("free");
    QTest::addColumn<QString>("message");
    // With a network the message names the member that holds the number, here the node itself.
    // Without one, the next row gets the shorter text for the same board 9.
    QTest::newRow("own board, a member too")
        << "1"
        << "9" << false << "Die gewählte BRQ-Nummer 9 wird bereits im folgenden Knoten benutzt:Knoten1";
    QTest::newRow("own board, no network")
        << ""
        << "9" << false << "Die gewählte BRQ-Nummer 9 wird bereits benutzt.";
    QTest::newRow("other member")
        << "1"
        << "21" << false << "Die gewählte BRQ-Nummer 21 wird bereits im folgenden Knoten benutzt:Zwei";
    // Board 31 belongs to the member added with NodeStatus 2. Such a member is passed over, so its
    // number is free again.
    QTest::newRow("removed member") << "1"
                                    << "31" << true << "";
    // The numbers are compared as texts: member Zwei has 21, and "021" does not match it.
    QTest::newRow("text compared") << "1"
                                   << "021" << true << "";
    // 3 is free but below the highest board 11, so the answer is yes together with the hint to
    // restart the cards. 31 and 021 lie above 11 and bring no hint.
    QTest::newRow("free, below the highest")
        << "1"
        << "3" << true
        << "Nachdem die von Cordavo generierten Befehle ausgefuhrt wurden, starten Sie die Karten neu. ";
    // The network number becomes part of a folder name, so anything but a whole number is not used
    // to open a table. The user is told so, and 21 counts as free because no member was read.
    QTest::newRow("network number not a whole number")
        << "1/../2"
        << "21" << true << "Knotentabelle konnte nicht geöffnet werden.";
    QTest::newRow("no network") << ""
                                << "21" << true << "";
}

void TestBoardSetCommands::numberCheckedAcrossTheNetwork() {
    QFETCH(QString, netz);
    QFETCH(QString, number);
    QFETCH(bool, free);
    QFETCH(QString, message);
    BoardSetNode n;
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    AddNetworkMember(1, 1, "Knoten1", {});
    AddNetworkMember(1, 2, "Zwei", {21});
    AddNetworkMember(1, 3, "Weg", {31}, 2);
    // A member row whose number is no whole number names no folder: reported, skipped.
    FolderDatabase(Program().WorkDir + "Data/Net1.DB")
        .Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Kaputt', NULL, 0)");
    n.node.Exec("UPDATE GLOBAL SET NETZ = ?", {netz});
    // The check only answers and reports; storing the number is left to AddBoard and
    // RenumberBoard.
    QCOMPARE(CheckBoardNumberFree(n.node.NodeDir(), number, fb), free);
    QStringList texts = ui.Texts();
    // The member without a number adds this notice whenever the network is read. It is taken out
    // here so that the row's own message can be compared alone.
    texts.removeAll("KRMB.DB nicht gefunden.");
    // The notice must appear with network 1, also in the rows where the number is taken, and must
    // not appear without a network. The row with the malformed network number is left out of this
    // comparison.
    if (netz.isEmpty() || netz == "1") QCOMPARE(ui.Texts().contains("KRMB.DB nicht gefunden."), netz == "1");
    QCOMPARE(texts.join('\n'), message);
}

// The three boards cover three shapes of the journal: 5 has extension links and a hunting code, 9
// has neither, and 11 was never generated but still has a golden file. Each is checked in both
// command languages.
void TestBoardSetCommands::deleteJournalsAGeneratedBoard_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("golden");
    QTest::newRow("German, extension links with hunting code") << 0 << 5 << "delete_links_de.zdv";
    QTest::newRow("English, extension links with hunting code") << 1 << 5 << "delete_links_en.zdv";
    QTest::newRow("German, no extension links") << 0 << 9 << "delete_plain_de.zdv";
    QTest::newRow("English, no extension links") << 1 << 9 << "delete_plain_en.zdv";
    QTest::newRow("German, never generated") << 0 << 11 << "delete_new_de.zdv";
    QTest::newRow("English, never generated") << 1 << 11 << "delete_new_en.zdv";
}

void TestBoardSetCommands::deleteJournalsAGeneratedBoard() {
    QFETCH(int, language);
    QFETCH(int, board);
    QFETCH(QString, golden);
    BoardSetNode n(language);
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    // DeleteBoard asks before it deletes, so the answer must be queued before the call.
    // PendingAnswers() being 0 afterwards proves that the question was really put.
    ui.AnswerButton(BtnYes);
    QCOMPARE(DeleteBoard(n.node.NodeDir(), board, n.Mode(), fb), BoardDeletion::Deleted);
    QCOMPARE(ui.PendingAnswers(), 0);
    CompareWithGoldenFile(n.JournalBytes(), Golden(golden));
    // Every remaining generated board is marked for regeneration, the global row twice.
    const QMap<int, QString> rest{{5, "5:32"}, {9, "9:32"}, {11, "11:0"}};
    // The map is walked in key order, which is also the order of Boards(). Deleting 5 gives
    // "9:32,11:0": board 9 is marked with 32, while 11 was never generated and keeps 0.
    QStringList boards;
    for (int b : rest.keys())
        if (b != board) boards << rest[b];
    QCOMPARE(n.Boards(), boards.join(','));
    // 34 is 32 plus 2, the two marks on the global row.
    QCOMPARE(n.node.Value("SELECT Status FROM GLOBAL").toInt(), 34);
    QCOMPARE(n.node.Value("SELECT count(*) FROM BS WHERE KRMB = ?", {board}).toInt(), 0);
    // Only the rows of the deleted board may go. Board 11 has none, so both rows stay; for 5 or 9
    // one is left.
    QCOMPARE(n.node.Value("SELECT count(*) FROM BS").toInt(), board == 11 ? 2 : 1);
    QVERIFY(QFileInfo::exists(n.node.NodeFile("BRQFLAG.zdv")));
    // Deleting 11 lowers the highest number to 9, the next board below it. Deleting 5 or 9 leaves
    // 11 as it was.
    QCOMPARE(n.node.Value("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), board == 11 ? 9 : 11);
}

// An answer of 0 means that no answer is queued, because those rows must be refused before the
// question. Only the last row gets as far as asking.
void TestBoardSetCommands::deleteRefusedWhileSubscribersLive_data() {
    QTest::addColumn<int>("subscriberStatus");
    QTest::addColumn<int>("dummy");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("live subscriber")
        << 1 << 0 << 0
        << "Sie können diese Baugruppe nicht löschen, da noch Teilnehmer auf ihr "
           "eingerichtet sind.";
    QTest::newRow("live dummy")
        << 0 << 1 << 0
        << "Sie können diese Baugruppe nicht löschen, da noch Dummy-/Teilnehmer auf ihr "
           "eingerichtet sind.";
    // 16385 is 16384 plus 1, the status of a subscriber already marked as deleted. It no longer
    // blocks the deletion, so the question is reached and the answer No ends it without a message.
    QTest::newRow("user says no") << 16385 << 0 << int(BtnNo) << "";
}

void TestBoardSetCommands::deleteRefusedWhileSubscribersLive() {
    QFETCH(int, subscriberStatus);
    QFETCH(int, dummy);
    QFETCH(int, answer);
    QFETCH(QString, message);
    BoardSetNode n;
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    if (answer) ui.AnswerButton(answer);
    n.node.AddSubscriber("3001", 5, 88, 1, subscriberStatus);
    // A dummy is marked in its own column, so it blocks the deletion even with a subscriber status
    // of 0, and the message then mentions dummies.
    n.node.Exec("UPDATE USER SET DUMMY = ? WHERE Rufnummer = '3001'", {dummy});
    const QString boards = n.Boards();
    // Refused covers both a rule that forbids the deletion and a user who says no. A node that
    // cannot be written gives Failed instead, as the locked-node test expects.
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 5, n.Mode(), fb), BoardDeletion::Refused);
    QCOMPARE(ui.PendingAnswers(), 0);
    if (!message.isEmpty()) QCOMPARE(ui.Texts().value(0), message);
    QCOMPARE(n.Boards(), boards);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

// An empty golden name marks the board that was never generated: it is renumbered in the tables
// only. The version 3 row differs from the first in QMX_VERS alone and needs its own file because
// the identification is longer there.
void TestBoardSetCommands::renumberWritesTheIdentification_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("golden");
    QTest::newRow("German, 5 to 7") << 0 << 7 << 5 << "7"
                                    << "renumber_de.zdv";
    QTest::newRow("English, 5 to 7") << 1 << 7 << 5 << "7"
                                     << "renumber_en.zdv";
    QTest::newRow("German, 5 to 12") << 0 << 7 << 5 << "12"
                                     << "renumber_12_de.zdv";
    QTest::newRow("German, version 3 identification") << 0 << 3 << 5 << "7"
                                                      << "renumber_v3_de.zdv";
    QTest::newRow("never generated") << 0 << 7 << 11 << "14"
                                     << "";
}

void TestBoardSetCommands::renumberWritesTheIdentification() {
    QFETCH(int, language);
    QFETCH(int, qmx);
    QFETCH(int, from);
    QFETCH(QString, to);
    QFETCH(QString, golden);
    BoardSetNode n(language, qmx);
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    // The subscriber is put on the old board to show that both of its references, KRMB and PP_LOC,
    // follow the board: from 5 to 7 it must read "7/7".
    n.node.AddSubscriber("3001", from, 88, 1, 1);
    // Board 11 has no base station in the fixture. It gets one here so that the count after
    // renumbering is 1 in the never-generated row too.
    n.node.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer) VALUES (11, 0, 'Keller', '5000')");
    // STAT is not taken for granted: sqlite_master is asked first, since an INSERT into a missing
    // table would fail. The row gives the renumbering something to meet in that table.
    if (n.node.Value("SELECT count(*) FROM sqlite_master WHERE name = 'STAT'").toInt() > 0)
        n.node.Exec("INSERT INTO STAT (BRQ_NR) VALUES (?)", {from});
    QVERIFY(RenumberBoard(n.node.NodeDir(), from, to, n.Mode(), fb));
    QCOMPARE(n.node.Value("SELECT KRMB || '/' || PP_LOC FROM USER WHERE Rufnummer = '3001'").toString(),
             to + "/" + to);
    QCOMPARE(n.node.Value("SELECT count(*) FROM BS WHERE KRMB = ?", {to.toInt()}).toInt(), 1);
    QCOMPARE(n.node.Value("SELECT count(*) FROM KRMB WHERE KRMB = ?", {from}).toInt(), 0);
    if (golden.isEmpty()) {
        // The system does not know a board that was never generated, so there is no command to
        // write and nobody to warn. Its new number 14 also lies above 11, so no restart hint is
        // due.
        QVERIFY(!QFileInfo::exists(n.Journal()));
        QVERIFY(ui.Texts().isEmpty());
        return;
    }
    CompareWithGoldenFile(n.JournalBytes(), Golden(golden));
    QVERIFY(QFileInfo::exists(n.node.NodeFile("BRQFLAG.zdv")));
    QVERIFY(n.Boards().contains(to + ":32"));
    // Board 11 stays the highest below 12: the cards are restarted.
    QCOMPARE(ui.Texts().value(0).contains("starten Sie die Karten neu"), to.toInt() < 11);
}

// cordavo7 writes the long identification unless QMX_VERS is 5 or 7, cordavo3 below 5 only; cordavo3's
// closing note for a number not below BRQ_MAX_CARD_NUM has no full stop.
void TestBoardSetCommands::renumberIdentificationByProgram_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("note");
    const QString note = "Alle Teilnehmer auf dieser Baugruppe müssen neu angemeldet werden";
    // The short identification ends in the new number as two hexadecimal digits: 12 gives 0C, and
    // 7 in the last row gives 07.
    QTest::newRow("cordavo3, V3.0") << true << 5 << "12"
                                    << "KMDARY=00-0C;" << note;
    QTest::newRow("cordavo3, below V3.0") << true << 4 << "12"
                                          << "KMDARY=02-CB-F8-96-E9;" << note;
    QTest::newRow("cordavo7, V3.0") << false << 5 << "12"
                                    << "KMDARY=00-0C;" << note + ".";
    QTest::newRow("cordavo7, V4.0") << false << 6 << "12"
                                    << "KMDARY=02-CB-F8-96-E9;" << note + ".";
    // With the restart hint appended the full stop is there in cordavo3 as well, because it
    // separates the two sentences. Only the bare note goes without it.
    QTest::newRow("cordavo3, cards restarted") << true << 5 << "7"
                                               << "KMDARY=00-07;"
                                               << note + ". Nachdem die von Cordavo generierten Befehle "
                                                         "ausgefuhrt wurden, starten Sie die Karten neu. ";
}

void TestBoardSetCommands::renumberIdentificationByProgram() {
    QFETCH(bool, older);
    QFETCH(int, qmx);
    QFETCH(QString, to);
    QFETCH(QString, data);
    QFETCH(QString, note);
    BoardSetNode n(0, qmx);
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback();
    BoardEditorMode mode;
    mode.olderBuild = older;
    QVERIFY(RenumberBoard(n.node.NodeDir(), 5, to, mode, fb));
    const QStringList lines = StubNode::Lines(n.Journal());
    // The identification must be in the first journal line. value(0) yields an empty text when the
    // journal is empty, so the test then fails with a message instead of reading past the end.
    QVERIFY2(lines.value(0).endsWith(data), qPrintable(lines.join('\n')));
    QCOMPARE(ui.Texts().value(ui.Texts().size() - 1), note); // the closing note
}

// In every row the renumbering must be refused and leave tables and journal untouched. The message
// is searched for within the joined texts, so a row may give only a distinctive part, such as
// "KRMB".
void TestBoardSetCommands::renumberRefusals_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // Keeping the number is no change: RenumberBoard returns false, but there is nothing to tell
    // the user.
    QTest::newRow("same number") << 5 << "5"
                                 << ""
                                 << "";
    QTest::newRow("taken") << 5 << "9"
                           << ""
                           << "Die gewählte BRQ-Nummer 9 wird bereits benutzt.";
    QTest::newRow("taken with a leading zero") << 5 << "09"
                                               << ""
                                               << "Diese Nummer wurde bereits vergeben.";
    QTest::newRow("visitor board, text") << 200 << "x1"
                                         << "INSERT INTO KRMB (KRMB, Status) VALUES (200, 1)"
                                         << "Ungültige Baugruppennummer.";
    // LTU becomes a parameter of the written commands. A stored value with a comma and a further
    // parameter in it is refused before any line reaches the journal.
    QTest::newRow("position not a number") << 5 << "6"
                                           << "UPDATE KRMB SET LTU = '2,EBT=9' WHERE KRMB = 5"
                                           << "KRMB";
    // The board's own node number goes into its identification on shelf nodes.
    QTest::newRow("board's node number of four digits")
        << 5 << "6"
        << "UPDATE KRMB SET BRQ_OWN_NODE_ID = '1234' WHERE KRMB = 5"
        << "KRMB, Baugruppe mit der Nummer 6: Der Wert im Feld BRQ_OWN_NODE_ID (\"1234\") ist zu lang; "
           "erlaubt sind 3";
    QTest::newRow("board's node number with a second command")
        << 5 << "6"
        << "UPDATE KRMB SET BRQ_OWN_NODE_ID = '1;DEL' WHERE KRMB = 5"
        << "KRMB, Baugruppe mit der Nummer 6: Der Wert im Feld BRQ_OWN_NODE_ID (\"1;DEL\") Wert ist keine "
           "Ziffernfolge";
}

void TestBoardSetCommands::renumberRefusals() {
    QFETCH(int, from);
    QFETCH(QString, to);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    // The rows about BRQ_OWN_NODE_ID are recognised by their setup. They need version 3 and both
    // shelf flags, because the board's node number enters the identification only then.
    const bool shelfNodes = setup.contains("BRQ_OWN_NODE_ID");
    BoardSetNode n(0, shelfNodes ? 3 : 7);
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    if (!setup.isEmpty()) n.node.Exec(setup);
    // Added after the setup, since board 200 of the visitor row exists only from then on.
    n.node.AddSubscriber("3001", from, 88, 1, 1);
    const QString boards = n.Boards();
    BoardEditorMode mode = n.Mode();
    mode.nodeIdentification = mode.jt6100 = shelfNodes;
    QVERIFY(!RenumberBoard(n.node.NodeDir(), from, to, mode, fb));
    // Checks that the refusal came before the first write: the board keeps its number, the
    // subscriber still points to it and no journal was begun.
    QCOMPARE(n.Boards(), boards);
    QCOMPARE(n.node.Value("SELECT KRMB FROM USER WHERE Rufnummer = '3001'").toInt(), from);
    QVERIFY(!QFileInfo::exists(n.Journal()));
    if (message.isEmpty())
        QVERIFY(ui.Texts().isEmpty());
    else
        QVERIFY2(ui.Texts().join('\n').contains(message), qPrintable(ui.Texts().join('\n')));
}

void TestBoardSetCommands::nothingWrittenOnALockedNode() {
    BoardSetNode n;
    ScriptedUserInterface ui;
    Feedback fb = UserFeedback(); // told and asked as the board editor does
    // A Yes is at hand, so a deletion that fails here cannot have failed for want of an answer.
    ui.AnswerButton(BtnYes);
    BoardEditorMode mode;
    mode.readOnly = true;
    // The node is locked twice, in the mode that the caller passes and in the session. The last
    // deletion passes a writable mode and must be stopped by the session alone.
    n.node.Session().SetReadOnly(true);
    // The whole database file is compared byte for byte, which also catches a write that leaves
    // the visible values as they were.
    const QByteArray before = TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir()));
    QVERIFY(!AddBoard(n.node.NodeDir(), "12", "1", mode, fb));
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 9, mode, fb), BoardDeletion::Failed);
    QVERIFY(!RenumberBoard(n.node.NodeDir(), 9, "10", mode, fb));
    // Even a caller that took the node for writable: the session holds no lock.
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 9, BoardEditorMode(), fb), BoardDeletion::Failed);
    QCOMPARE(TestEnvironment::ReadFile(FolderDatabase::FileIn(n.node.NodeDir())), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

// Adding, deleting and renumbering without a window: nothing reaches the user interface; a deletion nobody
// answers goes ahead (the box's first button, as an unattended run always answered), and what there is to say
// is in the feedback, in order.
void TestBoardSetCommands::withoutAWindowTheyReportThroughTheirFeedback() {
    BoardSetNode n;
    // Records any call to the user interface; the list is checked near the end and must be empty.
    ForbiddenUserInterface forbidden;
    Feedback fb;
    QVERIFY(AddBoard(n.node.NodeDir(), "12", "1", n.Mode(), fb));
    // Board 12 is added without a word, while 9 is in use, so this refusal becomes the first text
    // in the feedback.
    QVERIFY(!AddBoard(n.node.NodeDir(), "9", "1", n.Mode(), fb));
    QCOMPARE(fb.Texts(), QStringList{"Die gewählte BRQ-Nummer 9 wird bereits benutzt."});
    QCOMPARE(DeleteBoard(n.node.NodeDir(), 11, n.Mode(), fb), BoardDeletion::Deleted);
    // The unanswered question is kept with the answer that was assumed for it, so a caller can see
    // afterwards what was decided on its behalf.
    QCOMPARE(fb.Answers().size(), 1);
    QCOMPARE(fb.Answers()[0].question.key, QString("DeleteBoard"));
    QCOMPARE(fb.Answers()[0].answer, int(BtnYes));
    QVERIFY(RenumberBoard(n.node.NodeDir(), 5, "7", n.Mode(), fb));
    // The number check's restart hint, then what the renumbering means for the subscribers.
    QCOMPARE(fb.Notices().size(), 3);
    QVERIFY(fb.Texts()[1].startsWith("Nachdem die von Cordavo generierten Befehle ausgefuhrt wurden"));
    QCOMPARE(fb.Notices().last().kind, MessageKind::Information);
    QVERIFY2(
        fb.Texts().last().startsWith("Alle Teilnehmer auf dieser Baugruppe müssen neu angemeldet werden.") &&
            fb.Texts().last().contains("starten Sie die Karten neu"),
        qPrintable(fb.Texts().last()));
    // Refusing a number is reported as a notice and does not count as an error.
    QVERIFY(!fb.HasErrors());
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join('\n')));
    // 5 has become 7, 11 is gone, and 9 was marked when 11 was deleted. Board 12 is still 0
    // because it has not been generated yet.
    QCOMPARE(n.Boards(), QString("7:32,9:32,12:0"));
}

// The guiless main creates no GUI application, which fits tests whose dialogs are all replaced.
// The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBoardSetCommands)
#include "tst_boardsetcommands.moc"
