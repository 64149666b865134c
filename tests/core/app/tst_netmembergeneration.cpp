// The batch of one network member of this build's generation, written into the network's folder: first,
// delta and node table alone, on real member databases and the shipped templates. A member counts as
// generated only when its batch is whole.
#include "core/app/NetMemberGeneration.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationSwitches.h"
#include "core/generate/NetNumbering.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Reads the file in binary mode, so CRLF is folded by hand before splitting. Dropping the empty
// strings also removes the piece behind the final newline, so last() is the last command written.
// A file that cannot be opened gives an empty list, not an error; callers that use first() have to
// check for that.
QStringList LinesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    lines.removeAll(QString());
    return lines;
}

// count_if returns the iterator's difference type; the cast to int lets QCOMPARE take the count
// against a plain int literal.
int CountStarting(const QStringList& lines, const QString& head) {
    return int(
        std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(head); }));
}

// The comma behind 22 belongs to the search text: without it POS=220 would match too.
bool HasNodeTable(const QStringList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(",POS=22,"); });
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so no test
// sees the databases or batches of another. A test calls TwoMembers() first, because Run() needs
// the netDir_ set there.
class TestNetMemberGeneration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstGenerationOfASingleBoardNode();
    void firstVersusDelta_data();
    void firstVersusDelta();
    void subscriberDeltaLeavesNewBoardsNew();
    void runsIntoOneFolderCountUp();
    void nodeTableOnly();
    void failedMemberKeepsEverything();
    void unattendedRegistrationQuestionKeepsHandsets();
    void silentEntryFindsNetworkAndMemberByName();

private:
    // Members A=1 (three boards, single-board configuration) and B=2, network 1.
    void TwoMembers(int config = 0, const QString& statusA = "1");
    // Generates member A of netDir_ into target_ and hands back the outcome unchecked, so that
    // tests of a failing batch can use it as well.
    NetMemberOutcome Run(NetMemberRun::Kind kind, bool boardPart = true, bool networkChanged = false);

    std::unique_ptr<NodeStoreFixture> fx_;
    std::unique_ptr<QTemporaryDir> target_;
    // Empty until TwoMembers() has created the network.
    QString netDir_;
    // Kept as a member because its feedback texts are read after Run() to explain a failed batch.
    GenerationRequest request_;
};

void TestNetMemberGeneration::init() {
    fx_ = std::make_unique<NodeStoreFixture>();
    target_ = std::make_unique<QTemporaryDir>();
    // The switches belong to the program, not to the test object, and would carry over from one
    // test to the next.
    Program().SetSwitchWord(0);
    Program().RemoveSwitch(Switch::ShelfNodes);
    request_ = GenerationRequest();
    // Has to follow the two calls above, since the generation switches are derived from what
    // Program() holds at this moment.
    request_.Switches = GenerationSwitchesOf(Program());
}

void TestNetMemberGeneration::cleanup() {
    fx_.reset();
    target_.reset();
}

void TestNetMemberGeneration::TwoMembers(int config, const QString& statusA) {
    // B gets a copy of this record that differs in the node number alone, so the two members do
    // not clash in the network.
    const QVariantMap global{{"QMX_VERS", 7},          {"PEXON_VERS", 12},     {"AMO_LANG", 0},
                             {"NUNP_ACTIVE", 0},       {"BRQ_CONFIG", config}, {"NODE_NR", "7"},
                             {"BRQ_MAX_CARD_NUM", 40}, {"VERQMXDB", "5.0"},    {"DECT_SYS", 268479437},
                             {"BRQ_REGNR", "3098"},    {"PIN_LAE", 4}};
    fx_->AddNode(1, "A", global);
    QVariantMap b = global;
    b["NODE_NR"] = "9";
    fx_->AddNode(2, "B", b);
    // Boards 1 to 3 go to slots 5 to 7 of LTG 1, LTU 1, which is why their activations begin with
    // "EINS-BSSU:UL,1,1,". Status 0 means not generated yet; a whole batch turns it into 1.
    for (int board : {1, 2, 3})
        fx_->ExecIn(1,
                    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ, BRQ_TYPE, Comm_Anz, Status) "
                    "VALUES (?, 1, 1, ?, '4', '', 1, 152, 0)",
                    {board, 4 + board});
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ, BRQ_TYPE, Comm_Anz, Status) "
                   "VALUES (40, 1, 2, 7, '5', '', 1, 152, 0)");
    // Subscribers 4001 to 4003, one for each board, all new with Status 0. Port 88 is what the
    // tests use to tell them from the registration subscriber below.
    for (int board : {1, 2, 3})
        fx_->ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, ?, 88, 1, 0)",
                    {QString::number(4000 + board), board});
    // The registration subscriber (no port), in step with the PBX.
    fx_->ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Status) VALUES ('3098', 0, 1)");
    // A member is given as name=node number:status, so the default statusA makes this "A=1:1".
    netDir_ = ResolvePath(fx_->AddNetwork(1, "Ring", {"A=1:" + statusA, "B=2:1"}));
    Feedback fb;
    QVERIFY(GenerateNodeTab(netDir_, 127, fb));
}

NetMemberOutcome TestNetMemberGeneration::Run(NetMemberRun::Kind kind, bool boardPart, bool networkChanged) {
    NetMemberRun run;
    run.kind = kind;
    run.netDir = netDir_;
    run.nodeCount = 1;
    run.nodeName = "A";
    run.boardPart = boardPart;
    run.networkChanged = networkChanged;
    return GenerateNetMember(Program(), run, target_->path(), request_);
}

void TestNetMemberGeneration::firstGenerationOfASingleBoardNode() {
    TwoMembers(0);
    const NetMemberOutcome out = Run(NetMemberRun::Kind::First);
    // The feedback texts are joined into the failure message because out.error alone may not show
    // which step stopped the batch.
    QVERIFY2(out.ok, qPrintable(out.error + " | " + request_.Fb.Texts().join(" | ")));
    QCOMPARE(out.file, target_->path() + "/First_A.amo");
    const QStringList lines = LinesOf(out.file);
    // Every board is activated, the node table comes without its read-back.
    QCOMPARE(CountStarting(lines, "EINS-BSSU:UL,1,1,"), 3);
    QVERIFY(HasNodeTable(lines));
    QCOMPARE(CountStarting(lines, "EXEC-BRQB:CTYP=GAC,POS=22"), 0);
    // The batch is whole: boards and subscribers are generated.
    QCOMPARE(fx_->ValueIn(1, "SELECT group_concat(Status) FROM KRMB").toString(), QString("1,1,1"));
    // The condition on the port leaves out subscriber 3098, which already starts with Status 1 and
    // would make the count 4.
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM USER WHERE Status = 1 AND Port = 88").toInt(), 3);
}

// What a member's batch holds in its first and in its delta generation.
void TestNetMemberGeneration::firstVersusDelta_data() {
    // delta and networkChanged choose the run; the other columns are what QTEST looks up by name.
    // In the last row the journal line leads, node table and read-back follow, and there are no
    // activations because the boards were generated by the run before.
    QTest::addColumn<bool>("delta");
    QTest::addColumn<bool>("networkChanged");
    QTest::addColumn<bool>("journalFirst");
    QTest::addColumn<bool>("nodeTable");
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<int>("activations");
    // The journal exists in this row too, yet its line must not lead the batch: a first generation
    // uses the journal up without writing it at the head.
    QTest::newRow("first") << false << false << false << true << false << 3;
    QTest::newRow("delta, nothing pending") << true << false << true << false << false << 0;
    QTest::newRow("delta, network changed") << true << true << true << true << true << 0;
}

void TestNetMemberGeneration::firstVersusDelta() {
    QFETCH(bool, delta);
    QFETCH(bool, networkChanged);
    TwoMembers(1);
    if (delta) {
        // A first generation before: every record in step.
        QVERIFY(Run(NetMemberRun::Kind::First).ok);
        // The earlier batch is cleared away so that the folder holds nothing but the one under
        // test. removeRecursively() deletes the folder itself as well, so it has to be made again.
        QDir(target_->path()).removeRecursively();
        QDir().mkpath(target_->path());
    }
    // Written after the preparing run, which would otherwise have used it up before the delta
    // starts.
    QFile journal(fx_->NodeDir(1) + "/DELTA.ZDV");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("LOESCHEN-SCSU:STNO=4999;\r\n");
    journal.close();
    const NetMemberOutcome out =
        Run(delta ? NetMemberRun::Kind::Delta : NetMemberRun::Kind::First, true, networkChanged);
    QVERIFY2(out.ok, qPrintable(out.error + " | " + request_.Fb.Texts().join(" | ")));
    QCOMPARE(QFileInfo(out.file).fileName(), QString(delta ? "Delta_A.amo" : "First_A.amo"));
    const QStringList lines = LinesOf(out.file);
    // Guards the first() below, which must not be called on an empty list.
    QVERIFY(!lines.isEmpty());
    QTEST(lines.first() == "LOESCHEN-SCSU:STNO=4999;", "journalFirst");
    QTEST(HasNodeTable(lines), "nodeTable");
    // Compared with exactly 1, so a read-back written twice fails as well.
    QTEST(CountStarting(lines, "EXEC-BRQB:CTYP=GAC,POS=22") == 1, "readBack");
    QTEST(CountStarting(lines, "EINS-BSSU:UL,"), "activations");
    // The journal is used up with the batch.
    QVERIFY(!QFile::exists(fx_->NodeDir(1) + "/DELTA.ZDV"));
}

void TestNetMemberGeneration::subscriberDeltaLeavesNewBoardsNew() {
    TwoMembers(1);
    QVERIFY(Run(NetMemberRun::Kind::First).ok);
    // Added after the first generation, so board 9 is the one record with Status 0 when the delta
    // starts.
    fx_->ExecIn(1, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ, BRQ_TYPE, Comm_Anz, Status) "
                   "VALUES (9, 1, 1, 20, '9', '', 1, 152, 0)");
    // The board part is off while the network counts as changed. With the board part on, the same
    // change brings the node table, as the last row of firstVersusDelta shows.
    const NetMemberOutcome out = Run(NetMemberRun::Kind::Delta, false, true);
    QVERIFY2(out.ok, qPrintable(out.error));
    const QStringList lines = LinesOf(out.file);
    QVERIFY(!HasNodeTable(lines));
    QCOMPARE(CountStarting(lines, "EINS-BSSU:"), 0);
    // Its lines were not written: it stays new for the board delta.
    QCOMPARE(fx_->ValueIn(1, "SELECT Status FROM KRMB WHERE KRMB = 9").toInt(), 0);
}

void TestNetMemberGeneration::runsIntoOneFolderCountUp() {
    TwoMembers(1);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const NetMemberOutcome out = Run(NetMemberRun::Kind::First);
        QVERIFY(out.ok);
        names << QFileInfo(out.file).fileName();
    }
    // An existing batch is not overwritten: the second run gets _00 and the third _01, so counting
    // starts at the first clash and not at the first file.
    QCOMPARE(names, QStringList({"First_A.amo", "First_A_00.amo", "First_A_01.amo"}));
}

void TestNetMemberGeneration::nodeTableOnly() {
    TwoMembers(1);
    // The file stays empty; its existence is what this test looks at afterwards.
    QFile flag(fx_->NodeDir(1) + "/DELTA.ZDV");
    QVERIFY(flag.open(QIODevice::WriteOnly));
    flag.close();
    const NetMemberOutcome out = Run(NetMemberRun::Kind::NodeTableOnly);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(QFileInfo(out.file).fileName(), QString("NodeTable_A.amo"));
    const QStringList lines = LinesOf(out.file);
    QVERIFY(HasNodeTable(lines));
    // The first 25 characters are exactly the command up to POS=22, so whatever parameters follow
    // do not matter. The read-back has to come last, behind the table it reads.
    QCOMPARE(lines.last().left(25), QString("EXEC-BRQB:CTYP=GAC,POS=22"));
    QCOMPARE(CountStarting(lines, "EINS-BSSU:"), 0);
    // The member's pending changes wait for its next batch.
    QVERIFY(QFile::exists(fx_->NodeDir(1) + "/DELTA.ZDV"));
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM KRMB WHERE Status = 0").toInt(), 3);
}

void TestNetMemberGeneration::failedMemberKeepsEverything() {
    TwoMembers(1);
    // 16384 marks the subscriber as deleted, which leaves 4001 and 4003 with Status 0.
    fx_->ExecIn(1, "UPDATE USER SET Status = 16384 WHERE Rufnummer = '4002'");
    QFile journal(fx_->NodeDir(1) + "/DELTA.ZDV");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.close();
    // The boards cannot be marked generated: a database error near the end of the batch.
    fx_->ExecIn(1, "CREATE TRIGGER refuse BEFORE UPDATE ON KRMB BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const NetMemberOutcome out = Run(NetMemberRun::Kind::Delta, true, true);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());
    // The error comes late in the batch, yet not even a partial file may remain in the folder.
    QCOMPARE(QDir(target_->path()).entryList(QDir::Files), QStringList());
    // Still the two from before the run: their step to Status 1 must not survive the failed batch.
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM USER WHERE Status = 0").toInt(), 2);
    // The deleted subscriber and the journal go only with a whole batch.
    QCOMPARE(fx_->ValueIn(1, "SELECT Status FROM USER WHERE Rufnummer = '4002'").toInt(), 16384);
    QVERIFY(journal.exists());
}

void TestNetMemberGeneration::unattendedRegistrationQuestionKeepsHandsets() {
    TwoMembers(1);
    // Gives the three subscribers with a port a value that the batch could clear. Nobody is there
    // to answer, so the run has to take the choice that leaves all three as they are.
    fx_->ExecIn(1, "UPDATE USER SET IPUI_N = '1234567890123' WHERE Port = 88");
    const NetMemberOutcome out = Run(NetMemberRun::Kind::First);
    QVERIFY(out.ok);
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM USER WHERE IPUI_N = '1234567890123'").toInt(), 3);
}

void TestNetMemberGeneration::silentEntryFindsNetworkAndMemberByName() {
    // Pasted into a statement between quotes, this member name would turn the condition into one
    // that is true for every row and so find A. Bound as a value it matches no member.
    TwoMembers(1);
    // Names are values: a quote in one finds nothing and breaks no statement.
    NetMemberOutcome out =
        SilentGenerateNetMember(Program(), "Ring", "A' OR '1'='1", true, target_->path(), true, request_);
    QVERIFY(!out.ok);
    QCOMPARE(QDir(target_->path()).entryList(QDir::Files), QStringList());
    out = SilentGenerateNetMember(Program(), "Nirgends", "A", true, target_->path(), true, request_);
    QVERIFY(!out.ok);
    out = SilentGenerateNetMember(Program(), "Ring", "A", true, target_->path(), true, request_);
    QVERIFY2(out.ok, qPrintable(out.error));
    // The plain name without _00 also shows that the two refused calls before left no batch
    // behind.
    QCOMPARE(out.file, target_->path() + "/First_A.amo");
    QVERIFY(HasNodeTable(LinesOf(out.file)));
}

// The class is declared in this source file, so its moc output has to be included below for the
// Q_OBJECT parts to be compiled in.
QTEST_GUILESS_MAIN(TestNetMemberGeneration)
#include "tst_netmembergeneration.moc"
