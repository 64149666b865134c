/*
 * Checks how a log kind becomes a file name under the PRTKL folder and how such files are created,
 * opened, protected and measured. The paths hang on Program().WorkDirCache, which init points into
 * a fresh temporary environment for each test. Opening does not create the folder, so tests that
 * use the files call MakePrtklDir first, and one leaves it out to provoke the error box.
 */
#include "core/base/ProtocolFiles.h"
#include "core/base/WorkingDir.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestProtocolFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void names_data();
    void names();
    void kindsOfEachProgram();
    void folderIsCreated();
    void openModes();
    void missingFileInReadMode();
    void openFailureIsReported();
    void privateFilesAreOwnerOnly();
    void size();

private:
    // Held by pointer so that init and cleanup can build and delete it around each test function
    // and data row.
    TestEnvironment* env = nullptr;
};

void TestProtocolFiles::init() {
    env = new TestEnvironment;
    // The slash at the end is needed, since tests append file and folder names directly.
    Program().WorkDirCache = env->Root() + "/work/";
    QDir().mkpath(Program().WorkDirCache);
}

void TestProtocolFiles::cleanup() {
    delete env;
    env = nullptr;
}

void TestProtocolFiles::names_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "readpp.zdv";
    QTest::newRow("4") << 4 << "mylog.txt";
    QTest::newRow("11") << 11 << "PINout.log";
    QTest::newRow("14") << 14 << "ipiueinzel.log";
    QTest::newRow("26") << 26 << "RegisterSubscriber.log";
    QTest::newRow("28") << 28 << "UCSU.log";
    QTest::newRow("34") << 34 << "dispAPS.log";
    // Kinds run from 0 to 34; a number outside gives an empty name instead of an error.
    QTest::newRow("35 outside") << 35 << "";
    QTest::newRow("-1 outside") << -1 << "";
}

void TestProtocolFiles::names() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    // Names can be asked for before the folder exists: nothing has created PRTKL at this point.
    QCOMPARE(GetProtocolDir(), env->Root() + "/work/PRTKL");
    QCOMPARE(ProtocolFileName(kind), name.isEmpty() ? QString() : env->Root() + "/work/PRTKL/" + name);
}

// The older program has the kinds up to 32; 33 and 34 are the newer one's alone.
void TestProtocolFiles::kindsOfEachProgram() {
    const QString prtkl = env->Root() + "/work/PRTKL/";
    QCOMPARE(ProtocolFileName(32, BuildProfile::OlderBuild()), prtkl + "ZANDE.log");
    QCOMPARE(ProtocolFileName(33, BuildProfile::OlderBuild()), QString());
    QCOMPARE(ProtocolFileName(34, BuildProfile::OlderBuild()), QString());
    QCOMPARE(ProtocolFileName(33, BuildProfile::NewerBuild()), prtkl + "dispFUNCT.log");
    QCOMPARE(ProtocolFileName(34, BuildProfile::NewerBuild()), prtkl + "dispAPS.log");
    QCOMPARE(ProtocolFileName(-1, BuildProfile::OlderBuild()), QString());
}

void TestProtocolFiles::folderIsCreated() {
    MakePrtklDir();
    QVERIFY(QDir(env->Root() + "/work/PRTKL").exists());
    MakePrtklDir(); // an existing folder is fine

    // An existing folder in another spelling is used, not doubled.
    TestEnvironment other;
    // From here on names are built under the second environment, whose folder is spelled in lower
    // case.
    Program().WorkDirCache = other.Root() + "/w/";
    QDir().mkpath(other.Root() + "/w/prtkl");
    QCOMPARE(ProtocolFileName(PrtMylog), other.Root() + "/w/prtkl/mylog.txt");
}

void TestProtocolFiles::openModes() {
    ScriptedUserInterface ui;
    MakePrtklDir();
    QFile f;
    // The same QFile serves for all four openings, so it is closed before each further one.
    QVERIFY(OpenProtocolFile(PrtMylog, FileRewrite, f));
    f.write("one\r\n");
    f.close();
    QVERIFY(OpenProtocolFile(PrtMylog, FileAppend, f));
    f.write("two\r\n");
    f.close();
    QVERIFY(OpenProtocolFile(PrtMylog, FileRead, f));
    QCOMPARE(f.readAll(), QByteArray("one\r\ntwo\r\n"));
    f.close();
    QVERIFY(OpenProtocolFile(PrtMylog, FileRewrite, f));
    f.close();
    // Rewriting empties the file on opening, even if nothing is written afterwards.
    QCOMPARE(TestEnvironment::ReadFile(ProtocolFileName(PrtMylog)), QByteArray());
    QVERIFY(ui.Messages().isEmpty());
}

void TestProtocolFiles::missingFileInReadMode() {
    ScriptedUserInterface ui;
    MakePrtklDir();
    QFile f;
    // Reading a file that is not there succeeds: it is created empty, so the caller meets the end
    // at once and no box appears.
    QVERIFY(OpenProtocolFile(PrtStat, FileRead, f));
    QVERIFY(QFile::exists(ProtocolFileName(PrtStat)));
    QVERIFY(f.atEnd());
    QVERIFY(ui.Messages().isEmpty());
}

void TestProtocolFiles::openFailureIsReported() {
    ScriptedUserInterface ui;
    // No PRTKL folder: the file cannot be created.
    QFile f;
    QVERIFY(!OpenProtocolFile(PrtCdac, FileAppend, f));
    // After a failure the file object stays closed, so the return value and isOpen() agree.
    QVERIFY(!f.isOpen());
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QCOMPARE(ui.Messages().first().text,
             "Fehler beim Öffnen der Datei '" + env->Root() + "/work/PRTKL/CDAC.log'");
}

void TestProtocolFiles::privateFilesAreOwnerOnly() {
    ScriptedUserInterface ui;
    // Read and write bits of group and others; the masked result must be empty for a private file.
    constexpr auto kOthers =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // A new file and one left readable by others before: both are the owner's alone once opened.
    const QString fresh = Program().WorkDirCache + "fresh.log";
    const QString old = Program().WorkDirCache + "old.log";
    TestEnvironment::WriteFile(old, "answer");
    QFile(old).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    for (const QString& name : {fresh, old}) {
        // Declared inside the loop, so it closes before the next file is opened.
        QFile f;
        QVERIFY(OpenPrivateTextFile(name, FileRewrite, f));
        // Checked while the file is still open, so the rights are already narrow when the caller
        // starts to write.
        QCOMPARE(f.permissions() & kOthers, QFileDevice::Permissions());
    }
    // The plain call leaves the rights as they are.
    const QString shared = Program().WorkDirCache + "shared.txt";
    TestEnvironment::WriteFile(shared, "x");
    QFile(shared).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile f;
    QVERIFY(OpenTextFile(shared, FileAppend, f));
    QVERIFY(f.permissions() & QFileDevice::ReadOther);
    QVERIFY(ui.Messages().isEmpty());
}

void TestProtocolFiles::size() {
    MakePrtklDir();
    // A missing file gives -1, which sets it apart from a file with a length of 0.
    QCOMPARE(ProtocolFileSize(PrtGac), qint64(-1));
    TestEnvironment::WriteFile(ProtocolFileName(PrtGac), "12345");
    QCOMPARE(ProtocolFileSize(PrtGac), qint64(5));
}

QTEST_GUILESS_MAIN(TestProtocolFiles)
#include "tst_protocolfiles.moc"
