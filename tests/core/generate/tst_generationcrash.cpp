// A generation killed at any instant: the node holds the old batch with the old database or the new batch
// with the new one, and the next run gives the expected batch.
#include "core/db/PendingBatch.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "platform/store/FolderDatabase.h"
#include "support/GenerationRequests.h"
#include "support/ReplaySeed.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace cordavo;
using namespace cordavo::test;

class TestGenerationCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { node_.reset(); }
    void killedAtStep_data();
    void killedAtStep();
    void leftByCrash_data();
    void leftByCrash();
    void killedAtRandom();

private:
    // Starts the child (killing itself at step, if named); with delayUs >= 0 kills it after that many
    // microseconds, sleeping meanwhile so that the child has the processor.
    void RunChild(const QString& step, qint64 delayUs = -1);
    // The node after the kill, as the next opening finds it.
    void CheckNode(const char* where);
    QByteArray Generate();
    // Back to the ungenerated node of init().
    void Restore();

    std::unique_ptr<StubNodeFixture> node_;
    QString snapshot_;
    QByteArray expected_;      // the first batch of the ungenerated node
    QByteArray expectedAgain_; // the next one, once that batch stands
};

void TestGenerationCrash::init() {
    node_ = std::make_unique<StubNodeFixture>();
    node_->AddBoard(1, "30", {1});
    node_->AddSubscriber("3001", 1, 88);
    node_->AddSubscriber("3002", 1, 89);
    snapshot_ = node_->Env().Root() + "/snapshot";
    CopyFolderDatabase(node_->NodeDir(), snapshot_);
    expected_ = Generate();
    expectedAgain_ = Generate();
    QVERIFY(!expected_.isEmpty() && !expectedAgain_.isEmpty());
    Restore();
}

void TestGenerationCrash::Restore() {
    CopyFolderDatabase(snapshot_, node_->NodeDir());
    QDir dir(node_->NodeDir());
    for (const QString& name : dir.entryList({"*.amo", "*.part", "*.pending"}, QDir::Files))
        QVERIFY(dir.remove(name));
}

QByteArray TestGenerationCrash::Generate() {
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    TGenerationDriver driver(node_->Session());
    driver.Sections = NodeGenerationSections();
    driver.ExecuteTempBatch = [](const QString&) { return true; };
    if (!driver.StartFirstGeneration(request)) return {};
    return TestEnvironment::ReadFile(node_->NodeFile("first.amo"));
}

void TestGenerationCrash::RunChild(const QString& step, qint64 delayUs) {
    QProcess child;
    child.start(CORDAVO_TEST_BIN_DIR "/child_generationkill",
                {node_->Env().Home(), node_->Env().ProgramDir(), step});
    QVERIFY(child.waitForStarted());
    if (delayUs >= 0) {
        QThread::usleep(delayUs);
        child.kill();
    }
    QVERIFY(child.waitForFinished(30000));
}

void TestGenerationCrash::CheckNode(const char* where) {
    {
        FolderDatabase db(node_->NodeDir());
        QCOMPARE(db.QueryValue("PRAGMA integrity_check").toString(), QString("ok"));
        RecoverPendingBatches(db); // as the next opening does
    }
    const bool newBatch = QFile::exists(node_->NodeFile("first.amo"));
    // Old batch (none) with the old database, or the new batch with the new database.
    if (newBatch) QVERIFY2(TestEnvironment::ReadFile(node_->NodeFile("first.amo")) == expected_, where);
    const QStringList copies = QDir(node_->NodeDir()).entryList({"first_*.amo"});
    for (const QString& copy : copies)
        QVERIFY2(TestEnvironment::ReadFile(node_->NodeFile(copy)) == expected_, where);
    QVERIFY2(node_->Value("SELECT count(*) FROM USER WHERE Status = 1").toInt() == (newBatch ? 3 : 1), where);
    QVERIFY2(copies.size() == (newBatch ? 1 : 0), where);
    const QStringList left = QDir(node_->NodeDir()).entryList({"*.part", "*.pending"}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    // The node reopens and the next run gives the expected batch.
    QVERIFY2(Generate() == (newBatch ? expectedAgain_ : expected_), where);
}

void TestGenerationCrash::killedAtStep_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("batch written, not closed") << "batch";
    QTest::newRow("between batch and commit") << "commit";
    QTest::newRow("after the commit, before the rename") << "rename";
    QTest::newRow("after the end") << "end";
}

void TestGenerationCrash::killedAtStep() {
    QFETCH(QString, step);
    RunChild(step);
    QCOMPARE(QFile::exists(node_->NodeFile("first.amo.pending")), step == "commit" || step == "rename");
    {
        FolderDatabase db(node_->NodeDir());
        RecoverPendingBatches(db);
    }
    QCOMPARE(QFile::exists(node_->NodeFile("first.amo")), step == "rename" || step == "end");
    CheckNode(qPrintable(step));
}

// What a crash of the machine (not only of the program) can leave: files not yet synced come back empty, torn
// or zeroed, renames not yet synced are lost. Made from what a kill at step leaves.
void TestGenerationCrash::leftByCrash_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("finished");
    for (const char* left :
         {"marker empty", "marker torn in a line", "marker with its first line only", "marker zeroed",
          "marker missing", "marker not yet renamed", "copy not yet named"})
        QTest::newRow(qPrintable(QString("before the commit: ") + left)) << "commit" << left << false;
    QTest::newRow("after the commit: copy not yet named") << "rename"
                                                          << "copy not yet named" << true;
}

void TestGenerationCrash::leftByCrash() {
    QFETCH(QString, step);
    QFETCH(QString, left);
    QFETCH(bool, finished);
    RunChild(step);
    const QString marker = node_->NodeFile("first.amo.pending");
    const QStringList copies = QDir(node_->NodeDir()).entryList({"first_*.amo"});
    QCOMPARE(copies.size(), 1);
    const QByteArray text = TestEnvironment::ReadFile(marker);
    QVERIFY(text.count('\n') > 1);
    // The copy gets its name only once the marker is whole on the disk.
    QVERIFY(QFile::rename(node_->NodeFile(copies[0]), node_->NodeFile("first.amo.copy.part")));
    qsizetype torn = text.size() / 2;
    if (text[torn - 1] == '\n') --torn;
    if (left == "marker empty")
        QVERIFY(TestEnvironment::WriteFile(marker, {}));
    else if (left == "marker torn in a line")
        QVERIFY(TestEnvironment::WriteFile(marker, text.left(torn)));
    else if (left == "marker with its first line only")
        QVERIFY(TestEnvironment::WriteFile(marker, text.left(text.indexOf('\n') + 1)));
    else if (left == "marker zeroed")
        QVERIFY(TestEnvironment::WriteFile(marker, QByteArray(text.size(), '\0')));
    else if (left == "marker missing")
        QVERIFY(QFile::remove(marker));
    else if (left == "marker not yet renamed")
        QVERIFY(QFile::remove(marker) && TestEnvironment::WriteFile(marker + ".part", text.left(torn)));
    {
        FolderDatabase db(node_->NodeDir());
        RecoverPendingBatches(db);
    }
    QCOMPARE(QFile::exists(node_->NodeFile("first.amo")), finished);
    CheckNode(qPrintable(left));
}

void TestGenerationCrash::killedAtRandom() {
    // CORDAVO_CRASH_RUNS sets the number of runs (100 by default, about ten seconds: a run costs about 80 ms
    // of processor time, a generation in the child and one to check). CORDAVO_SEED replays a run's instants.
    const int runs = qEnvironmentVariableIsSet("CORDAVO_CRASH_RUNS")
                         ? qEnvironmentVariableIntValue("CORDAVO_CRASH_RUNS")
                         : 100;
    QElapsedTimer whole;
    whole.start();
    RunChild("end");
    const qint64 lifeUs = whole.nsecsElapsed() / 1000;
    Restore();
    QRandomGenerator random(ReplaySeed());
    for (int i = 0; i < runs; ++i) {
        const qint64 delayUs = qint64(random.bounded(double(lifeUs)));
        RunChild(QString(), delayUs);
        CheckNode(qPrintable(QString("run %1, killed after %2 us").arg(i).arg(delayUs)));
        if (QTest::currentTestFailed()) return;
        Restore();
    }
}

QTEST_GUILESS_MAIN(TestGenerationCrash)
#include "tst_generationcrash.moc"
