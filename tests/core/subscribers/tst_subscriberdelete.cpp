// Deleting subscribers on a fixture node: what one deletion would do (refusals, questions), deleting a slave,
// a master, a master with its slave, a whole board and the whole node, each with its journal lines, the
// board's data-port roles, and a read-only node.
#include "core/base/ProgramContext.h"
#include "core/db/DummyTable.h"
#include "core/db/DbAdmin.h"
#include "core/subscribers/SubscriberDelete.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberTools.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Deletes subscribers from a small node and checks what stays behind in three places: the USER
// rows, the Status marks of board and node, and the journal file DELTA.ZDV. A single deletion has
// two steps: the plan names the kind with a refusal or a question, and DeleteSubscriber carries
// that plan out. Board and node deletions take no plan. Deleted rows mostly stay under the negated
// number with 16384 added to their Status. Journal lines are compared as short marks such as T46,
// except in the last test, which reads real commands from the shipped templates.
class TestSubscriberDelete : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plans_data();
    void plans();
    void deletesOneWithItsJournalLines_data();
    void deletesOneWithItsJournalLines();
    void dataPortRolesGoWithTheSubscriber_data();
    void dataPortRolesGoWithTheSubscriber();
    void deletesAWholeBoard();
    void deletesTheWholeNode();
    void readOnlyNodeDeletesNothing();
    void releasesThePins();
    void deleteCommandsNameTheSubscribersPort_data();
    void deleteCommandsNameTheSubscribersPort();

private:
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    // Reads the file anew on each call, so it has to be called after the deletion. The lines come
    // in the order they were written, which the tests compare as well.
    QStringList Journal() const { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    // Built anew on each call, so the rules follow the program settings at that moment, and a test
    // can change its copy without touching later calls.
    SubscriberAcceptContext Context() const {
        return {node_->NodeDir(), false, false, SubscriberRulesOf(Program())};
    }
    // The fixture plus a generated master 4201 with its slave 4202 on board 1 port 95, a slave 4203 of the
    // dummy 4150 (board 5 port 100, in the pool) and a slave 4210 on port 88 of board 7.
    void MoreSubscribers();

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// The added rows need the fixture's database, so they come last. Ports above 151 do occur in the
// cases: 3999 and 3995 are on port 152.
void TestSubscriberDelete::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<SubscriberNodeFixture>();
    Program().AddSwitch(Switch::PortsAbove151);
    MoreSubscribers();
}

void TestSubscriberDelete::cleanup() {
    node_.reset();
    ui_.reset();
}

// The arguments after the number are board, port, master flag and Status. 4201 and 4202 share
// board 1 and port 95, which makes them master and slave; 4203 joins the dummy 4150 on port 100 in
// the same way.
void TestSubscriberDelete::MoreSubscribers() {
    node_->AddSubscriber("4201", 1, 95, 1, 1);
    node_->AddSubscriber("4202", 1, 95, 0, 1);
    node_->AddSubscriber("4203", 5, 100, 0, 1);
    node_->AddSubscriber("4210", 7, 88, 0, 0);
    {
        // The Dummy table has to exist before the INSERT below, and this scope closes the database
        // before the fixture writes again.
        FolderDatabase db(node_->NodeDir());
        EnsureDummyTable(db);
    }
    node_->Exec("INSERT INTO Dummy (RUFNU, KRMB, Status) VALUES ('4150', 5, 1)");
}

// The kind follows from where the row stands, not from its number alone: 4210 is a slave on port
// 88 and counts as a deregistration subscriber, while the slave 4202 on port 95 can be deleted.
void TestSubscriberDelete::plans_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // refusal or question

    const QString sure = "Sind Sie sicher, dass Sie diesen Teilnehmer löschen wollen?";
    QTest::newRow("registration subscriber")
        << "7999" << int(DeleteKind::Registration) << "Der Registrierteilnehmer kann nicht gelöscht werden.";
    QTest::newRow("dereg on port 152") << "3999" << int(DeleteKind::Deregistration)
                                       << "Der Deregistrierteilnehmer kann nicht gelöscht werden.";
    QTest::newRow("slave on port 88") << "4210" << int(DeleteKind::Deregistration)
                                      << "Der Deregistrierteilnehmer kann nicht gelöscht werden.";
    QTest::newRow("slave") << "4202" << int(DeleteKind::Slave) << sure;
    QTest::newRow("master alone") << "4101" << int(DeleteKind::Master) << sure;
    // The warning names the slave's number, and the usual question follows on a new line, so the
    // user answers once for both.
    QTest::newRow("master with slave")
        << "4201" << int(DeleteKind::MasterWithSlave)
        << "Dieser Teilnehmer ist ein MASTER-Teilnehmer. Wird dieser Teilnehmer gelöscht, so wird auch der "
           "SLAVE-Teilnehmer (Rufnummer:4202) gelöscht.\r\n" +
               sure;
    // A number already deleted and one that does not exist give the same empty plan, with neither
    // a refusal nor a question.
    QTest::newRow("deleted number") << "-4160" << int(DeleteKind::None) << "";
    QTest::newRow("unknown number") << "9999" << int(DeleteKind::None) << "";
}

// Planning changes nothing, so the text can be checked alone. A refused plan carries its text in
// refusal, the others in question; the enum is compared as int because the table stores it that
// way.
void TestSubscriberDelete::plans() {
    QFETCH(QString, number);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const DeletePlan plan = PlanSubscriberDelete(Context(), number);
    QCOMPARE(int(plan.kind), kind);
    QCOMPARE(plan.Refused() ? plan.refusal : plan.question, text);
}

// The old Status survives in the marked row: 1 becomes 16385, 2 becomes 16386 and 0 becomes 16384.
// It also decides about the journal, as a subscriber never generated leaves no lines. The board
// ends at 8, or at 0 if its Status was 0 before.
void TestSubscriberDelete::deletesOneWithItsJournalLines_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("before"); // SQL run first
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("marked"); // rows now deleted: number/Status
    QTest::addColumn<int>("boardStatus");

    QTest::newRow("generated slave") << "4202"
                                     << "" << QStringList{"T50", "T68"} << QStringList{"-4202/16385"} << 8;
    QTest::newRow("generated master") << "4101"
                                      << "" << QStringList{"T46", "T68"} << QStringList{"-4101/16385"} << 8;
    QTest::newRow("master never generated") << "4102"
                                            << "" << QStringList{} << QStringList{"-4102/16384"} << 8;
    QTest::newRow("changed master") << "4101"
                                    << "UPDATE USER SET Status = 2 WHERE Rufnummer = '4101'"
                                    << QStringList{"T46", "T68"} << QStringList{"-4101/16386"} << 8;
    QTest::newRow("master with slave: the slave first")
        << "4201"
        << "" << QStringList{"T50", "T68", "T46", "T68"} << QStringList{"-4201/16385", "-4202/16385"} << 8;
    // The dummy's removal marks the board for its dummy block too (64).
    QTest::newRow("slave of a dummy: the dummy goes")
        << "4203"
        << "" << QStringList{"T50", "T68", "T46"} << QStringList{"-4203/16385"} << 8 + 64;
    // The negated number is already taken by an earlier deletion when 4101 is deleted again. The
    // deletion must still succeed and leave -4101 with Status 16385.
    QTest::newRow("deleted and made again before a generation")
        << "4101"
        << "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES ('-4101', 5, 88, 1, 16385)"
        << QStringList{"T46", "T68"} << QStringList{"-4101/16385"} << 8;
    QTest::newRow("board not generated keeps its Status")
        << "4101"
        << "UPDATE KRMB SET Status = 0 WHERE KRMB = 5" << QStringList{"T46", "T68"}
        << QStringList{"-4101/16385"} << 0;
}

// Plans and deletes one number, then follows it through all three places. The number must be gone
// in its plain form, present in its negated form and listed in the result without the minus sign.
void TestSubscriberDelete::deletesOneWithItsJournalLines() {
    QFETCH(QString, number);
    QFETCH(QString, before);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, marked);
    QFETCH(int, boardStatus);
    if (!before.isEmpty()) node_->Exec(before);
    // Read before the deletion, because afterwards the row no longer has this number.
    const int board = Value("SELECT KRMB FROM USER WHERE Rufnummer = ?", {number}).toInt();
    const DeletePlan plan = PlanSubscriberDelete(Context(), number);
    const DeletedSubscribers done = DeleteSubscriber(Context(), plan);
    QVERIFY2(done.deleted, qPrintable(done.message));
    QCOMPARE(Journal(), journal);
    for (const QString& m : marked) {
        const QString negated = m.section('/', 0, 0);
        QCOMPARE(Value("SELECT Status FROM USER WHERE Rufnummer = ?", {negated}).toString(),
                 m.section('/', 1));
        QVERIFY(!Value("SELECT 1 FROM USER WHERE Rufnummer = ?", {negated.mid(1)}).isValid());
        // Dropping the first character turns -4202 back into 4202, the form in which the result
        // lists numbers.
        QVERIFY(done.numbers.contains(negated.mid(1)));
    }
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = ?", {board}).toInt(), boardStatus);
    // Masking with 2 checks the node's mark alone and leaves its other Status bits open.
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);
    // A dummy is not kept under a negated number. Its USER row disappears, and its Dummy entry
    // goes back to Status 0, with NULL counting as the same.
    if (number == "4203") {
        QVERIFY(!Value("SELECT 1 FROM USER WHERE Rufnummer = '4150'").isValid());
        QCOMPARE(Value("SELECT COALESCE(Status, 0) FROM Dummy WHERE RUFNU = '4150'").toInt(), 0);
    }
}

// The expected text joins three columns and the Status bits with slashes. In ///8|2|256 the three
// columns are blank. In //000/8|256 the trace port was reset to 000, not emptied, and bit 2 is not
// set.
void TestSubscriberDelete::dataPortRolesGoWithTheSubscriber_data() {
    QTest::addColumn<QString>("board"); // the board's SQL setting the role on port 90
    QTest::addColumn<int>("status");    // 4103's Status
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("after"); // BS_DATA_PORT/BS_DATA_RUFNR/B_KANAL_PORT/Status of board 1

    QTest::newRow("base-station data port, generated")
        << "BS_DATA_PORT = 90, BS_DATA_RUFNR = '4103'" << 1 << QStringList{"T46", "T68", "T64", "T19"}
        << "///8|2|256";
    // A subscriber never generated has no delete lines of its own, yet T19 is still written,
    // because the board's data port changes all the same.
    QTest::newRow("base-station data port, new")
        << "BS_DATA_PORT = 90, BS_DATA_RUFNR = '4103'" << 0 << QStringList{"T19"} << "///8|2|256";
    QTest::newRow("B-channel trace port")
        << "B_KANAL_PORT = '90'" << 1 << QStringList{"T46", "T68"} << "//000/8|256";
}

// Gives 4103 on port 90 a role on board 1 before deleting it, then checks that the board no longer
// refers to that port.
void TestSubscriberDelete::dataPortRolesGoWithTheSubscriber() {
    QFETCH(QString, board);
    QFETCH(int, status);
    QFETCH(QStringList, journal);
    QFETCH(QString, after);
    node_->Exec("UPDATE KRMB SET " + board + " WHERE KRMB = 1");
    node_->Exec("UPDATE USER SET Status = ? WHERE Rufnummer = '4103'", {status});
    const DeletedSubscribers done = DeleteSubscriber(Context(), PlanSubscriberDelete(Context(), "4103"));
    QVERIFY2(done.deleted, qPrintable(done.message));
    QCOMPARE(Journal(), journal);
    const int boardStatus = Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt();
    QStringList flags;
    // The loop fixes the order 8, 2, 256 in the text, whatever the numeric order. Bit 1 would be
    // put in front if it were still set, so the expected texts also require it to be cleared.
    for (int bit : {8, 2, 256})
        if (boardStatus & bit) flags << QString::number(bit);
    if (boardStatus & 1) flags.prepend("1");
    // Joining with NULL gives NULL in SQL, so COALESCE keeps one blank column from wiping out the
    // whole text.
    QCOMPARE(Value("SELECT COALESCE(BS_DATA_PORT, '') || '/' || COALESCE(BS_DATA_RUFNR, '') || '/' || "
                   "COALESCE(B_KANAL_PORT, '') FROM KRMB WHERE KRMB = 1")
                     .toString() +
                 "/" + flags.join('|'),
             after);
}

// Leaves no live row on board 5. Number 4102 was never generated and -4160 was deleted before, so
// neither adds a journal line, although both are among the marked rows afterwards.
void TestSubscriberDelete::deletesAWholeBoard() {
    const DeletedSubscribers done = DeleteBoardSubscribers(Context(), 5);
    QVERIFY2(done.deleted, qPrintable(done.message));
    // Generated rows only, in number order: the deregistration master 3995, 4101, the dummy 4150 with its
    // slave 4203 first; then the board's last port.
    QCOMPARE(Journal(), (QStringList{"T46", "T68", "T46", "T68", "T50", "T68", "T46", "T64"}));
    // NULL is asked for separately, because Status < 16384 is not true for NULL and such a row
    // would slip through the count.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 5 AND (Status < 16384 OR Status IS NULL)").toInt(),
             0);
    // Five numbers remain, all negated. The dummy 4150 is missing from the list, since its row is
    // removed outright.
    QCOMPARE(
        Value("SELECT group_concat(Rufnummer, ',') FROM (SELECT Rufnummer FROM USER WHERE KRMB = 5 ORDER "
              "BY Rufnummer)")
            .toString(),
        QString("-3995,-4101,-4102,-4160,-4203"));
    // The board keeps its Status but for the marks the dummy's removal sets (8 and 64).
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 5").toInt(), 8 + 64);
    // The five live rows of board 1 show that the deletion stayed on its own board.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 1 AND Status < 16384").toInt(), 5);
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);
}

// Checks the journal by counts and by its end, not line by line: the five T64 lines, one for each
// board, must come after all the subscribers' lines.
void TestSubscriberDelete::deletesTheWholeNode() {
    const DeletedSubscribers done = DeleteAllSubscribers(Context());
    QVERIFY2(done.deleted, qPrintable(done.message));
    const QStringList journal = Journal();
    // The registration subscriber's delete command whatever its Status; the last port once per board.
    QCOMPARE(journal.count("T47"), 1);
    QCOMPARE(journal.count("T64"), 5);
    QCOMPARE(journal.mid(journal.size() - 5), QStringList(5, "T64"));
    // Slaves go with their masters: 4202 with 4201, 4203 with the dummy 4150 (4105 has no master).
    QCOMPARE(journal.count("T50"), 2);
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Status < 16384 OR Status IS NULL").toInt(), 0);
    // The registration subscriber leaves no row at all, neither plain nor negated, unlike 4101
    // below.
    QVERIFY(!Value("SELECT 1 FROM USER WHERE Rufnummer IN ('7999', '-7999')").isValid());
    QVERIFY(Value("SELECT 1 FROM USER WHERE Rufnummer = '-4101'").isValid());
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);
}

// The plan comes from a writable context, so it is a valid one and the refusal has to come from
// the deletion itself. Comparing the database bytes catches any write, even one that no query here
// would show, and the journal file must not even be created.
void TestSubscriberDelete::readOnlyNodeDeletesNothing() {
    SubscriberAcceptContext context = Context();
    context.readOnly = true;
    const QByteArray before = node_->DatabaseBytes();
    QVERIFY(!DeleteSubscriber(context, PlanSubscriberDelete(Context(), "4101")).deleted);
    QVERIFY(!DeleteBoardSubscribers(context, 5).deleted);
    QVERIFY(!DeleteAllSubscribers(context).deleted);
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

// The PINs in use are held in memory, and the deletion takes the subscriber's out of the set it is
// handed, so the caller can give them out again without reloading. The cordless PIN is looked up
// with eight digits, as 00001234, the PBX PIN as 1234.
void TestSubscriberDelete::releasesThePins() {
    FolderDatabase db(node_->NodeDir());
    UsedPins used = LoadUsedPins(db, 4);
    QVERIFY(used.cordless.Contains("00001234"));
    QVERIFY(DeleteSubscriber(Context(), PlanSubscriberDelete(Context(), "4101"), &used).deleted);
    QVERIFY(!used.cordless.Contains("00001234"));
    QVERIFY(!used.pbx.Contains("1234"));
}

// A port appears once where master and slave share it: 4201 and 4202 give a single 95, and the
// dummy with its slave 4203 a single 100.
void TestSubscriberDelete::deleteCommandsNameTheSubscribersPort_data() {
    QTest::addColumn<QString>("number"); // empty: the whole of board 5
    QTest::addColumn<QString>("ports");  // the ports the journal's handset card-data lines name, in order
    QTest::newRow("master") << "4101"
                            << "88";
    QTest::newRow("master with slave") << "4201"
                                       << "95";
    QTest::newRow("whole board") << ""
                                 << "152,88,100"; // 3995, 4101 and the dummy 4150
    QTest::newRow("by number") << "4103"
                               << "90";
}

// On the shipped templates: the handset card data a delete clears is the deleted subscriber's own, not that
// of the row the node's table happens to stand on.
void TestSubscriberDelete::deleteCommandsNameTheSubscribersPort() {
    QFETCH(QString, number);
    QFETCH(QString, ports);
    // Has to come before the deletion, as the journal lines are built from the templates in the
    // program folder.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    node_->Exec("UPDATE KRMB SET PREFIX = '40' WHERE KRMB = 5");
    DeletedSubscribers done;
    if (number.isEmpty())
        done = DeleteBoardSubscribers(Context(), 5);
    else if (QTest::currentDataTag() == QLatin1String("by number")) {
        // The board editor's road: the rows of one number in a unit of its own with their journal lines.
        FolderDatabase db(node_->NodeDir());
        done.deleted =
            ApplyWithJournal(db, [&] { return DeleteUserRows(db, node_->NodeDir(), number).lines; }).Ok();
    } else
        done = DeleteSubscriber(Context(), PlanSubscriberDelete(Context(), number));
    QVERIFY2(done.deleted, qPrintable(done.message));
    QStringList named;
    // The group takes the digits between PORT= and the next comma. As the part before it is
    // greedy, the last PORT on a line would count. Lines without this card type are skipped below.
    const QRegularExpression port("CTYP=PPAC,.*,PORT=(\\d+),");
    for (const QString& line : Journal())
        if (const QRegularExpressionMatch m = port.match(line); m.hasMatch()) named << m.captured(1);
    QCOMPARE(named.join(','), ports);
}

// No window is opened, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSubscriberDelete)
#include "tst_subscriberdelete.moc"
