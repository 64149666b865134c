// Moving subscribers between boards with dummy subscribers: the move cases as journals on the shipped
// templates (German and English), the dummy block, the dummy operations and the refusals. Set
// CORDAVO_WRITE_GOLDEN=1 to write the expected journals again after a wanted change.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/db/DummyTable.h"
#include "core/boards/VirtualNodes.h"
#include "core/subscribers/SubscriberMove.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Moves subscribers on a small node that is rebuilt for each test, then checks the journal
// DELTA.ZDV and the USER, Dummy, KRMB and GLOBAL rows. init() creates the fixture and FillNode()
// its boards; a test then adjusts rows by SQL and calls Move(), which answers the dialogs through
// callbacks and returns the outcome. cleanup() fails the test if anything reached the user
// interface directly. Changes made by one test do not reach the next, so each test may drop tables
// or delete boards.
class TestSubscriberMove : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void classifyMoveCase_data();
    void classifyMoveCase();
    void moveJournals_data();
    void moveJournals();
    void dummyBlockJournal_data();
    void dummyBlockJournal();
    void firstSubscriberBringsTheDeregSubscriber();
    void freePortHeldByADummy_data();
    void freePortHeldByADummy();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void dummyBlockRefusals_data();
    void dummyBlockRefusals();
    void earlierDummiesAreKept();
    void newSubscriberTakesADummyPlace();

private:
    void FillNode(int language);
    // Leaving out the block means that the dialog for dummy numbers, if it is asked for, is
    // answered with a cancel.
    MoveOutcome Move(const QString& number, int target,
                     const std::optional<std::pair<QString, QString>>& block = {});
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    // A journal that does not exist reads as empty bytes. A test that must tell a missing journal
    // from an empty one has to check for the file itself.
    QByteArray JournalBytes() const {
        QFile file(node_->NodeFile("DELTA.ZDV"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Comparing the whole file covers all tables at once, so a refusal test need not know which
    // rows a move might have touched.
    QByteArray DatabaseBytes() const {
        QFile file(FolderDatabase::FileIn(node_->NodeDir()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString Golden(const QString& name) {
        return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/subscribers/golden/") + name;
    }

    std::unique_ptr<StubNodeFixture> node_;
    // The notes of a move, their texts in order.
    static QStringList Notes(const MoveOutcome& outcome) {
        QStringList texts;
        for (const MoveNote& note : outcome.notes)
            texts << note.text;
        return texts;
    }
    // The rules are taken from the program at each call, so settings written in init() are in
    // force. The registry is passed as a plain pointer and stays owned by the caller, who must
    // keep it alive while the node is in use.
    MoveNode Node(bool readOnly = false, UsedPins* registry = nullptr) const {
        return MoveNode{node_->NodeDir(), readOnly, registry, SubscriberRulesOf(Program())};
    }

    // Exists from the end of the fixture's setup until cleanup() and collects the calls that a
    // move should not make.
    std::unique_ptr<ForbiddenUserInterface> ui_;
};

// The inner block ends the scripted interface before the forbidden one is created. The fixture may
// therefore show its note, while later calls are collected as errors.
void TestSubscriberMove::init() {
    {
        ScriptedUserInterface setup; // the fixture's first-install note
        node_ = std::make_unique<StubNodeFixture>();
    }
    ui_ = std::make_unique<ForbiddenUserInterface>();
    // The shipped templates; derived PINs so the journals stay the same from run to run.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    QVERIFY(Program().Settings().WriteBool("PinRandom", "CPIN", false));
    QVERIFY(Program().Settings().WriteBool("PinRandom", "XPIN", false));
    // Starts in German (0). Tests that need English overwrite AMO_LANG afterwards.
    FillNode(0);
}

void TestSubscriberMove::cleanup() {
    // The calls are copied before the interface is destroyed, and the check comes last: a failing
    // QVERIFY2 returns at once and would otherwise skip the two resets.
    const QStringList calls = ui_->Calls();
    node_.reset();
    ui_.reset();
    // A move tells through its outcome only.
    QVERIFY2(calls.isEmpty(), qPrintable(calls.join('\n')));
}

// Boards 1 (source), 2 (target with one subscriber) and 3 (empty, with a deregistration number):
//   port 88  4001 master alone             port 89  4002 master, 5002 slave
//   port 90  5003 slave alone              port 91  9001 dummy master, 5004 slave
void TestSubscriberMove::FillNode(int language) {
    // The node's Status is set to 1 here, while moveJournals() expects 2 after a move.
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?, TAPRO = '1', COS1 = '5', COS2 = '6', WABE = '3', VBZ = '2', "
                "RNGZ1 = 0, RNGZ2 = '4', STORECALL = 0, Status = 1",
                {language});
    for (int b = 1; b <= 3; ++b)
        node_->AddBoard(b, QString::number(30 + b), {}, 1);
    // Board 3 alone gets a deregistration number and no subscriber, which
    // firstSubscriberBringsTheDeregSubscriber() relies on.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 216, DEREG_NR = '3399' WHERE KRMB = 3");
    auto add = [this](const QString& number, int board, int port, int master, const QString& name) {
        node_->AddSubscriber(number, board, port, master, 1);
        // The two PINs are made to differ, so mixing them up would show: 4001 gets 12003 as
        // QMX_PIN and "4001" as Pexon_PIN. The values are bound in the order of the question
        // marks, with the number last for the WHERE.
        node_->Exec(
            "UPDATE USER SET Name = ?, COS1 = 5, COS2 = 6, LCOSS1 = 7, LCOSS2 = 7, LCOSD1 = 8, LCOSD2 = 8, "
            "TAPRO = '1', RNGI = '10', QMX_PIN = ?, Pexon_PIN = ? WHERE Rufnummer = ?",
            {name, number.toInt() * 3, number.right(4), number});
    };
    add("4001", 1, 88, 1, "Erster");
    add("4002", 1, 89, 1, "Zweiter");
    add("5002", 1, 89, 0, "Zweitgeraet");
    add("5003", 1, 90, 0, QString());
    add("9001", 1, 91, 1, QString());
    add("5004", 1, 91, 0, "Vierter");
    add("4100", 2, 88, 1, "Ziel");
    // A dummy in use is recorded twice: by this flag on its USER row and by Status 1 on its row in
    // the Dummy table. Test data must keep both in step.
    node_->Exec("UPDATE USER SET Dummy = 1 WHERE Rufnummer = '9001'");
    FolderDatabase db(node_->NodeDir());
    EnsureDummyTable(db);
    // The pool has one number in use and two free ones: 9001 stands in for 4003 on board 1, 9002
    // is free with Status 0, and 9003 is free with a NULL Status, as a number that was not used
    // yet. A move that needs a dummy therefore takes 9002.
    node_->Exec("INSERT INTO Dummy (last_RUFNU, RUFNU, Status, KRMB) VALUES ('4003', '9001', 1, 1), (NULL, "
                "'9002', 0, "
                "0), (NULL, '9003', NULL, 0)");
}

// Looks up the subscriber's present board and port, so a test names just the number and the
// target. Target 0 stands for a cancelled dialog.
MoveOutcome TestSubscriberMove::Move(const QString& number, int target,
                                     const std::optional<std::pair<QString, QString>>& block) {
    const int board = Value("SELECT KRMB FROM USER WHERE Rufnummer = ?", {number}).toInt();
    const int port = Value("SELECT Port FROM USER WHERE Rufnummer = ?", {number}).toInt();
    MoveDialogs dialogs;
    // A target that is not among the offered boards is answered like a cancel, so a test cannot
    // force a move to a board that the program did not offer.
    dialogs.chooseTargetBoard = [target](const QStringList& boards) -> std::optional<QString> {
        if (target == 0 || !boards.contains(QString::number(target))) return std::nullopt;
        return QString::number(target);
    };
    dialogs.askDummyBlock = [block] { return block; };
    return MoveSubscriber(Node(), port, number, board, dialogs);
}

void TestSubscriberMove::classifyMoveCase_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("moveCase");
    QTest::newRow("master alone") << "4001" << 1;
    QTest::newRow("master with a slave") << "4002" << 3;
    QTest::newRow("slave of a real master") << "5002" << 4;
    QTest::newRow("slave alone") << "5003" << 2;
    // A dummy master counts as no master: 5004 gets the same case 2 as 5003, which is alone on its
    // port, and not case 4 like 5002.
    QTest::newRow("slave of a dummy master") << "5004" << 2;
}

// The inserted row shares port 88 with 4001 but carries a negative number and a deleted status. If
// it counted as a slave, 4001 would come out as case 3 instead of 1.
void TestSubscriberMove::classifyMoveCase() {
    QFETCH(QString, number);
    QFETCH(int, moveCase);
    // A deleted row on the port does not count.
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES ('-4444', 1, 88, 0, 16385)");
    FolderDatabase db(node_->NodeDir());
    const int port = Value("SELECT Port FROM USER WHERE Rufnummer = ?", {number}).toInt();
    QCOMPARE(ClassifyMoveCase(db, port, number, 1), moveCase);
}

void TestSubscriberMove::moveJournals_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("after"); // the moved row: KRMB/Port/Master/Status
    for (int language : {0, 1}) {
        const QString suffix = language ? ".en.txt" : ".de.txt";
        const char* lang = language ? " (English)" : " (German)";
        // All four cases end at 2/89/1/1. Port 88 of board 2 belongs to 4100, so 89 is the next
        // place, and a former slave becomes master there because it has the port to itself.
        QTest::addRow("master alone%s", lang)
            << "4001" << language << "move_master_alone" + suffix << "2/89/1/1";
        QTest::addRow("slave of a dummy%s", lang)
            << "5004" << language << "move_slave_of_dummy" + suffix << "2/89/1/1";
        QTest::addRow("master with slave%s", lang)
            << "4002" << language << "move_master_with_slave" + suffix << "2/89/1/1";
        QTest::addRow("slave of a master%s", lang)
            << "5002" << language << "move_slave_of_master" + suffix << "2/89/1/1";
    }
}

void TestSubscriberMove::moveJournals() {
    QFETCH(QString, number);
    QFETCH(int, language);
    QFETCH(QString, golden);
    QFETCH(QString, after);
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    // Read before the move, which rewrites the port: 4001, for example, goes from 88 to 89.
    const int oldPort = Value("SELECT Port FROM USER WHERE Rufnummer = ?", {number}).toInt();
    const MoveOutcome outcome = Move(number, 2);
    QVERIFY2(outcome.moved, qPrintable(Notes(outcome).join('|')));
    QVERIFY(outcome.notes.isEmpty());
    CompareWithGoldenFile(JournalBytes(), Golden(golden));
    QCOMPARE(
        Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Status FROM USER WHERE Rufnummer = ?",
              {number})
            .toString(),
        after);
    // Both boards and the node are flagged.
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), 72);
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 2").toInt(), 72);
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt(), 2);
    // 4002 leaves its slave 5002 behind, and a slave needs a master on its port. This is the case
    // that uses up a dummy.
    if (number == "4002") {
        // The old port keeps the slave and gets the first free dummy as its master.
        QCOMPARE(
            Value(
                "SELECT Rufnummer || '/' || Master || '/' || Dummy || '/' || Status FROM USER WHERE KRMB = 1 "
                "AND Port = ? AND Master = 1",
                {oldPort})
                .toString(),
            QString("9002/1/1/1"));
        // The pool row keeps the number that the dummy replaces: 9002 stands in for 4002, in use
        // on board 1.
        QCOMPARE(Value("SELECT last_RUFNU || '/' || Status || '/' || KRMB FROM Dummy WHERE RUFNU = '9002'")
                     .toString(),
                 QString("4002/1/1"));
    }
    if (number == "5004") {
        // The dummy master went with the slave and its number is free again.
        QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '9001'").toInt(), 0);
        // COALESCE is needed because joining a NULL with || makes the whole text NULL in SQL, and
        // last_RUFNU may be NULL once the number is free.
        QCOMPARE(
            Value("SELECT COALESCE(last_RUFNU, '') || '/' || Status || '/' || KRMB FROM Dummy WHERE RUFNU = "
                  "'9001'")
                .toString(),
            QString("/0/0"));
    }
}

void TestSubscriberMove::dummyBlockJournal_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("golden");
    QTest::newRow("German") << 0 << false << "dummy_block.de.txt";
    QTest::newRow("English") << 1 << false << "dummy_block.en.txt";
    QTest::newRow("German, virtual numbering") << 0 << true << "dummy_block_virtual.de.txt";
}

void TestSubscriberMove::dummyBlockJournal() {
    QFETCH(int, language);
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, golden);
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?, NUNP_ACTIVE = ?", {language, virtualNumbering ? 1 : 0});
    if (virtualNumbering) {
        // The block's numbers have no access code of their own: each gets its station row once.
        FolderDatabase db(node_->NodeDir());
        // The table must exist before the insert below. DEFAULT is quoted there because it is an
        // SQL keyword.
        EnsureVirtualNumberingTable(db, "VirtualNodes");
        node_->Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('A', '7', '3', 1)");
    }
    // The block dialog comes into play when there is no pool, so the table is dropped, and the
    // flag on 9001 is cleared so that no dummy is left in USER either.
    node_->Exec("DROP TABLE Dummy");
    node_->Exec("UPDATE USER SET Dummy = 0");
    // 4001 is a live subscriber: it is refused and listed.
    const MoveOutcome outcome = Move("4002", 2, std::make_pair(QString("3998"), QString("4001")));
    QVERIFY2(outcome.moved, qPrintable(Notes(outcome).join("|")));
    // A refused number does not stop the move; it is listed in a plain note, and the rest of the
    // block is used.
    QCOMPARE(Notes(outcome), QStringList{"Nicht zugelassene Rufnummern\n4001"});
    QCOMPARE(outcome.notes.first().caption, QString("Dummy Rufnummernblock"));
    QCOMPARE(outcome.notes.first().kind, MessageKind::Plain);
    CompareWithGoldenFile(JournalBytes(), Golden(golden));
    // The block 3998 to 4001 has four numbers. 4001 is live and drops out, 3998 becomes the master
    // on the old port of 4002 and has Status 1, and 3999 and 4000 stay unused with NULL. Without
    // COALESCE their entries would be NULL, and group_concat would leave them out.
    QCOMPARE(Value("SELECT group_concat(RUFNU || ':' || COALESCE(Status, ''), ',') FROM Dummy").toString(),
             QString("3998:1,3999:,4000:"));
}

// Board 3 has no subscriber yet, so the move also sets up its deregistration number 3399. That one
// goes to port 152 with Status 0 and leaves port 88, the first place, to the moved 4001.
void TestSubscriberMove::firstSubscriberBringsTheDeregSubscriber() {
    const MoveOutcome outcome = Move("4001", 3);
    QVERIFY(outcome.moved);
    QCOMPARE(outcome.deregNumber, QString("3399"));
    QCOMPARE(
        Value(
            "SELECT KRMB || '/' || Port || '/' || Master || '/' || Status FROM USER WHERE Rufnummer = '3399'")
            .toString(),
        QString("3/152/1/0"));
    QCOMPARE(Value("SELECT Port FROM USER WHERE Rufnummer = '4001'").toInt(), 88);
}

void TestSubscriberMove::freePortHeldByADummy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("templateLine"); // the line that replaces the dummy
    // Compared as the start of a journal line. The unnamed row includes the semicolon, which
    // proves that nothing follows the port; the named one stops after the name, so further fields
    // may follow.
    QTest::newRow("named subscriber") << "Erster"
                                      << "EINR-QTLN:RUFNU=4001,LTU=3,EBT=31,PORT=90,NAME=\"Erster\"";
    QTest::newRow("without a name") << ""
                                    << "EINR-QTLN:RUFNU=4001,LTU=3,EBT=31,PORT=90;";
}

// Port 89 of board 2 is empty, yet the move is expected on port 90: a port held by a dummy is
// taken before an unused one.
void TestSubscriberMove::freePortHeldByADummy() {
    QFETCH(QString, name);
    QFETCH(QString, templateLine);
    const QString number = "4001";
    // An empty name is bound as an empty QVariant, so the column becomes NULL rather than an empty
    // text.
    node_->Exec("UPDATE USER SET Name = ? WHERE Rufnummer = ?",
                {name.isEmpty() ? QVariant() : QVariant(name), number});
    node_->Exec(
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Dummy, Status) VALUES ('9002', 2, 90, 1, 1, 1)");
    // Puts the pool in step with the USER row inserted above; otherwise 9002 would still count as
    // free while it holds port 90.
    node_->Exec("UPDATE Dummy SET last_RUFNU = '4200', Status = 1, KRMB = 2 WHERE RUFNU = '9002'");
    QVERIFY(Move(number, 2).moved);
    QCOMPARE(Value("SELECT KRMB || '/' || Port || '/' || Master FROM USER WHERE Rufnummer = ?", {number})
                 .toString(),
             QString("2/90/1"));
    // The dummy's row must be gone, not just moved, and the pool row below must be free again with
    // no replaced number.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '9002'").toInt(), 0);
    QCOMPARE(
        Value("SELECT COALESCE(last_RUFNU, '') || '/' || Status FROM Dummy WHERE RUFNU = '9002'").toString(),
        QString("/0"));
    const QStringList journal = StubNode::Lines(node_->NodeFile("DELTA.ZDV"));
    QVERIFY2(journal.contains("LOES-QTLN:RUFNU=9002;"), qPrintable(journal.join('\n')));
    QVERIFY2(std::any_of(journal.begin(), journal.end(),
                         [&](const QString& l) { return l.startsWith(templateLine); }),
             qPrintable(journal.join('\n')));
}

void TestSubscriberMove::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a single board") << "DELETE FROM KRMB WHERE KRMB <> 1"
                                    << "4001" << 2
                                    << QStringList{"Teilnehmer umziehen mit einer Baugruppe nicht möglich"};
    // A cancel is the user's own choice, so no message is expected.
    QTest::newRow("target dialog cancelled") << ""
                                             << "4001" << 0 << QStringList();
    // Ports 88 and 89 each get a master and a slave: 4100 with 5100, and 4101 with 5101. With
    // Comm_Anz lowered to 90, port 90 is not offered although no row uses it;
    // freePortHeldByADummy() does reach that port with the usual 216.
    QTest::newRow("target board full")
        << "UPDATE KRMB SET Comm_Anz = 90, BRQ_TYPE = 2 WHERE KRMB = 2; "
           "INSERT INTO USER (Rufnummer, KRMB, Port, Master) VALUES ('4101', 2, 89, 1), "
           "('5100', 2, 88, 0), ('5101', 2, 89, 0)"
        << "4001" << 2
        << QStringList{"Auf der gewünschten Baugruppe kann kein Teilnehmer eingerichtet "
                       "werden"};
    // 4002 has a slave that stays behind, so the move needs a dummy, and marking all three as in
    // use leaves none. A master alone such as 4001 would not need one.
    QTest::newRow("no free dummy") << "UPDATE Dummy SET Status = 1"
                                   << "4002" << 2
                                   << QStringList{"Umzug fehlgeschlagen! Kein Dummyteilnehmer verfügbar."};
    // A slave without a live master cannot be named in its delete command: refused by the value check.
    QTest::newRow("slave without a master")
        << ""
        << "5003" << 2
        << QStringList{"KRMB, Baugruppe mit der Nummer 1: Der Wert im Feld "
                       "$MRUFNU$ (\"NO_MASTER\") ist keine gültige Rufnummer"};
}

void TestSubscriberMove::refusalsChangeNothing() {
    QFETCH(QString, setup);
    QFETCH(QString, number);
    QFETCH(int, target);
    QFETCH(QStringList, messages);
    // The setup text is cut at each "; " and run piece by piece, so no value in it may contain
    // that sequence.
    for (const QString& statement : setup.split("; ", Qt::SkipEmptyParts))
        node_->Exec(statement);
    // Taken after the setup, so the comparison sees just what the move itself changes.
    const QByteArray before = DatabaseBytes();
    const MoveOutcome outcome = Move(number, target);
    QVERIFY(!outcome.moved);
    QCOMPARE(Notes(outcome), messages);
    // A refusal can come late, as with the value check on a command, and by then no row may have
    // been changed for good.
    QCOMPARE(DatabaseBytes(), before);
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestSubscriberMove::dummyBlockRefusals_data() {
    QTest::addColumn<bool>("emptyTableBefore");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("tableAfter");
    QTest::newRow("cancelled") << false << true << ""
                               << "" << QStringList() << false;
    // Both numbers of the block are live, so nothing is left to serve as a dummy. The first note
    // lists them and the second reports the failed move.
    QTest::newRow("all numbers live")
        << false << false << "4001"
        << "4002" << QStringList{"Nicht zugelassene Rufnummern\n4001\n4002", "Umzug fehlgeschlagen"} << false;
    QTest::newRow("last below first") << false << false << "9010"
                                      << "9005" << QStringList{"Umzug fehlgeschlagen"} << false;
    QTest::newRow("an empty first number") << false << false << ""
                                           << "9005" << QStringList{"Umzug fehlgeschlagen"} << false;
    // 100000 to 999999 would be 900000 numbers, far above the 10000 allowed. The block is turned
    // down as a whole, with its own message in place of the general one.
    QTest::newRow("a block too large")
        << false << false << "100000"
        << "999999"
        << QStringList{"Der Rufnummernblock ist zu groß. Höchstens 10000 Rufnummern "
                       "sind erlaubt."}
        << false;
    // A table this move did not make stays, even when it is empty.
    QTest::newRow("existing empty table, cancelled") << true << true << ""
                                                     << "" << QStringList() << true;
    QTest::newRow("existing empty table, no number") << true << false << "9010"
                                                     << "9005" << QStringList{"Umzug fehlgeschlagen"} << true;
}

void TestSubscriberMove::dummyBlockRefusals() {
    QFETCH(bool, emptyTableBefore);
    QFETCH(bool, cancel);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, messages);
    QFETCH(bool, tableAfter);
    // Removes the pool and the one dummy subscriber, so the move has to ask for a block.
    node_->Exec("DROP TABLE Dummy");
    node_->Exec("DELETE FROM USER WHERE Rufnummer = '9001'");
    // Creates the table without rows. The move then still asks for a block, but must leave the
    // table in place when it fails.
    if (emptyTableBefore) {
        FolderDatabase db(node_->NodeDir());
        EnsureDummyTable(db);
    }
    const QByteArray journalBefore = JournalBytes();
    // A cancel is an empty optional, which is not the same as a confirmed dialog with empty
    // fields: the first gives no message, the second "Umzug fehlgeschlagen".
    const std::optional<std::pair<QString, QString>> block =
        cancel ? std::nullopt : std::optional(std::make_pair(first, last));
    const MoveOutcome outcome = Move("4002", 2, block);
    QVERIFY(!outcome.moved);
    QCOMPARE(Notes(outcome), messages);
    FolderDatabase db(node_->NodeDir());
    // A failed move has to remove a table that it created itself and keep one that it found.
    QCOMPARE(DummyTableExists(db), tableAfter);
    QCOMPARE(Value("SELECT KRMB || '/' || Port FROM USER WHERE Rufnummer = '4002'").toString(),
             QString("1/89"));
    QCOMPARE(JournalBytes(), journalBefore);
}

void TestSubscriberMove::earlierDummiesAreKept() {
    // A pool in use is never asked for or dropped, whatever the block dialog would answer.
    const MoveOutcome outcome = Move("4002", 2, std::nullopt);
    QVERIFY(outcome.moved);
    FolderDatabase db(node_->NodeDir());
    QVERIFY(DummyTableExists(db));
    // The count stays at three: 9002 changes its state but its row is neither removed nor added
    // again. The empty block answer would have meant a cancel, so the successful move also shows
    // that the dialog was not needed.
    QCOMPARE(Value("SELECT COUNT(*) FROM Dummy").toInt(), 3);
}

void TestSubscriberMove::newSubscriberTakesADummyPlace() {
    // The bulk creation's road: a new number takes the place a dummy holds, with derived PINs.
    UsedPins registry;
    // Port 91 of board 1 is held by the dummy 9001, with 5004 as its slave. The new number takes
    // over the master place there.
    const CommandResult done = ReplaceDummyByNewSubscriber(Node(false, &registry), 91, "4711", 1);
    QVERIFY2(done.Ok(), qPrintable(done.Error()));
    // The new row is master (1), no dummy (0) and has Status 1. Both PINs come out as 4711,
    // derived from the number because init() turned random PINs off.
    QCOMPARE(Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Dummy || '/' || Status || '/' || "
                   "QMX_PIN || "
                   "'/' || Pexon_PIN FROM USER WHERE Rufnummer = '4711'")
                 .toString(),
             QString("1/91/1/0/1/4711/4711"));
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '9001'").toInt(), 0);
    // The PIN given out is entered in the caller's registry, so that a bulk run can see which PINs
    // are taken.
    QVERIFY(registry.pbx.Contains("4711"));
    // The order matters: the dummy is deleted from port 91 before 4711 is set up on that same
    // port.
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")),
             (QStringList{"EINR-WABE:4711,,,TLN,NEIN;", "LOES-QTLN:RUFNU=9001;",
                          "EINR-QTLN:RUFNU=4711,LTU=2,EBT=31,PORT=91;"}));
    // On a read-only node nothing is written.
    const QByteArray before = DatabaseBytes();
    QVERIFY(!ReplaceDummyByNewSubscriber(Node(true), 91, "4712", 1).Ok());
    QCOMPARE(DatabaseBytes(), before);
}

QTEST_GUILESS_MAIN(TestSubscriberMove)
#include "tst_subscribermove.moc"
