// The current-database lock between running copies: real child processes hold and probe the locks.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/TableLock.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowFeedback.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cordavo;
using cordavo::test::ScriptedUserInterface;

namespace {

// Another running copy of the program, driven line by line.
class OtherCopy {
public:
    // Waits up to ten seconds for the child to start; a failure is kept for Started() so that a
    // test can stop there instead of reading "no answer" later.
    OtherCopy() {
        process_.setProgram(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_globallock"));
        process_.start();
        started_ = process_.waitForStarted(10000);
    }
    // A child left running would keep its locks on folders that later tests use, so it is killed
    // and waited for even when a test stops early.
    ~OtherCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool Started() const { return started_; }
    // Sends one command line and returns one answer line. waitForReadyRead may return with part of
    // a line, hence the loop until a whole one is there. A child that is silent for ten seconds or
    // has ended gives "no answer", which fails the caller's comparison instead of hanging. The
    // tests expect "open 1 0" for a lock obtained and "open 0 1" for a node held elsewhere.
    QString Ask(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Ends the process the hard way: nothing is released by the program itself.
    void Kill() {
        // Waiting matters here: the system drops the locks when the process has ended, and the
        // caller tries to take them right afterwards.
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    bool started_ = false;
};

} // namespace

// Checks that a node opened by one copy is read-only for the next until the lock ends. This
// process is one copy, with its lock held through session_, and OtherCopy is the second. Both work
// on the same two node folders, which are created once for all tests, so a lock left over from one
// test would change the answers in the next.
class TestGlobalLock : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString node1_, node2_;
    // Empty until the first Open; destroying the session ends its lock.
    std::unique_ptr<NodeSession> session_;

    // As an opening does: the same node locks again, another node closes the one before it.
    bool Open(const QString& folder) {
        if (!session_ || session_->Path() != folder) {
            // The old session has to go first: assigning the new one directly would construct it
            // while the old one still held its lock.
            session_.reset();
            session_ = std::make_unique<NodeSession>(Program(), 0, QString(), folder);
        }
        // On failure the session stays in place, so ReadOnly() and Lock() can be asked about the
        // refused opening.
        return session_->OpenLock(test::Shown());
    }
    // Also false without a session, so on its own it does not prove that a lock is held.
    bool ReadOnly() const { return session_ && session_->ReadOnly(); }
    TGlobalLockTable* Lock() const { return session_ ? session_->LockTable() : nullptr; }

private slots:
    void initTestCase();
    void cleanup();
    void secondCopyWorksReadOnly();
    void lockEndsWhenTheHolderOpensAnotherNode();
    void lockEndsWithTheProcess();
    void switch20WorksWithoutLock();
    void folderWithoutGlobalFails();
    void releaseTwiceIsTrue();
    void reopeningInOneCopyNeverConflicts();
    void oneProcessHoldsALockSeveralTimes();
};

void TestGlobalLock::initTestCase() {
    node1_ = dir_.filePath("Data/User1.DB");
    node2_ = dir_.filePath("Data/User2.DB");
    CopyFolderDatabase(CORDAVO_PROGRAM_DIR "/Data/Empty", node1_);
    CopyFolderDatabase(CORDAVO_PROGRAM_DIR "/Data/Empty", node2_);
}

// The switch word belongs to the whole program; left set, it would let later tests open nodes
// without a lock.
void TestGlobalLock::cleanup() {
    session_.reset();
    Program().SetSwitchWord(0);
}

void TestGlobalLock::secondCopyWorksReadOnly() {
    OtherCopy a;
    QVERIFY(a.Started());
    QCOMPARE(a.Ask("open " + node1_), QString("open 1 0"));
    QVERIFY(!Open(node1_));
    QVERIFY(ReadOnly());
    // A refused lock still leaves an open table: the copy can read the node but not write to it.
    QVERIFY(Lock() && Lock()->Active() && Lock()->ReadOnly());
    QCOMPARE(Lock()->DatabaseName(), node1_);
    // Read-only means read-only for this copy's tables, not only a flag.
    QVERIFY(Lock()->Database().IsReadOnly());
    QCOMPARE(Lock()->Database().QueryValue("SELECT dbVers FROM GLOBAL").toInt(), 56);
}

void TestGlobalLock::lockEndsWhenTheHolderOpensAnotherNode() {
    OtherCopy a;
    QCOMPARE(a.Ask("open " + node1_), QString("open 1 0"));
    QVERIFY(!Open(node1_));
    // The other copy gives up node1 by opening node2, without an explicit release.
    QCOMPARE(a.Ask("open " + node2_), QString("open 1 0"));
    QVERIFY(ReadOnly()); // stays read-only until it opens the node again
    QVERIFY(Open(node1_));
    QVERIFY(!ReadOnly());
    // The roles are now reversed: this process holds node1, so the other copy is refused.
    QCOMPARE(a.Ask("open " + node1_), QString("open 0 1"));
    QCOMPARE(a.Ask("release"), QString("release 1"));
    // A probe answers 0 for a node that is held and 1 for a free one. The other copy's release did
    // not touch this process's lock on node1.
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 0"));
    QCOMPARE(a.Ask("probe " + node2_), QString("probe 1"));
}

void TestGlobalLock::lockEndsWithTheProcess() {
    OtherCopy a;
    QCOMPARE(a.Ask("open " + node2_), QString("open 1 0"));
    QVERIFY(!Open(node2_));
    QVERIFY(ReadOnly());
    a.Kill(); // ends without releasing
    QVERIFY(Open(node2_));
    QVERIFY(!ReadOnly());
    QVERIFY(Lock()->Locked());
}

void TestGlobalLock::switch20WorksWithoutLock() {
    OtherCopy a;
    QCOMPARE(a.Ask("open " + node1_), QString("open 1 0"));
    // With this switch Open succeeds although the other copy holds the node. It takes no lock, so
    // Locked() and ReadOnly() are both false.
    Program().AddSwitch(Switch::SingleUpgradeRun);
    QVERIFY(Open(node1_));
    QVERIFY(!ReadOnly());
    QVERIFY(!Lock()->Locked());
    QVERIFY(!Lock()->ReadOnly());
}

void TestGlobalLock::folderWithoutGlobalFails() {
    ScriptedUserInterface ui;
    const QString empty = dir_.filePath("Data/User9.DB");
    FolderDatabase db(empty, FolderDatabase::Mode::Create);
    // Some table has to exist, so that the folder is a readable database that merely lacks GLOBAL;
    // the second folder does not exist at all.
    db.CreateTable({"KRMB", {{"KRMB", FieldType::Short}}, {"KRMB"}, {}});
    const QString missing = dir_.filePath("Data/User10.DB");
    for (const QString& folder : {empty, missing}) {
        // Each round must produce exactly one message, so the previous round's is dropped first.
        ui.Clear();
        QVERIFY(!Open(folder));
        QVERIFY(ReadOnly());
        QVERIFY(Lock() && !Lock()->Active());
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].kind, MessageKind::Error);
        QCOMPARE(ui.Messages()[0].text,
                 "Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden: " + folder);
    }
    // Releasing after a failed opening succeeds too and clears the read-only state.
    QVERIFY(session_->ReleaseLock());
    QVERIFY(!ReadOnly());
}

void TestGlobalLock::releaseTwiceIsTrue() {
    QVERIFY(Open(node1_));
    QVERIFY(session_->ReleaseLock());
    // The session lives on after a release but has no lock table any more, so callers must check
    // Lock() for null.
    QVERIFY(Lock() == nullptr);
    QVERIFY(session_->ReleaseLock());
    OtherCopy a;
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 1"));
}

void TestGlobalLock::reopeningInOneCopyNeverConflicts() {
    // The editors lock the current node again when they are shown.
    QVERIFY(Open(node1_));
    QVERIFY(Open(node1_));
    QVERIFY(!ReadOnly());
    OtherCopy a;
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 0"));
    // Switching nodes ends the first lock.
    QVERIFY(Open(node2_));
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 1"));
    QCOMPARE(a.Ask("probe " + node2_), QString("probe 0"));
}

void TestGlobalLock::oneProcessHoldsALockSeveralTimes() {
    OtherCopy a;
    TableLock first, second;
    QVERIFY(first.TryAcquire(node1_, "GLOBAL"));
    // The same lock through another spelling of the folder.
    QVERIFY(second.TryAcquire(QString(node1_).replace("User1.DB", "USER1.db"), "Global.DB"));
    QCOMPARE(TableLock::HoldersInProcess(node1_, "GLOBAL"), 2);
    // Holders are counted within the process: with two of them the first release leaves the lock
    // in force, and the second ends it.
    first.Release();
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 0")); // still held by the other part
    second.Release();
    QCOMPARE(a.Ask("probe " + node1_), QString("probe 1"));
    QCOMPARE(TableLock::HoldersInProcess(node1_, "GLOBAL"), 0);
}

QTEST_GUILESS_MAIN(TestGlobalLock)
#include "tst_globallock.moc"
