// What the older generation's program does differently at its start and with its settings, beside the newer
// one: the printer dialog stores nothing, and the real executables (child processes, QProcess) on a fresh
// home take their own structure version; netdirfix answers in one line.
#include "core/app/LaunchFile.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/ProgramRun.h"
#include "support/ScriptedUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

const BuildProfile& profileOf(const QString& program) {
    return program == "cordavo3" ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
}

Ended Run(const QString& program, const QString& home, const QStringList& arguments) {
    return RunBuiltProgram(program, home, arguments);
}

const Schema& schema() {
    return SourceSchema(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
}

// Node n of fx as an older structure version had it, of the older generation.
void addOlderNode(NodeStoreFixture& fx, int n, const QString& name, int version) {
    BuildOlderFolder(schema(), {"node", "network"}, NodeStructure(version), fx.NodeDir(n));
    FolderDatabase(fx.NodeDir(n)).Exec("UPDATE GLOBAL SET QMX_VERS = 5");
    TestEnvironment::WriteFile(fx.NodeDir(n) + "/user.dat", (name + "\n \nNotiz\n").toUtf8());
    fx.AddCatalogueRow(n, name);
}

} // namespace

class TestOlderProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printerDialogStoresOnlyInTheNewerProgram_data();
    void printerDialogStoresOnlyInTheNewerProgram();
    void firstStartOnAFreshHome_data();
    void firstStartOnAFreshHome();
    void realProgramsConvertBelowTheirVersion_data();
    void realProgramsConvertBelowTheirVersion();
    void netdirfixAnswersInOneLine_data();
    void netdirfixAnswersInOneLine();
};

void TestOlderProgram::printerDialogStoresOnlyInTheNewerProgram_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("stored");
    QTest::newRow("cordavo7") << "cordavo7" << true;
    QTest::newRow("cordavo3") << "cordavo3" << false;
}

void TestOlderProgram::printerDialogStoresOnlyInTheNewerProgram() {
    QFETCH(QString, program);
    QFETCH(bool, stored);
    TestEnvironment env(profileOf(program));
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS", "/NOINFO"});
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString ini = Program().WorkDir + "ZDV.INI";
    const QByteArray before = TestEnvironment::ReadFile(ini);
    // The dialog is closed as soon as it is up.
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top);
                d && d->isVisible() && d->inherits("QPageSetupDialog")) {
                shown = true;
                d->reject();
            }
    });
    closer.start(20);
    w.findChild<QAction*>("Dru1")->trigger();
    closer.stop();
    QVERIFY(shown);
    const QByteArray after = TestEnvironment::ReadFile(ini);
    if (stored)
        QVERIFY2(after.contains("PrinterOrientation="), after.constData());
    else
        QCOMPARE(after, before);
    w.close();
}

void TestOlderProgram::firstStartOnAFreshHome_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("cordavo7") << "cordavo7";
    QTest::newRow("cordavo3") << "cordavo3";
}

// Nothing set up: the program stores the default working directory, makes it and ends its unattended run
// with the status of a missing launch file.
void TestOlderProgram::firstStartOnAFreshHome() {
    QFETCH(QString, program);
    TestEnvironment env;
    const QString home = env.Root() + "/freshhome";
    QVERIFY(QDir().mkpath(home));
    const Ended ended = Run(program, home, {"/SilentMode", "Launch.xml"});
    QVERIFY2(ended.byItself, "the program did not end by itself");
    QCOMPARE(ended.status, 2);
    QVERIFY(QDir(home + "/Cordavo").exists());
    const QByteArray settings = TestEnvironment::ReadFile(home + "/.config/Velmora/Cordavo.conf");
    QVERIFY2(settings.contains("UserPath_AppData=%USERPROFILE%/Cordavo/"), settings.constData());
}

void TestOlderProgram::realProgramsConvertBelowTheirVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("after54");
    QTest::addColumn<int>("after53");
    QTest::newRow("cordavo7") << "cordavo7" << 56 << 56;
    QTest::newRow("cordavo3") << "cordavo3" << 54 << 54;
}

// A launch file opens a node of structure 54 beside one of 53: each program converts what lies below its own
// version and leaves the rest whole.
void TestOlderProgram::realProgramsConvertBelowTheirVersion() {
    QFETCH(QString, program);
    NodeStoreFixture fx;
    addOlderNode(fx, 1, "Alt54", 54);
    addOlderNode(fx, 2, "Alt53", 53);
    Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
    TLaunchXMLFile launch;
    launch.SetDatabaseName("Alt54");
    launch.SetCommandName("OPEN_DIALOG");
    launch.AddArgument("Name", "NONE");
    QVERIFY(launch.SaveToFile(fx.WorkDirectory() + "Launch.xml"));
    const Ended ended = Run(program, fx.Env().Home(), {"/SilentMode", "Launch.xml", "/NOINFO"});
    QVERIFY2(ended.byItself, "the program did not end by itself");
    // The node opened; the dialog named is none of the program's.
    QCOMPARE(ended.status, 1);
    QTEST(fx.ValueIn(1, "SELECT dbVers FROM GLOBAL").toInt(), "after54");
    QTEST(fx.ValueIn(2, "SELECT dbVers FROM GLOBAL").toInt(), "after53");
}

void TestOlderProgram::netdirfixAnswersInOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("onStandardError");
    QTest::newRow("no arguments") << QStringList{} << 0 << false;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << false;
    QTest::newRow("unknown /X") << QStringList{"/X"} << 2 << true;
}

// netdirfix sets nothing (this store needs no shared lock folder) and says so; a wrong argument is one line
// on standard error.
void TestOlderProgram::netdirfixAnswersInOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, onStandardError);
    TestEnvironment env;
    const Ended ended = Run("netdirfix", env.Home(), arguments);
    QVERIFY(ended.byItself);
    QTEST(ended.status, "status");
    if (onStandardError) {
        QCOMPARE(ended.errorOutput.count('\n'), 1);
        QVERIFY(ended.errorOutput.contains("/X"));
        QVERIFY(ended.output.isEmpty());
    } else {
        QVERIFY(ended.errorOutput.isEmpty());
        QVERIFY(!ended.output.isEmpty());
        if (arguments.isEmpty()) QCOMPARE(ended.output.count('\n'), 1);
    }
}

QTEST_MAIN(TestOlderProgram)
#include "tst_olderprogram.moc"
