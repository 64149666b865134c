/*
 * Opens the about box, the introduction, the error list and the print status one by one and checks
 * their texts, visible parts, place and size. The about box and the introduction depend on program
 * state, so their tests build a TestEnvironment, queue an OK answer and call ParseSwitches before
 * the window is made. The other two windows need no such state and are simply given a wrong size
 * or place first, which showing them has to correct.
 */
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormErrorList.h"
#include "gui/app/FormInfo.h"
#include "gui/base/FormPrintStatus.h"
#include "gui/app/FormStart.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestInfoWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aboutBox_data();
    void aboutBox();
    void introductionNamesTheWorkingDirectory_data();
    void introductionNamesTheWorkingDirectory();
    void errorListAlwaysOpens600Wide();
    void printStatusOpens200BelowTheTop();
};

// The blanks are part of the expected text: with /V30 the newer build puts two before "Enhanced
// Network", the older build one. Without /V30 the newer build leaves the third label empty.
void TestInfoWindows::aboutBox_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("variants");
    QTest::newRow("cordavo7") << false << QStringList{"/NOWTS"}
                              << QStringList{"Norvane", "QMX V3.0 / QMX V7.0", ""};
    QTest::newRow("cordavo7 /V30: two blanks")
        << false << QStringList{"/NOWTS", "/V30"}
        << QStringList{"Pexon / Talvex", "QMX V3.0  Enhanced Network", "QMX V7.0  Enhanced Network"};
    QTest::newRow("cordavo3: one blank")
        << true << QStringList{"/NOWTS"}
        << QStringList{"Pexon / Talvex", "QMX V3.0 Enhanced Network", "QMX V7.0 Enhanced Network"};
}

// Only cordavo7 is put into the program folder, so the module list has to report cordavo3 as FEHLT
// and still go on to the next module.
void TestInfoWindows::aboutBox() {
    QFETCH(bool, older);
    QFETCH(QStringList, switches);
    QFETCH(QStringList, variants);
    TestEnvironment env(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches(switches);
    // The length is given because the text holds a zero byte, where a plain C string would end.
    // The 33 bytes are the 32 written here and the literal's own closing zero.
    TestEnvironment::WriteFile(env.ProgramDir() + "cordavo7",
                               QByteArray("..CordavoFileVersion=1.0.39.0\0..", 33));
    TFormInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    QCOMPARE(info.windowTitle(), QString("Cordavo V7.0.50"));
    QCOMPARE(info.findChild<QLabel*>("LblVersion")->text(), QString("Version 7.0.50"));
    QCOMPARE(info.findChild<QLabel*>("LblVariante1")->text(), variants[0]);
    QCOMPARE(info.findChild<QLabel*>("LblVariante2")->text(), variants[1]);
    QCOMPARE(info.findChild<QLabel*>("LblVariante3")->text(), variants[2]);
    QCOMPARE(info.findChild<QPlainTextEdit*>("MemoModules")->toPlainText(),
             QString("cordavo3   FEHLT\ncordavo7   V39.0"));
    // Shown again, the list is built anew.
    info.close();
    info.show();
    // One line break means two lines; a second list added to the first would give three breaks.
    QCOMPARE(info.findChild<QPlainTextEdit*>("MemoModules")->toPlainText().count('\n'), 1);
    QCOMPARE(info.focusWidget(), info.findChild<QPushButton*>("BitBtn1"));
    QTest::mouseClick(info.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    QVERIFY(!info.isVisible());
}

void TestInfoWindows::introductionNamesTheWorkingDirectory_data() {
    QTest::addColumn<bool>("inProfile");
    QTest::newRow("below the user profile") << true;
    QTest::newRow("the program folder") << false;
}

void TestInfoWindows::introductionNamesTheWorkingDirectory() {
    QFETCH(bool, inProfile);
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    if (inProfile) {
        // Upper case on disk, lower case in the profile path: compared without regard to case.
        QDir().mkpath(env.Home() + "/CORDAVO");
        // The setting has to be in the registry before ParseSwitches, since the working directory
        // is taken as settled after it.
        Registry::CreateKey(kSettingsKey);
        Registry::WriteExpandString(kSettingsKey, kWorkDirValue, env.Home() + "/CORDAVO/");
    }
    ParseSwitches({"/NOWTS"});
    TFormStart start;
    start.show();
    QVERIFY(QTest::qWaitForWindowExposed(&start));
    QCOMPARE(start.findChild<QLabel*>("LblVerzeichnis")->text(), WithoutTrailingSlash(Program().WorkDir));
    // The two texts exclude each other: one is for a directory below the profile, the other for
    // the program folder.
    QCOMPARE(start.findChild<QLabel*>("LblText2")->isVisible(), inProfile);
    QCOMPARE(start.findChild<QLabel*>("LblText1")->isVisible(), !inProfile);
    QVERIFY(start.findChild<QLabel*>("Label5")->text().startsWith("Bevor Sie"));
    QVERIFY(start.CheckBoxStart()->isChecked());
}

void TestInfoWindows::errorListAlwaysOpens600Wide() {
    QWidget owner;
    owner.resize(900, 500);
    TFormErrorList list(&owner);
    // Both the list and its owner are 900 wide, so a width of 600 can come only from the showing
    // itself.
    list.resize(900, 300);
    list.ListBox()->addItem("Fehler 1");
    list.show();
    QCOMPARE(list.width(), 600);
    QVERIFY(!list.findChild<QPushButton*>("BtnCancel")->isVisible());
    QTest::mouseClick(list.BtnOK(), Qt::LeftButton);
    QCOMPARE(list.result(), int(QDialog::Accepted));
}

void TestInfoWindows::printStatusOpens200BelowTheTop() {
    TFormPrintStatus status;
    // A start at 500 makes sure that the 200 is set by the showing and is no leftover.
    status.move(10, 500);
    status.Text()->setText("Seite 1 von 1");
    status.show();
    QCOMPARE(status.y(), QGuiApplication::primaryScreen()->geometry().y() + 200);
    QVERIFY(status.windowFlags() & Qt::WindowStaysOnTopHint);
}

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
