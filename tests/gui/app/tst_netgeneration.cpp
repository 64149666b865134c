// The generation of a whole network or of its marked members: members of this build's generation written on
// real member databases and the shipped templates, the others handed to the stand-in of the other build (a
// real process, child_siblingstandin), NodeStatus set only for a whole batch, removed members deleted only
// after a whole delta.
#include "SiblingStandIn.h"
#include "core/app/NetGeneration.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/generate/GenerationSwitches.h"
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

// A member of the given generation with one board (number board) and a subscriber on it.
QVariantMap Global(int qmx, int nodeNr) {
    // Holds column values for AddNode(); the board and subscriber rows are inserted by Network().
    // The node number is stored as text.
    return {{"QMX_VERS", qmx},        {"PEXON_VERS", 12},  {"AMO_LANG", 0},
            {"NUNP_ACTIVE", 0},       {"BRQ_CONFIG", 1},   {"NODE_NR", QString::number(nodeNr)},
            {"BRQ_MAX_CARD_NUM", 40}, {"VERQMXDB", "5.0"}, {"DECT_SYS", 268479437},
            {"BRQ_REGNR", "3098"},    {"PIN_LAE", 4}};
}

} // namespace

// Each test calls Network() to build the member databases and the network folder, adjusts request_
// where needed and calls Run(). It then compares the outcome's lines, the files in the target
// folder and NodeStatus. Network() has to come before Run(), since it fills in the request's
// folder and name.
class TestNetGeneration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ownAndHandedOverMembers();
    void failingMember_data();
    void failingMember();
    void folderPromptCancelled();
    void nodeTableOverOtherGenerationOnly();
    void failedCheckGeneratesNothing();
    void wholeDeltaDeletesRemovedMembersAtTheEnd();
    void cancelDuringWholeDelta();
    void failedDeltaMemberEndsTheWalk();
    void markedMembers();

private:
    // Members in NETNODE order, "name=qmx" each; all NodeStatus 0 unless given; removed adds R (status 2).
    void Network(const QStringList& members, bool removed = false, const QString& status = "0");
    NetGenerationOutcome Run(NetGenerationKind kind, bool whole = true);
    int Status(const QString& name) const;
    QStringList TargetFiles() const { return QDir(target_->path()).entryList(QDir::Files, QDir::Name); }

    // Qt Test uses one object for all test functions, so the fixture and the target folder are
    // held by pointer and replaced in init().
    std::unique_ptr<NodeStoreFixture> fx_;
    std::unique_ptr<QTemporaryDir> target_;
    QString netDir_;
    NetGenerationRequest request_;
    QMap<QString, int> numbers_;
};

void TestNetGeneration::init() {
    fx_ = std::make_unique<NodeStoreFixture>();
    target_ = std::make_unique<QTemporaryDir>();
    // Program() is not rebuilt with the fixture, so its switches are put into a known state here,
    // before GenerationSwitchesOf() reads them below.
    Program().SetSwitchWord(0);
    Program().RemoveSwitch(Switch::ShelfNodes);
    request_ = NetGenerationRequest();
    request_.program = &Program();
    request_.otherProgram = kStandIn;
    request_.workDir = fx_->WorkDirectory();
    request_.mainPosition = "120x340";
    // Off by default, so that the other tests depend on the generation alone;
    // failedCheckGeneratesNothing() turns it on.
    request_.checkNet = false;
    request_.generation.Switches = GenerationSwitchesOf(Program());
    // Captures this and reads target_ when called. A test that wants a cancelled prompt replaces
    // the function.
    request_.ChooseTargetDir = [this](const QString&) { return target_->path(); };
    numbers_.clear();
}

// Qt Test calls this after a failed test too, and between data rows, so no database or batch is
// carried over to the next run.
void TestNetGeneration::cleanup() {
    fx_.reset();
    target_.reset();
}

// Members are numbered from 1 in list order. {"A=7", "H=5"} gives A number 1, QMX_VERS 7, NODE_NR
// 11 and subscriber 4001, and H number 2, QMX_VERS 5, NODE_NR 12 and subscriber 4002; the network
// rows become "A=1:0" and "H=2:0".
void TestNetGeneration::Network(const QStringList& members, bool removed, const QString& status) {
    QStringList rows;
    int n = 0;
    for (const QString& m : members) {
        ++n;
        const QString name = m.section('=', 0, 0);
        fx_->AddNode(n, name, Global(m.section('=', 1).toInt(), 10 + n));
        // The board takes the member's number, so the subscriber inserted next can refer to it by
        // the same n.
        fx_->ExecIn(n,
                    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ, BRQ_TYPE, Comm_Anz, Status) "
                    "VALUES (?, 1, ?, 5, '4', '', 1, 152, 0)",
                    {n, n});
        fx_->ExecIn(n, "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, ?, 88, 1, 0)",
                    {QString::number(4000 + n), n});
        // This number equals BRQ_REGNR in Global(), and the row belongs to no board of the member:
        // its KRMB is 0.
        fx_->ExecIn(n, "INSERT INTO USER (Rufnummer, KRMB, Status) VALUES ('3098', 0, 1)");
        rows << QString("%1=%2:%3").arg(name).arg(n).arg(status);
        numbers_[name] = n;
    }
    // R takes the number after the last member and gets no board or subscriber. Its status is 2
    // whatever status the others were given.
    if (removed) {
        ++n;
        fx_->AddNode(n, "R", Global(7, 10 + n));
        rows << QString("R=%1:2").arg(n);
        numbers_["R"] = n;
    }
    netDir_ = ResolvePath(fx_->AddNetwork(1, "Ring", rows));
    if (removed) {
        // The inner scope closes this connection before a run opens the same folder. FROM and TO
        // are SQL keywords and need the quotes. The row leads from R to member 1, so a deletion of
        // R can be checked for leftovers.
        FolderDatabase net(netDir_);
        net.Exec("INSERT INTO QUER (\"FROM\", \"TO\") VALUES (?, 1)", {n});
    }
    request_.netDir = netDir_;
    request_.netName = "Ring";
}

NetGenerationOutcome TestNetGeneration::Run(NetGenerationKind kind, bool whole) {
    // The rest of request_ stays as it is, so a test can call this repeatedly and change single
    // fields in between.
    request_.kind = kind;
    request_.wholeNetwork = whole;
    return RunNetGeneration(request_);
}

// Opens the folder anew for each call and so reads what the run has stored. A missing row gives
// -1, which keeps a deleted member apart from one with status 0.
int TestNetGeneration::Status(const QString& name) const {
    FolderDatabase net(netDir_, FolderDatabase::Mode::ReadOnly);
    const QVariant v = net.QueryValue("SELECT NodeStatus FROM NETNODE WHERE NodeName = ?", {name});
    return v.isValid() ? v.toInt() : -1;
}

void TestNetGeneration::ownAndHandedOverMembers() {
    Network({"A=7", "H=5"});
    StandInSettings standIn(0, true);
    const QString t = target_->path() + "/";
    NetGenerationOutcome out = Run(NetGenerationKind::First);
    QVERIFY2(!out.cancelled, qPrintable(out.lines.join('|') + request_.generation.Fb.Texts().join('|')));
    QCOMPARE(out.lines, QStringList({" " + t + "First_A.amo", " " + t + "First_H.amo (QMXv3.0)"}));
    QCOMPARE(QString(out.Summary()), QString("Generierung abgeschlossen"));
    QCOMPARE(Status("A"), 1);
    QCOMPARE(Status("H"), 1);
    // Later runs into the same folder: the handed-over member's line names the file the other build wrote.
    for (const QString expected : {"First_H_00.amo", "First_H_01.amo"}) {
        // First_H.amo is there from the first run, so the next free names are First_H_00.amo and
        // then First_H_01.amo. H is the last member, hence lines.last().
        out = Run(NetGenerationKind::First);
        QCOMPARE(out.lines.last(), " " + t + expected + " (QMXv3.0)");
        QVERIFY(QFile::exists(t + expected));
    }
}

// One member of three fails: the others are generated, it keeps its status, its line says so and none of
// its batch is left.
void TestNetGeneration::failingMember_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("writesBatch");
    QTest::addColumn<QString>("error");
    QTest::newRow("database error") << "B=7" << 0 << true << "refused";
    // A batch is asked for together with the failing exit code, so the file list in the test shows
    // that a written batch does not stay behind.
    QTest::newRow("other build exits 1") << "B=5" << 1 << true << "ended with 1";
    QTest::newRow("other build writes no file") << "B=5" << 0 << false << "no batch written";
}

void TestNetGeneration::failingMember() {
    QFETCH(QString, second);
    QFETCH(int, exitCode);
    QFETCH(bool, writesBatch);
    Network({"A=7", second, "C=7"});
    // The trigger aborts every update of a KRMB row in member 2. Reading the member still works,
    // and the run fails when it wants to change the board's record. The text 'refused' is what the
    // error column expects in the member's line.
    if (second == "B=7")
        fx_->ExecIn(2,
                    "CREATE TRIGGER refuse BEFORE UPDATE ON KRMB BEGIN SELECT RAISE(ABORT, 'refused'); END");
    StandInSettings standIn(exitCode, writesBatch);
    const NetGenerationOutcome out = Run(NetGenerationKind::First);
    QCOMPARE(Status("A"), 1);
    QCOMPARE(Status("B"), 0);
    // C comes after the failed member, so its status shows that a First run goes on past a
    // failure. A Delta run ends there, see failedDeltaMemberEndsTheWalk().
    QCOMPARE(Status("C"), 1);
    QCOMPARE(TargetFiles(), QStringList({"First_A.amo", "First_C.amo"}));
    QCOMPARE(out.lines.size(), 3);
    QFETCH(QString, error);
    QVERIFY2(out.lines[1].startsWith(" B") && out.lines[1].contains("nicht generiert") &&
                 out.lines[1].contains(error),
             qPrintable(out.lines[1]));
    QVERIFY(!out.cancelled);
    QCOMPARE(QString(out.Summary()), QString("Generierung mit Fehlern beendet"));
    // The failed member's records are as before the run.
    QCOMPARE(fx_->ValueIn(2, "SELECT Status FROM KRMB").toInt(), 0);
}

void TestNetGeneration::folderPromptCancelled() {
    Network({"A=7", "H=5"}, true);
    // An empty path is how the prompt reports that the user cancelled.
    request_.ChooseTargetDir = [](const QString&) { return QString(); };
    const NetGenerationOutcome out = Run(NetGenerationKind::First);
    QVERIFY(out.cancelled);
    QVERIFY(out.lines.isEmpty());
    QCOMPARE(TargetFiles(), QStringList());
    QCOMPARE(Status("A"), 0);
    // H would go to the other build, so a Launch.xml in the work folder would show that it had
    // been started before the prompt was answered.
    QVERIFY(!QFile::exists(fx_->WorkDirectory() + "Launch.xml"));
}

void TestNetGeneration::nodeTableOverOtherGenerationOnly() {
    Network({"H=5", "K=5"});
    // With both members of the other generation there is no node table to write, yet the run
    // counts as complete and both get status 1.
    const NetGenerationOutcome out = Run(NetGenerationKind::NodeTable);
    QVERIFY(out.lines.isEmpty());
    QCOMPARE(TargetFiles(), QStringList());
    QCOMPARE(QString(out.Summary()), QString("Generierung abgeschlossen"));
    QCOMPARE(Status("H"), 1);
    QCOMPARE(Status("K"), 1);
    // The other build was not started for it.
    QVERIFY(!QFile::exists(fx_->WorkDirectory() + "Launch.xml"));
}

void TestNetGeneration::failedCheckGeneratesNothing() {
    Network({"A=7", "B=7"}, true);
    // One node number for both members.
    fx_->ExecIn(2, "UPDATE GLOBAL SET NODE_NR = '11'");
    request_.checkNet = true;
    const NetGenerationOutcome out = Run(NetGenerationKind::First);
    QVERIFY(out.checkFailed);
    QVERIFY(!out.checkLines.isEmpty());
    QCOMPARE(TargetFiles(), QStringList());
    QCOMPARE(Status("A"), 0);
    // The removed member stays for the run that gets through.
    QCOMPARE(Status("R"), 2);
}

void TestNetGeneration::wholeDeltaDeletesRemovedMembersAtTheEnd() {
    // Status 1 is what a completed First run leaves behind, so A and B start as already generated
    // while R waits with status 2.
    Network({"A=7", "B=7"}, true, "1");
    // The subscriber delta carries no node table: the removal waits for the board delta.
    NetGenerationOutcome out = Run(NetGenerationKind::SubscriberDelta);
    QVERIFY(!out.cancelled);
    QVERIFY(out.deletedMembers.isEmpty());
    QCOMPARE(Status("R"), 2);
    // Clears out the subscriber delta's batches, so that the file list at the end holds the board
    // delta's alone. The folder itself goes too and has to be made again, because target_ still
    // points to its path.
    QDir(target_->path()).removeRecursively();
    QDir().mkpath(target_->path());
    out = Run(NetGenerationKind::Delta);
    QVERIFY2(!out.cancelled, qPrintable(request_.generation.Fb.Texts().join('|')));
    QCOMPARE(out.deletedMembers, QStringList({"R"}));
    QCOMPARE(Status("R"), -1);
    FolderDatabase net(netDir_, FolderDatabase::Mode::ReadOnly);
    // The row from R to member 1 must go along with the member.
    QCOMPARE(net.QueryValue("SELECT count(*) FROM QUER").toInt(), 0);
    QCOMPARE(TargetFiles(), QStringList({"Delta_A.amo", "Delta_B.amo"}));
}

void TestNetGeneration::cancelDuringWholeDelta() {
    Network({"A=7", "B=7", "C=7"}, true);
    int started = 0;
    request_.OnMember = [&started](const QString&) { ++started; };
    // Becomes true as soon as the first member has been announced. A is under way by then and is
    // finished; B is not begun.
    request_.StopRequested = [&started] { return started >= 1; };
    const NetGenerationOutcome out = Run(NetGenerationKind::Delta);
    QVERIFY(out.cancelled);
    QCOMPARE(QString(out.Summary()), QString("Generierung abgebrochen"));
    // A keeps its new status although the run was cancelled, whereas R must stay, because members
    // are removed after a whole delta.
    QCOMPARE(Status("A"), 1);
    QCOMPARE(Status("B"), 0);
    QCOMPARE(Status("C"), 0);
    QCOMPARE(Status("R"), 2);
    QCOMPARE(TargetFiles(), QStringList({"Delta_A.amo"}));
}

void TestNetGeneration::failedDeltaMemberEndsTheWalk() {
    Network({"A=7", "B=7", "C=7"}, true);
    // The same trigger as in failingMember(), but in a delta it ends the run: C is not tried and R
    // is not deleted.
    fx_->ExecIn(2, "CREATE TRIGGER refuse BEFORE UPDATE ON KRMB BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const NetGenerationOutcome out = Run(NetGenerationKind::Delta);
    QVERIFY(out.cancelled);
    QCOMPARE(Status("A"), 1);
    QCOMPARE(Status("B"), 0);
    QCOMPARE(Status("C"), 0);
    QCOMPARE(Status("R"), 2);
    // One line for A and one for the failed B; C was not reached and has none.
    QCOMPARE(out.lines.size(), 2);
    QVERIFY(out.lines[1].contains("nicht generiert"));
}

void TestNetGeneration::markedMembers() {
    Network({"A=7", "B=7", "X=5"});
    const QString saved = fx_->Env().Root() + "/Stapel/";
    QVERIFY(QDir().mkpath(saved));
    request_.batchFolder = saved;
    StandInSettings standIn(0, true, saved);
    // The empty file occupies the name First_X.amo, so the batch for X has to become
    // First_X_00.amo.
    QFile old(saved + "First_X.amo");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QStringList asked;
    // Records the suggested names to show who is asked: the own member B is, the handed-over X is
    // not.
    request_.generation.ChooseFile = [&](const FileRequest& file) {
        asked << file.fileName;
        return saved + "mine_" + file.fileName;
    };
    // Deliberately not in network order, which is A, B, X: the lines below follow the order of
    // marking.
    request_.marked = {"X", "B"};
    NetGenerationOutcome out = Run(NetGenerationKind::First, false);
    QVERIFY2(!out.cancelled, qPrintable(out.lines.join('|')));
    // The other build wrote the next free name; the own member's batch went where the user said.
    QCOMPARE(out.lines,
             QStringList({" " + saved + "First_X_00.amo (QMXv3.0)", " " + saved + "mine_First_B.amo"}));
    QCOMPARE(asked, QStringList({"First_B.amo"}));
    QVERIFY(QFile::exists(saved + "mine_First_B.amo"));
    // A marked run leaves NodeStatus alone.
    QCOMPARE(Status("B"), 0);
    QCOMPARE(Status("X"), 0);
    // The file choice cancelled: nothing written, nothing listed.
    request_.generation.ChooseFile = [](const FileRequest&) { return QString(); };
    // A is of this build's generation, so its run comes to the file choice, whose empty answer
    // cancels it.
    request_.marked = {"A"};
    out = Run(NetGenerationKind::First, false);
    QVERIFY(out.cancelled);
    QVERIFY(out.lines.isEmpty());
    QVERIFY(!QFile::exists(saved + "First_A.amo"));
}

// A main without a GUI is enough, because the folder and file prompts are functions in the
// request.
QTEST_GUILESS_MAIN(TestNetGeneration)
#include "tst_netgeneration.moc"
