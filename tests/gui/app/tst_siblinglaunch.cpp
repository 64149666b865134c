// A launch file of the run's own for the other build (child_siblingstandin plays it): written under a
// fresh name in the working directory, owner-only, named as a plain argument, gone afterwards; its values
// reach the other build as they were, whatever characters they hold.
#include "core/app/LaunchFile.h"
#include "core/app/SiblingLaunch.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The macro is joined to the suffix as adjacent literals, so the build must define it as a quoted
// string.
const QString kStandIn = QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_siblingstandin");

// The environment is the only channel to the child process, which inherits it, so an instance must
// exist before the launch. It also has to outlive the run's checks only as far as the variables
// are needed; the paths stay readable through its members.
struct StandIn {
    explicit StandIn(const QString& root) : record(root + "/arguments.txt"), copy(root + "/launch-seen.xml") {
        qputenv("CORDAVO_SIBLING_RECORD", record.toUtf8());
        qputenv("CORDAVO_SIBLING_LAUNCH_COPY", copy.toUtf8());
        qputenv("CORDAVO_SIBLING_NO_BATCH", "1");
    }
    ~StandIn() {
        // Also clears the exit variable, which the constructor does not set but one test does. A
        // failed check returns early from a test, and this still runs, so no setting leaks into
        // the next one.
        for (const char* v : {"CORDAVO_SIBLING_RECORD", "CORDAVO_SIBLING_LAUNCH_COPY",
                              "CORDAVO_SIBLING_NO_BATCH", "CORDAVO_SIBLING_EXIT"})
            qunsetenv(v);
    }
    // Empty parts are kept, so a stray blank line in the record would break an exact comparison.
    QStringList Arguments() const { return QString::fromUtf8(TestEnvironment::ReadFile(record)).split('\n'); }
    QString record, copy;
};

} // namespace

class TestSiblingLaunch : public QObject {
    Q_OBJECT
private slots:
    void valuesArriveAsWritten();
    void eachRunHasItsOwnFile();
    void exitCodeAndStartFailure();
    void programFaults();
};

void TestSiblingLaunch::valuesArriveAsWritten() {
    TestEnvironment env;
    const QString work = env.Root() + "/work/";
    QDir().mkpath(work);
    StandIn standIn(env.Root());
    // Quotes, ampersand and angle brackets strain the XML. The command substitution would create a
    // file named pwned if a shell ever expanded the text.
    const QString name = QStringLiteral("Hof \"A\" & <B>; $(touch pwned) 'x'");
    TLaunchXMLFile file;
    file.SetDatabaseName(name);
    file.SetCommandName("GENERATE");
    file.AddArgument("FileName", "/tmp/a b/<c>&.amo");
    int waits = 0;
    const SiblingLaunchOutcome out = RunSiblingWithLaunchFile(kStandIn, work, file, [&waits] { ++waits; });
    QVERIFY2(out.started, qPrintable(out.error));
    QCOMPARE(out.exitCode, 0);
    // The whole list is compared, so the database name or target turning up on the command line
    // would fail here.
    QCOMPARE(standIn.Arguments(), (QStringList{"/SilentMode", out.launchFile}));
    QVERIFY(!out.launchFile.contains('/'));
    QVERIFY(!QFile::exists(work + out.launchFile));
    QVERIFY(!QFile::exists(work + "pwned"));
    // The mask keeps the group and other bits: 0x6600 gives 0, while 0x6644 leaves 0x0044 and
    // fails. The copy is examined because the launch file itself is already gone.
    QCOMPARE(QFile::permissions(standIn.copy) & 0x0077, QFileDevice::Permissions());
    TLaunchXMLFile seen;
    QVERIFY(seen.LoadFromFile(standIn.copy));
    QString read, target;
    seen.GetDatabaseName(read);
    seen.GetArgument("FileName", target);
    QCOMPARE(read, name);
    QCOMPARE(target, "/tmp/a b/<c>&.amo");
    // XML requires escaping of the opening bracket in text but not of the closing one, so both
    // spellings pass.
    QVERIFY(TestEnvironment::ReadFile(standIn.copy).contains("&lt;B>") ||
            TestEnvironment::ReadFile(standIn.copy).contains("&lt;B&gt;"));
}

// A launch file another copy left (or is about to read) is neither read nor overwritten.
void TestSiblingLaunch::eachRunHasItsOwnFile() {
    TestEnvironment env;
    const QString work = env.Root() + "/work/";
    QDir().mkpath(work);
    TestEnvironment::WriteFile(work + "Launch.xml", "theirs");
    StandIn standIn(env.Root());
    TLaunchXMLFile file;
    file.SetDatabaseName("Hof");
    const SiblingLaunchOutcome first = RunSiblingWithLaunchFile(kStandIn, work, file);
    const SiblingLaunchOutcome second = RunSiblingWithLaunchFile(kStandIn, work, file);
    QVERIFY(first.started && second.started);
    QVERIFY(first.launchFile != "Launch.xml");
    QCOMPARE(TestEnvironment::ReadFile(work + "Launch.xml"), QByteArray("theirs"));
    // Only the foreign file remains, which shows that both runs removed their own.
    QCOMPARE(QDir(work).entryList(QDir::Files), QStringList{"Launch.xml"});
}

void TestSiblingLaunch::exitCodeAndStartFailure() {
    TestEnvironment env;
    const QString work = env.Root() + "/work/";
    QDir().mkpath(work);
    StandIn standIn(env.Root());
    // Set after the StandIn exists, whose destructor removes it again.
    qputenv("CORDAVO_SIBLING_EXIT", "4");
    TLaunchXMLFile file;
    const SiblingLaunchOutcome ended = RunSiblingWithLaunchFile(kStandIn, work, file);
    QVERIFY(ended.started);
    QCOMPARE(ended.exitCode, 4);
    // Executable by its bits, but no program: it does not start, and no launch file is left.
    const QString broken = env.Root() + "/broken";
    TestEnvironment::WriteFile(broken, "no program\n");
    // With the execute bit set, the failure comes from the start itself, not from a missing
    // permission.
    QFile::setPermissions(broken, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const SiblingLaunchOutcome failed = RunSiblingWithLaunchFile(broken, work, file);
    QVERIFY(!failed.started);
    QVERIFY2(failed.error.contains(broken), qPrintable(failed.error));
    // Covers both earlier runs, the one that ended with 4 and the one that never started.
    QCOMPARE(QDir(work).entryList(QDir::Files), QStringList());
    // A working directory that cannot take the file: nothing is started.
    const SiblingLaunchOutcome unwritten = RunSiblingWithLaunchFile(kStandIn, env.Root() + "/missing/", file);
    QVERIFY(!unwritten.started);
    QVERIFY(!unwritten.error.isEmpty());
}

// An empty result means the program is usable. The last folder decides between the two not-found
// texts: for "/none" the folder exists, for "/no/none" it does not.
void TestSiblingLaunch::programFaults() {
    TestEnvironment env;
    QVERIFY(SiblingProgramFault(kStandIn).isEmpty());
    QVERIFY(SiblingProgramFault(env.Root() + "/none").startsWith("The specified file was not found."));
    QVERIFY(SiblingProgramFault(env.Root() + "/no/none").startsWith("The specified path was not found."));
    TestEnvironment::WriteFile(env.Root() + "/plain", "x");
    QVERIFY(SiblingProgramFault(env.Root() + "/plain").startsWith("The operating system denied access"));
}

QTEST_MAIN(TestSiblingLaunch)
#include "tst_siblinglaunch.moc"
