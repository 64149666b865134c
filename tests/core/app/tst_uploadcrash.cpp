// An upload killed at any instant: the node holds what it held before or the whole upload, never a mix,
// and its database is sound.
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace cordavo;
using namespace cordavo::test;

class TestUploadCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAtRandom();

private:
    // Runs the child; with delayUs >= 0 kills it after that many microseconds. The child's exit code, -1
    // when killed.
    int RunChild(StubNodeFixture& n, qint64 delayUs);
    // The inner query sorts first, so equal sets of boards give equal strings, such as "1,2,3",
    // and can be compared as text.
    static QString Boards(StubNodeFixture& n) {
        return n.Value("SELECT group_concat(KRMB) FROM (SELECT KRMB FROM KRMB ORDER BY KRMB)").toString();
    }
    static QString Users(StubNodeFixture& n) { return n.Value("SELECT count(*) FROM USER").toString(); }
};

// A result of -2 means the child did not start or did not end within 30 seconds, which keeps it
// apart from a kill and from an exit code of its own.
int TestUploadCrash::RunChild(StubNodeFixture& n, qint64 delayUs) {
    QProcess child;
    child.start(CORDAVO_TEST_BIN_DIR "/child_uploadkill",
                {n.Env().Home(), n.Env().ProgramDir(), n.NodeDir()});
    if (!child.waitForStarted()) return -2;
    // The delay counts from the moment the process has started, so with 0 the kill comes at once.
    if (delayUs >= 0) {
        QThread::usleep(delayUs);
        child.kill();
    }
    if (!child.waitForFinished(30000)) return -2;
    return child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode();
}

void TestUploadCrash::killedAtRandom() {
    StubNodeFixture n;
    n.AddBoard(77, "30", {1});
    n.AddSubscriber("3001", 77, 88);
    const QString snapshot = n.Env().Root() + "/snapshot";
    // Has to be taken before the first run, because that run changes the node. Each round copies
    // it back and so begins from the same state.
    CopyFolderDatabase(n.NodeDir(), snapshot);
    const QString boardsBefore = Boards(n), usersBefore = Users(n);
    QElapsedTimer whole;
    whole.start();
    // The undisturbed run serves twice: it gives the state after a full upload and the time within
    // which the kills are spread.
    QCOMPARE(RunChild(n, -1), 0);
    const qint64 wholeUs = whole.nsecsElapsed() / 1000;
    const QString boardsAfter = Boards(n), usersAfter = Users(n);
    QCOMPARE(boardsAfter, QString("1,2,3,4,5,6,7,8"));
    // If the count were the same on both sides, it could not tell the two states apart in the
    // rounds below.
    QVERIFY(usersAfter != usersBefore);
    int before = 0, after = 0;
    for (int round = 0; round < 12; ++round) {
        CopyFolderDatabase(snapshot, n.NodeDir());
        // The upper bound of bounded is exclusive; with the 1 added the delay runs from 0 up to
        // and including wholeUs.
        const qint64 delay = QRandomGenerator::global()->bounded(wholeUs + 1);
        // The result is not checked, since a child that ends before the kill arrives is as good a
        // case as one that is killed.
        RunChild(n, delay);
        const QString where = QString("killed after %1 us of %2").arg(delay).arg(wholeUs);
        QVERIFY2(n.Value("PRAGMA integrity_check").toString() == "ok", qPrintable(where));
        const QString boards = Boards(n), users = Users(n);
        // Boards and users must match the same side. New boards with the old user count, for
        // example, fit neither branch and fail the test.
        if (boards == boardsBefore && users == usersBefore)
            ++before;
        else if (boards == boardsAfter && users == usersAfter)
            ++after;
        else
            QFAIL(qPrintable(where + ": boards " + boards + ", users " + users));
    }
    // How the rounds divide depends on chance, so the counts are printed and not checked.
    qInfo("%d runs left the node as before, %d fully uploaded", before, after);
}

QTEST_GUILESS_MAIN(TestUploadCrash)
#include "tst_uploadcrash.moc"
