/*
 * Checks how running copies of the program reach each other through Unix sockets in a shared
 * folder: the form of a message, the folder's access rights, delivery, and the handling of bad
 * input and leftover sockets. Tests that use the folder create a TestEnvironment first, because
 * the folder lies below its runtime directory. The copies live in one process; listen() ties a
 * copy to a Received, and QTRY_COMPARE keeps events running until the expected entries have
 * arrived there.
 */
#include "platform/ipc/RunningCopies.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace cordavo;
using namespace cordavo::test;

namespace {
struct Received {
    QStringList messages;
    QStringList dropped;
};

// Both callbacks hold a reference to into, so it must be alive whenever they run. A message is
// stored as sender, blank and number, for example "4711 1".
void listen(RunningCopies& copy, Received& into) {
    QVERIFY(copy.Listen([&into](const QString& sender,
                                int command) { into.messages << sender + " " + QString::number(command); },
                        [&into](const QString& text) { into.dropped << text; }));
}

int folderMode(const QString& folder) {
    struct stat st {};
    // The value -1 can never equal a permission mask, so a folder that cannot be examined fails
    // the comparison in the caller.
    if (stat(QFile::encodeName(folder).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}
} // namespace

class TestRunningCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseMessage_data();
    void parseMessage();
    void folderIsOwnerOnly();
    void symlinkedFolderIsRefused();
    void broadcastReachesEveryOtherCopy();
    void malformedMessagesAreDroppedAndLogged_data();
    void malformedMessagesAreDroppedAndLogged();
    void socketOfAGoneCopyIsRemoved();
};

// In rows marked invalid the sender and command columns are mere fillers; parseMessage returns
// before comparing them.
void TestRunningCopies::parseMessage_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("command");
    QTest::newRow("show") << QByteArray("CORDAVO-COPY 4711 1\n") << true << "4711" << 1;
    QTest::newRow("hide of a second window")
        << QByteArray("CORDAVO-COPY 4711.2 2\n") << true << "4711.2" << 2;
    QTest::newRow("close") << QByteArray("CORDAVO-COPY x 3\n") << true << "x" << 3;
    // Commands run from 1 to 3; this row and the next test the values just outside that range.
    QTest::newRow("unknown command") << QByteArray("CORDAVO-COPY 4711 4\n") << false << "" << 0;
    QTest::newRow("command zero") << QByteArray("CORDAVO-COPY 4711 0\n") << false << "" << 0;
    // The line end marks a message as complete, so one that was cut short is not taken for a whole
    // one.
    QTest::newRow("no line end") << QByteArray("CORDAVO-COPY 4711 1") << false << "" << 0;
    QTest::newRow("two lines") << QByteArray("CORDAVO-COPY 4711 1\nCORDAVO-COPY 4711 3\n") << false << ""
                               << 0;
    QTest::newRow("empty line after") << QByteArray("CORDAVO-COPY 4711 1\n\n") << false << "" << 0;
    QTest::newRow("other form") << QByteArray("SHOW 1\n") << false << "" << 0;
    QTest::newRow("blank in sender") << QByteArray("CORDAVO-COPY a b 1\n") << false << "" << 0;
    // Well-formed except for its length of 13 + 200 + 3 = 216 bytes, so length alone must get it
    // refused.
    QTest::newRow("too long") << QByteArray("CORDAVO-COPY " + QByteArray(200, 'a') + " 1\n") << false << ""
                              << 0;
}

void TestRunningCopies::parseMessage() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QString sender;
    int command = 0;
    QCOMPARE(RunningCopies::ParseMessage(bytes, sender, command), valid);
    if (!valid) return;
    QTEST(sender, "sender");
    QTEST(command, "command");
    // Round trip: building a message from the parsed parts must give back exactly the same bytes.
    QCOMPARE(RunningCopies::Message(sender, command), bytes);
}

void TestRunningCopies::folderIsOwnerOnly() {
    TestEnvironment env;
    const QString folder = RunningCopies::Folder();
    QVERIFY(folder.startsWith(env.RuntimeDir()));
    // Folder() creates the directory as well as naming it, so its mode can be read straight after
    // the call.
    QCOMPARE(folderMode(folder), 0700);
    // A folder of ours that others could open is closed to them before use.
    QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QCOMPARE(RunningCopies::Folder(), folder);
    QCOMPARE(folderMode(folder), 0700);
}

void TestRunningCopies::symlinkedFolderIsRefused() {
    TestEnvironment env;
    const QString elsewhere = env.Root() + "/elsewhere";
    QDir().mkpath(elsewhere);
    // Puts the path together from the runtime directory and the folder's last name. The Folder()
    // call also creates the real directory, which has to be removed before a link can take its
    // place.
    const QString folder =
        QFileInfo(env.RuntimeDir() + "/x").path() + "/" + QFileInfo(RunningCopies::Folder()).fileName();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere, folder));
    // Must stand before the call that warns. It covers a single message and fails the test if none
    // comes, hence the repeat before Listen.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a private folder"));
    QCOMPARE(RunningCopies::Folder(), QString());
    RunningCopies copy;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a private folder"));
    QVERIFY(!copy.Listen([](const QString&, int) {}));
}

void TestRunningCopies::broadcastReachesEveryOtherCopy() {
    TestEnvironment env;
    RunningCopies a, b, c;
    Received ra, rb, rc;
    listen(a, ra);
    listen(b, rb);
    listen(c, rc);
    // Both copies share one process, so the process number alone could not tell them apart.
    QVERIFY(a.Id() != b.Id());
    // The result counts the copies reached: three are listening and the sender is left out, which
    // gives 2.
    QCOMPARE(b.Broadcast(CopyHide), 2);
    QTRY_COMPARE(ra.messages, QStringList{b.Id() + " 2"});
    QTRY_COMPARE(rc.messages, QStringList{b.Id() + " 2"});
    // Checked last, after events have run for the other two, so that a message b sent to itself
    // would have had time to show up.
    QVERIFY(rb.messages.isEmpty());
}

void TestRunningCopies::malformedMessagesAreDroppedAndLogged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown command") << QByteArray("CORDAVO-COPY 1 9\n");
    QTest::newRow("other form") << QByteArray("WM_CLOSE\n");
    QTest::newRow("cut off") << QByteArray("CORDAVO-COPY 1 ");
    // Has no line end and is far too long, yet must be reported as one dropped message, not as
    // several.
    QTest::newRow("flood") << QByteArray(4000, 'x');
}

void TestRunningCopies::malformedMessagesAreDroppedAndLogged() {
    QFETCH(QByteArray, bytes);
    TestEnvironment env;
    RunningCopies a;
    Received ra;
    listen(a, ra);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("message dropped"));
    // A copy's socket file is named after its Id. Send returns true even for bad content, as it
    // reports delivery and not whether the receiver accepts it.
    QVERIFY(RunningCopies::Send(RunningCopies::Folder() + "/" + a.Id(), bytes));
    QTRY_COMPARE(ra.dropped.size(), 1);
    QVERIFY(ra.messages.isEmpty());
    // The copy still hears well-formed messages.
    QVERIFY(RunningCopies::Send(RunningCopies::Folder() + "/" + a.Id(), RunningCopies::Message("other", 1)));
    QTRY_COMPARE(ra.messages, QStringList{"other 1"});
}

void TestRunningCopies::socketOfAGoneCopyIsRemoved() {
    TestEnvironment env;
    RunningCopies a;
    Received ra;
    listen(a, ra);
    // The socket file a copy that died leaves behind: nobody listens on it.
    const QString gone = RunningCopies::Folder() + "/999999999";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(gone).constData(), sizeof address.sun_path);
    // Binding creates the socket file, and closing the descriptor does not delete it. As listen
    // was never called on it, connections to it are refused.
    QVERIFY(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    close(fd);
    QVERIFY(QFileInfo::exists(gone));
    RunningCopies b;
    Received rb;
    listen(b, rb);
    // Only a is counted: b is the sender and the leftover socket has no listener.
    QCOMPARE(b.Broadcast(CopyHide), 1);
    // The file may have gone during b's Listen or its Broadcast; the test accepts either.
    QVERIFY(!QFileInfo::exists(gone));
}

QTEST_GUILESS_MAIN(TestRunningCopies)
#include "tst_runningcopies.moc"
