// The database selection dialog driven offscreen from the main window's command, and the small dialogs of
// the database loader.
#include "core/base/MainSession.h"
#include "core/base/Switches.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/db/FormDBSelect.h"
#include "gui/db/FormNewName.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A started main window on a working directory with node databases.
struct MainProgram {
    // w is already constructed when this body runs, so the registry value and the switches count
    // only for what the window reads from show() onwards. They are therefore set before it.
    MainProgram() {
        // The start-up finds the fixture's working directory where the program keeps it.
        Registry::CreateKey(kSettingsKey);
        Registry::WriteExpandString(kSettingsKey, kWorkDirValue, fx.WorkDirectory());
        ParseSwitches({"/NOWTS", "/NOINFO"});
        // The window gets pointers to members of this struct, which stay the owner.
        w.Windows().Use(&info);
        w.Windows().Use(&start);
        w.show();
        // Every command gets a handler, so the enabled state on screen is the state the window gives it.
        for (const QString& name : w.CommandNames()) {
            // The command names cover menu actions and buttons. A name that is no QAction gives
            // null here and is looked up as a button below.
            auto* item = qobject_cast<QAction*>(w.Command(name));
            // Commands that already have a handler keep it, so mnuDBSelect still opens the real
            // dialog in the tests.
            if (w.IsCommandWired(name)) continue;
            if (item) w.WireCommand(item, [] {});
            if (!item) w.WireCommand(w.Button(name), [] {});
        }
    }
    // Runs before the members are destroyed: the window is closed and the node let go while the
    // fixture still exists.
    ~MainProgram() {
        w.close();
        SetCurrentNode(nullptr);
        InstallNodeDbWindow({});
        SetCurrentNode(nullptr);
    }
    QString shownName() const { return w.findChild<QLineEdit*>("edtDB")->text(); }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the fixture and the scripted answers are there before w and outlive it, as do
    // the two windows lent to it.
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    TFormInfo info;
    TFormStart start;
    TFormMain w;
};

template <typename T> T* child(QWidget* dialog, const char* name) {
    T* c = dialog->findChild<T*>(name);
    if (!c) qWarning("no control %s", name);
    return c;
}

// Runs steps against the dialog the command opens, once it shows.
void whenDialogShows(const std::function<void(TFormDBSelect*)>& steps, int tries = 200) {
    // Looks about every 10 ms, at most 201 times. If the dialog never shows, steps does not run
    // and the caller's variables keep their initial values, which its later comparisons then
    // report.
    QTimer::singleShot(10, [steps, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TFormDBSelect*>(w); dialog && dialog->isVisible()) {
                steps(dialog);
                if (dialog->isVisible()) dialog->reject(); // never leave the test waiting
                return;
            }
        if (tries > 0) whenDialogShows(steps, tries - 1);
    });
}

// Picks a row and presses OK. Making the row current also selects it, which enables the button; a
// click on a disabled button would do nothing. row counts from 0 in the list as shown, which is
// not the node number.
void choose(TFormDBSelect* dialog, int row) {
    auto* list = child<QListWidget>(dialog, "ListBoxDB");
    list->setCurrentRow(row);
    QTest::mouseClick(child<QPushButton>(dialog, "BtnOK"), Qt::LeftButton);
}

} // namespace

class TestFormDBSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseANodeFromTheMainWindow();
    void failedOpeningKeepsTheDialogOpen();
    void nodeHeldByAnotherCopyOpensReadOnly();
    void mdcMenuFollowsTheDatabase();
    void newNameDialogRefusesTakenNames();
};

void TestFormDBSelect::chooseANodeFromTheMainWindow() {
    MainProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w));
    // The nodes are added after the main window has started, so the dialog has to read the
    // catalogue when it opens.
    p.fx.AddNode(1, "Eins");
    p.fx.AddNode(2, "Zwei");
    // This node's QMX_VERS is 5, so it must be missing from a list headed V7.0.
    p.fx.AddNode(3, "Alt", {{"QMX_VERS", 5}});
    QStringList listed;
    QString label, numberText;
    bool okConsistent = false, okAfter = false;
    whenDialogShows([&](TFormDBSelect* dialog) {
        auto* list = child<QListWidget>(dialog, "ListBoxDB");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        label = child<QLabel>(dialog, "Label1")->text();
        // OK follows the selection (a list that takes the focus may select its first entry itself).
        okConsistent = child<QPushButton>(dialog, "BtnOK")->isEnabled() == !list->selectedItems().isEmpty();
        // Row 1 is the second entry, "Zwei", which has node number 2; TxtDBCount therefore shows
        // USER2.DB.
        list->setCurrentRow(1);
        okAfter = child<QPushButton>(dialog, "BtnOK")->isEnabled();
        numberText = child<QLabel>(dialog, "TxtDBCount")->text();
        QTest::mouseClick(child<QPushButton>(dialog, "BtnOK"), Qt::LeftButton);
    });
    p.w.Action("mnuDBSelect")->trigger();

    QCOMPARE(listed, (QStringList{"Eins", "Zwei"}));
    QCOMPARE(label, QString("Datenbanken: qmx V7.0"));
    QVERIFY(okConsistent);
    QVERIFY(okAfter);
    QCOMPARE(numberText, QString("USER2.DB"));
    QCOMPARE(p.shownName(), QString("Zwei"));
    QVERIFY(p.w.windowTitle().endsWith(": Zwei"));
    QCOMPARE(OpenNodePath(), p.fx.NodeDir(2));
    QVERIFY(p.w.IsCommandEnabled("BtnGenerateNew"));
    QVERIFY(p.w.findChild<QAction*>("mnuSeperator1")->isVisible());
    QVERIFY(p.ui.Messages().isEmpty());
}

void TestFormDBSelect::failedOpeningKeepsTheDialogOpen() {
    MainProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w));
    p.fx.AddNode(1, "Eins");
    // Node 2 gets a catalogue row and, below, a file of 4096 "x" bytes. That is no SQLite
    // database, so the opening fails; the list marks the entry with " *".
    p.fx.AddCatalogueRow(2, "Kaputt");
    TestEnvironment::WriteFile(p.fx.NodeDir(2) + "/tables.sqlite", QByteArray(4096, 'x'));
    QStringList listed;
    bool stillOpen = false;
    whenDialogShows([&](TFormDBSelect* dialog) {
        auto* list = child<QListWidget>(dialog, "ListBoxDB");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        choose(dialog, 1); // "Kaputt *"
        // The click is handled before choose() returns, so the visibility read here tells whether
        // OK closed the dialog in spite of the failure.
        stillOpen = dialog->isVisible();
        QTest::mouseClick(child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    });
    p.w.Action("mnuDBSelect")->trigger();
    QCOMPARE(listed, (QStringList{"Eins", "Kaputt *"}));
    QVERIFY(stillOpen);
    QVERIFY(!CurrentNode());
    QCOMPARE(p.shownName(), QString("(keine)"));
    QVERIFY(!p.w.IsCommandEnabled("BtnGenerateNew"));
}

void TestFormDBSelect::nodeHeldByAnotherCopyOpensReadOnly() {
    MainProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w));
    p.fx.AddNode(1, "Eins");
    QProcess other;
    other.setProgram(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_nodeopen"));
    // The second process works on the same working directory, so both compete for the same node.
    other.setArguments({p.fx.WorkDirectory(), Program().ProgramFolder()});
    other.start();
    QVERIFY(other.waitForStarted(10000));
    other.write("open Eins\n");
    // waitForReadyRead() can return on part of a line, so the loop goes on until a whole one is
    // there. The reply has to be in before the dialog opens, otherwise this program might get the
    // node first.
    while (!other.canReadLine())
        QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(QString::fromUtf8(other.readLine()).trimmed(), QString("open 1 0"));

    whenDialogShows([](TFormDBSelect* dialog) { choose(dialog, 0); });
    p.w.Action("mnuDBSelect")->trigger();
    // The other process keeps running until trigger() has returned, so it holds the node during
    // the whole opening. The checks below come after its exit: the node stays read-only here even
    // when its holder has gone.
    other.write("exit\n");
    other.waitForFinished(10000);

    QVERIFY(OpenNodeReadOnly());
    QCOMPARE(p.ui.Texts(), QStringList{"Die Datenbank dieser Anlage ist bereits geöffnet.\n"
                                       "Änderungen können nicht gespeichert werden."});
    QCOMPARE(p.shownName(), QString("Eins"));
    // The title says it for as long as the node is open.
    QVERIFY2(p.w.windowTitle().endsWith(": Eins [schreibgeschützt]"), qPrintable(p.w.windowTitle()));
    // Reading commands stay, writing ones are off.
    QVERIFY(p.w.IsCommandEnabled("BtnUser"));
    // These commands are checked in a loop, with the name as failure text, so a failing run shows
    // which one was left on.
    for (const char* writing :
         {"BtnGenerateNew", "BtnGenerateDelta", "BtnUpload", "mnuUpgrade", "mnuNetConfig"})
        QVERIFY2(!p.w.IsCommandEnabled(writing), writing);
}

void TestFormDBSelect::mdcMenuFollowsTheDatabase() {
    MainProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w));
    QAction* mdc = p.w.Action("MenuMdcEinschalten");
    // With 1 as the first argument the entry is hidden, with 2 it shows. A second argument of 1
    // checks it and also disables it, so what is switched on cannot be switched off here.
    p.w.UpdateMdcMenu(1, 0, 0);
    QVERIFY(!mdc->isVisible());
    p.w.UpdateMdcMenu(2, 1, 0);
    QVERIFY(mdc->isVisible());
    QVERIFY(mdc->isChecked());
    QVERIFY(!mdc->isEnabled());
    QCOMPARE(mdc->text(), QString("&MDC ist eingeschaltet"));
    // Nothing is switched on without a database that can be written.
    p.w.UpdateMdcMenu(7, 0, 5);
    QVERIFY(!mdc->isEnabled());
    p.fx.AddNode(2, "Ohne MDC", {{"QMX_VERS", 7}});
    QVERIFY(OpenNodeDatabase("Ohne MDC"));
    // The same arguments as before the opening, so the open, writable database is what turns the
    // entry from disabled to enabled.
    p.w.UpdateMdcMenu(7, 0, 5);
    QVERIFY(!mdc->isChecked());
    QVERIFY(mdc->isEnabled());
    QCOMPARE(mdc->text(), QString("&MDC einschalten"));

    // The opening passes the node's values.
    p.fx.AddNode(1, "Mit MDC", {{"QMX_VERS", 7}, {"MDC_Global_Switch", 1}});
    // The entry was unchecked by the step before and UpdateMdcMenu() is not called here, so the
    // check mark can come only from the opening. The second node replaces the first without a
    // closing step.
    QVERIFY(OpenNodeDatabase("Mit MDC"));
    QVERIFY(mdc->isChecked());
    QCOMPARE(p.shownName(), QString("Mit MDC"));
}

void TestFormDBSelect::newNameDialogRefusesTakenNames() {
    TestEnvironment env;
    TfrmNewName dialog;
    // The names in this list are the ones the dialog treats as taken.
    dialog.lstNames()->addItem("Alpha");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    // Differs from the taken "Alpha" in case alone and is refused: OK leaves the dialog open.
    // "Alpha2" is then accepted.
    dialog.edtNewName()->setText("alpha");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    dialog.edtNewName()->setText("Alpha2");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The same dialog is shown again with Accepted still in its result, so Cancel has to replace
    // that value.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestFormDBSelect)
#include "tst_formdbselect.moc"
