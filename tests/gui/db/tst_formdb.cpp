// The database administration dialog driven offscreen from the main window's command.
#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormSelectDir.h"
#include "gui/db/FormDB.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Drives the administration dialog and the folder picker offscreen with key events and clicks,
// then checks lists, button states, catalogue and settings. Controls are looked up by object name
// through child(). The first test opens the dialog with the main window's command, whose trigger()
// returns after the dialog has closed, so whenShown() has to queue the steps beforehand. The other
// tests show their window directly and keep control. Answers to questions are queued in
// ScriptedUserInterface before the click that asks for them.
template <typename T> T* child(QWidget* dialog, const char* name) {
    T* c = dialog->findChild<T*>(name);
    if (!c) qWarning("no control %s", name);
    return c;
}

// Runs steps against the first visible top-level window of type D once it shows.
template <typename D> void whenShown(const std::function<void(D*)>& steps, int tries = 200) {
    // The timer fires once and rearms itself while tries remain, so 200 means up to 201 looks
    // about 10 ms apart, roughly two seconds. steps is captured by value because this call has
    // returned by the time the timer fires; variables that steps refers to must live until the
    // dialog is closed.
    QTimer::singleShot(10, [steps, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                steps(dialog);
                if (dialog->isVisible()) dialog->reject(); // never leave the test waiting
                return;
            }
        if (tries > 0) whenShown<D>(steps, tries - 1);
    });
}

bool enabled(QWidget* dialog, const char* name) {
    return child<QPushButton>(dialog, name)->isEnabled();
}

// Resets state held outside the test object, so that no node and no window callback of one test
// reaches the next one in the same process.
void endSession() {
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

} // namespace

class TestFormDB : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newUserCreatesANodeFromAnEmptyWorkingDirectory();
    void nameFieldAndEnablingRules();
    void backupIntoTheChosenFolder();
    void folderPickerCreatesMissingLevels();
};

// A first start on a working directory that holds nothing: the store is set up, the user names a node in
// the administration and it is the current database.
void TestFormDB::newUserCreatesANodeFromAnEmptyWorkingDirectory() {
    TestEnvironment env;
    // The folder ends in a slash because paths are built from it by plain appending.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    ScriptedUserInterface ui;
    ParseSwitches({"/NOINFO"});
    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(Program().WorkDir.startsWith(env.Home()));
    QVERIFY(w.IsCommandEnabled("mnuDB"));
    // Results are collected in these variables and compared after trigger() has returned: a
    // failing QCOMPARE leaves just the function it stands in, which inside the lambda would not
    // end the test.
    QStringList listed;
    QString typed;
    whenShown<TFormDB>([&](TFormDB* dialog) {
        auto* name = child<QLineEdit>(dialog, "EditDB");
        name->setFocus();
        // Key events are used because QLineEdit does not apply a validator to setText(). Six keys
        // go in and five characters stay.
        QTest::keyClicks(name, "Haus-1");
        typed = name->text();
        QTest::mouseClick(child<QPushButton>(dialog, "BtnDBNew"), Qt::LeftButton);
        auto* list = child<QListWidget>(dialog, "ListBoxDB");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QTest::mouseClick(child<QPushButton>(dialog, "BtnClose"), Qt::LeftButton);
    });
    w.Action("mnuDB")->trigger();
    QCOMPARE(typed, QString("Haus1")); // "-" is refused as it is typed
    QCOMPARE(listed, QStringList{"Haus1"});
    QCOMPARE(OpenNodeName(), QString("Haus1"));
    QVERIFY(OpenNodePath().startsWith(Program().WorkDir + "Data/User1.DB"));
    QCOMPARE(w.findChild<QLineEdit*>("edtDB")->text(), QString("Haus1"));
    QVERIFY(w.windowTitle().endsWith(": Haus1"));
    QVERIFY(OpenNodeLock() && OpenNodeLock()->Locked());
    // A start on an empty working directory may bring up a message; if there are messages, their
    // joined text has to contain this phrase.
    QVERIFY2(ui.Messages().isEmpty() || ui.Texts().join('\n').contains("working directory"),
             qPrintable(ui.Texts().join('\n')));
    w.close();
    endSession();
}

void TestFormDB::nameFieldAndEnablingRules() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    fx.AddNode(2, "Zwei");
    // The third node differs in QMX_VERS and is left out of the list, hence the count of 2 below
    // and the visible Memo1.
    fx.AddNode(3, "Drei", {{"QMX_VERS", 5}});
    ParseSwitches({"/NOWTS"});
    TFormDB dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = child<QListWidget>(&dialog, "ListBoxDB");
    auto* name = child<QLineEdit>(&dialog, "EditDB");
    QCOMPARE(list->count(), 2);
    QVERIFY(dialog.findChild<QWidget*>("Memo1")->isVisible()); // the other generation, for information
    QVERIFY(enabled(&dialog, "BtnLoadFromDisk"));

    name->setFocus();
    QTest::keyClicks(name, "zwei");
    QVERIFY(!enabled(&dialog, "BtnDBNew")); // taken, whatever the case
    name->clear();
    QTest::keyClicks(name, "Vier/");
    // The umlaut travels as event text without a key code of its own. Of the six characters sent,
    // the slash and the umlaut are dropped and "Vier" stays.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString::fromUtf8("ä"), Qt::NoModifier);
    QCOMPARE(name->text(), QString("Vier"));
    QVERIFY(enabled(&dialog, "BtnDBNew"));
    // A free name is enough for BtnDBNew, but BtnDBCopy also needs one selected node as its
    // source.
    QVERIFY(!enabled(&dialog, "BtnDBCopy"));

    list->item(0)->setSelected(true);
    QVERIFY(enabled(&dialog, "BtnDBCopy") && enabled(&dialog, "btnRename") &&
            enabled(&dialog, "btnDelWithAmo"));
    // This adds to the selection instead of replacing it, so two nodes are selected now. Commands
    // that work on one node go off, while deleting and saving accept several.
    list->item(1)->setSelected(true);
    QVERIFY(!enabled(&dialog, "BtnDBCopy") && !enabled(&dialog, "btnRename") &&
            !enabled(&dialog, "btnDelWithAmo"));
    QVERIFY(enabled(&dialog, "BtnDBDel") && enabled(&dialog, "BtnSaveToDisk"));

    // Three answers for the selected two: No keeps "Eins", Yes deletes "Zwei" (last first).
    ui.AnswerButton(BtnYes);
    // Answers are taken in the order they were queued: the Yes before this one goes to "Zwei",
    // this No to "Eins".
    ui.AnswerButton(BtnNo);
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnDBDel"), Qt::LeftButton);
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QString("Eins"));
    // "Drei" is still in the catalogue although the list does not show it.
    QCOMPARE(fx.CatalogueRows(), (QStringList{"Drei=3", "Eins=1"}));
    dialog.close();
    endSession();
}

void TestFormDB::backupIntoTheChosenFolder() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    ParseSwitches({"/NOWTS"});
    const QString target = fx.Env().Root() + "/backup/";
    QDir().mkpath(target);
    TFormDB dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QListWidget>(&dialog, "ListBoxDB")->item(0)->setSelected(true);
    // The same node is saved twice into one folder. The first round makes USER1.DB and the second
    // USER2.DB, so a backup takes a new number instead of overwriting the earlier one.
    for (int i = 0; i < 2; ++i) {
        // The folder is asked for on each click, so each round queues its own answer.
        ui.AnswerText(target);
        QTest::mouseClick(child<QPushButton>(&dialog, "BtnSaveToDisk"), Qt::LeftButton);
    }
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"USER1.DB", "USER2.DB"}));
    QCOMPARE(Program().Settings().ReadString("SavePath", "ZdvDBFiles"), WithoutTrailingSlash(target));
    dialog.close();
}

void TestFormDB::folderPickerCreatesMissingLevels() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/eins/zwei");
    TfrmSelectDir picker;
    picker.StartDir = home + "/eins/zwei";
    // RootFor() works from StartDir, which must therefore be set first.
    picker.RootDir = TfrmSelectDir::RootFor(picker.StartDir);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto* tree = child<QTreeWidget>(&picker, "TreeViewDir");
    QVERIFY(tree->currentItem());
    QCOMPARE(child<QLineEdit>(&picker, "edtCurrentDir")->text(), home + "/eins/zwei");
    // Two levels, "drei" and "vier", are missing under the existing "eins". One Yes is queued for
    // both.
    child<QLineEdit>(&picker, "edtCurrentDir")->setText(home + "/eins/drei/vier");
    ui.AnswerButton(BtnYes);
    QTest::mouseClick(child<QPushButton>(&picker, "btnOK"), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    // The chosen folder ends in a slash although the typed text did not.
    QCOMPARE(picker.ChosenFolder(), home + "/eins/drei/vier/");
    QVERIFY(QDir(home + "/eins/drei/vier").exists());
}

QTEST_MAIN(TestFormDB)
#include "tst_formdb.moc"
