#include "gui/app/FormMain.h"
#include "core/app/Switches.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestProgramStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleByBuild_data();
    void titleByBuild();
    void programsStartAndStayUp_data();
    void programsStartAndStayUp();
};

void TestProgramStart::titleByBuild_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("title");
    QTest::newRow("cordavo7") << false << "Cordavo-QMXV7.0";
    QTest::newRow("cordavo3") << true << "Cordavo-QMXV3.0";
}

void TestProgramStart::titleByBuild() {
    QFETCH(bool, older);
    QFETCH(QString, title);
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS"}, older);
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(w.close());
}

void TestProgramStart::programsStartAndStayUp_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("cordavo7") << "cordavo7";
    QTest::newRow("cordavo3") << "cordavo3";
}

// The real executables start under the offscreen platform, keep running with their window, and end on request.
void TestProgramStart::programsStartAndStayUp() {
    QFETCH(QString, program);
    TestEnvironment env;
    QDir().mkpath(env.Root() + "/work");
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("HOME", env.Home());
    pe.insert("XDG_CONFIG_HOME", env.Home() + "/.config");
    p.setProcessEnvironment(pe);
    p.start(QString(CORDAVO_PROGRAM_DIR) + "/" + program, {"/NOINFO"});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY2(!p.waitForFinished(1500), "the program ended on its own");
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
