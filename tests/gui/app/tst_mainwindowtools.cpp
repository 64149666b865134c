/*
 * Sends key presses and button clicks to the main window and the test form, then compares flags,
 * files, widget contents and the texts gathered by the scripted user interface. The short-cut
 * tests build an ActiveWindow, wait until it is active and clear the start-up texts, so that the
 * list compared at the end holds what the keys produced. The page test works on the test form
 * alone and reaches its widgets by object name.
 */
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormTest.h"
#include "platform/files/Paths.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// The main window in a world of its own, shown and active so that its short cuts reach it.
struct ActiveWindow {
    TestEnvironment env;
    ScriptedUserInterface ui;
    // Members are initialised in the order of declaration, so the switches are parsed after env
    // and ui exist and before w is constructed. The comma expression runs the call and yields
    // true; the flag is there to give the call its place in that order.
    bool switched = (ParseSwitches({"/NOWTS", "/NOINFO"}), true);
    TFormMain w;
    ActiveWindow() {
        w.show();
        w.activateWindow();
    }
};
} // namespace

class TestMainWindowTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void debugLogByItsHiddenShortCut();
    void indicatorsToggle_data();
    void indicatorsToggle();
    void testWindowPages();
};

void TestMainWindowTools::debugLogByItsHiddenShortCut() {
    ActiveWindow active;
    TFormMain& w = active.w;
    ScriptedUserInterface& ui = active.ui;
    // activateWindow() merely asks the window system, so the activation can arrive later. A key
    // sent before that might not trigger the short cut.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.Clear(); // the start-up's messages
    QVERIFY(!w.Action("DebugLog")->isVisible());
    const QString log = WithTrailingSlash(GetWorkingDir()) + "debug.log";
    // Old content is put in on purpose: if switching on appended to the file, this line would
    // stand before "one" in the comparison below.
    TestEnvironment::WriteFile(log, "of an earlier run\n");
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(w.DebugLogEnabled);
    QVERIFY(w.Action("DebugLog")->isChecked());
    w.DebugOut("one");
    w.DebugOut("two");
    QCOMPARE(TestEnvironment::ReadFile(log), QByteArray("one\ntwo\n"));
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!w.DebugLogEnabled);
    // Written while the log is off, so the file must still end with "two".
    w.DebugOut("three");
    QCOMPARE(TestEnvironment::ReadFile(log), QByteArray("one\ntwo\n"));
    // Comparing the whole list also checks the number and order of the messages: one for each key
    // press.
    QCOMPARE(ui.Texts(), (QStringList{"Debug Log eingeschaltet", "Debug Log ausgeschaltet"}));
    w.close();
}

void TestMainWindowTools::indicatorsToggle_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("offline") << int(Qt::Key_O)
                             << QStringList{"ZDV arbeitet jetzt im Offline-Modus",
                                            "ZDV arbeitet nicht mehr im Offline-Modus"};
    QTest::newRow("test") << int(Qt::Key_T)
                          << QStringList{"ZDV arbeitet jetzt im Testmodus",
                                         "ZDV arbeitet nicht mehr im Testmodus"};
}

void TestMainWindowTools::indicatorsToggle() {
    QFETCH(int, key);
    ActiveWindow active;
    TFormMain& w = active.w;
    ScriptedUserInterface& ui = active.ui;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.Clear(); // the start-up's messages
    QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
    // The same body serves both rows, so either flag will do here; the texts compared at the end
    // tell which mode the key reached.
    QVERIFY(w.OfflineMode || w.TestMode);
    QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!w.OfflineMode && !w.TestMode);
    QTEST(ui.Texts(), "texts");
    w.close();
}

void TestMainWindowTools::testWindowPages() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TfrmTest t;
    // Blank and comma both separate, while the quotes keep theirs: the fields are a, b and "c, d"
    // without its quotes, which makes three.
    t.findChild<QLineEdit*>("edtComma")->setText(R"(a b,"c, d")");
    t.findChild<QPushButton*>("btnComma")->click();
    const QListWidget* list = t.findChild<QListWidget*>("lstComma");
    // Must come before item(2), which returns null when the list is shorter; a failed QCOMPARE
    // leaves the function.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QString("c, d"));

    // The destination command and its parse give back the fields.
    t.findChild<QPushButton*>("btnZiel")->click();
    auto* digits = t.findChild<QLineEdit*>("Edit4");
    const QString command = t.findChild<QLineEdit*>("Edit7")->text();
    QVERIFY2(command.startsWith("EINR-ZIEL:"), qPrintable(command));
    // Emptied so that the digits found afterwards can come from nothing but the parse of the
    // command.
    digits->clear();
    t.findChild<QPushButton*>("btnZielReverse")->click();
    QCOMPARE(digits->text(), QString("9876543"));
    t.findChild<QRadioButton*>("rdgEinrReg1")->setChecked(true);
    t.findChild<QPushButton*>("btnZiel")->click();
    QVERIFY(t.findChild<QLineEdit*>("Edit7")->text().startsWith("REG-ZIEL:"));

    // The INI page reads from the program folder.
    TestEnvironment::WriteFile(env.ProgramDir() + "TEST.INI", "[SECTION]\nLENGTH=5\n");
    t.findChild<QPushButton*>("btnGO")->click();
    QCOMPARE(t.QMXVer().Root()->Size, 5);
}

QTEST_MAIN(TestMainWindowTools)
#include "tst_mainwindowtools.moc"
