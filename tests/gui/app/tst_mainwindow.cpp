/*
 * Takes the real main window through its life: start, changes of node, session and language,
 * hovering, progress, failing commands, closing, and unattended runs of a launch file. Most tests
 * begin with Started, which brings the environment, the user interface and the window together; a
 * test that needs settings or switches in place before the window exists builds the parts itself
 * in the order environment, answers, ParseSwitches, window. Results are read from the widgets,
 * from ZDV.INI and from Program() and CurrentNode(). Those two are shared by the whole program and
 * outlast a window, which is why several tests set the language, the switches or the node back at
 * their end.
 */
#include "StartedMainWindow.h"
#include "core/app/LaunchFile.h"
#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/Versions.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/app/MainWindowLaunchRun.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/StoreError.h"
#include "platform/ui/RuleUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// A started program with the helpers these tests share.
struct Started : StartedMainWindow {
    using StartedMainWindow::StartedMainWindow;
    // A node as an opening leaves it, without its database.
    static void OpenNode(const QString& name, bool readOnly = false) {
        // Changes only the program's current node. The window does not learn of it until
        // SetDatabaseState is called, so the tests call that next.
        SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, name, "/x/Data/User1.DB"));
        CurrentNode()->SetReadOnly(readOnly);
    }
    // Tests that look at visibility or positions call this first, because show() alone does not
    // mean that the window has reached the screen.
    bool exposed() { return QTest::qWaitForWindowExposed(&w); }
    // Put together at each call from the current working directory, which ends in a slash.
    QString ini() const { return Program().WorkDir + "ZDV.INI"; }
};

// Every command gets a handler, so the enabled state on screen is the state the window gives it.
void wireAll(TFormMain& w) {
    for (const QString& name : w.CommandNames()) {
        auto* item = qobject_cast<QAction*>(w.Command(name));
        // A command that has a handler keeps it, so the real commands still work after this call.
        if (w.IsCommandWired(name)) continue;
        // An empty handler is enough, as a command without any is reported as disabled in every
        // state. What is no action is a tool button and is wired through Button.
        if (item) w.WireCommand(item, [] {});
        if (!item) w.WireCommand(w.Button(name), [] {});
    }
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCommandHasItsNameAndStartsUnwiredDisabled();
    void databaseStateSetsCaptionAndName();
    void closePathsWriteSettingsOnce_data();
    void closePathsWriteSettingsOnce();
    void catalogueBackupOnlyInProgramFolder_data();
    void catalogueBackupOnlyInProgramFolder();
    void sessionButtons();
    void toolButtonsKeepTheirPlaces();
    void hoverSwapNeverEnablesADisabledPair();
    void outputAndBatchModes();
    void progressDisplay();
    void noInfoShowsNoWindows();
    void aboutBoxClosesAfterTimer();
    void withoutIntroductionAboutBoxIsCentred();
    void windowIsOneToolBarHigh();
    void freshSettingsAndClamping();
    void languageItems();
    void helpShowsThePagesOfTheLanguage();
    void laterShowRereadsSettingsOnly();
    void launchFileRunsOnceAfterTheFirstShow();
    void unattendedStartShowsTheWindowOnlyWhenPlaced();
    void unattendedRunMakesTheWindowOnlyWhenNeeded_data();
    void unattendedRunMakesTheWindowOnlyWhenNeeded();
    void windowMadeForTheBoardEditorShowsTheOpenNode();
    void openingADatabaseReachesTheWindow();
    void commandErrorsAreReportedAndTheWindowCarriesOn();
    void wrongCommandNameFailsAtStartUp();
};

// Asks for each name of the list but does not object to further ones. The second half takes one
// command without a handler and shows that no state enables it.
void TestMainWindow::everyCommandHasItsNameAndStartsUnwiredDisabled() {
    Started s;
    const QStringList names = s.w.CommandNames();
    for (const char* n : {"mnuDBSelect",
                          "mnuDB",
                          "mnuExecZdvQmx3V0",
                          "mnuExecZdvQmx7V0",
                          "mnuEnd",
                          "MenuQMX",
                          "VerbindungOeffnen",
                          "VerbindungSchliessen",
                          "mnuQMXConfig",
                          "mnuGlobal",
                          "mnuBasestations",
                          "itmUser",
                          "itmUserV22",
                          "itmUserV23",
                          "mnuPlandor",
                          "mnISS",
                          "mnuViewBRQ",
                          "mnuViewBasestations",
                          "mnuViewUser",
                          "mnuStat",
                          "MenuPexon",
                          "mnuTerminal",
                          "mnuAMOexec",
                          "mnuAMOedit",
                          "mnuGenerateNew",
                          "mnuGenerateDelta",
                          "OptimizeBRQBCommands1",
                          "mnuUpgrade",
                          "DBUpgradeMnu",
                          "UndoUpgradeV30V201",
                          "mnuUpload",
                          "mnuGruppe",
                          "mnuplaus",
                          "MenuMdcEinschalten",
                          "mnuAnmeld",
                          "itmBSOverload",
                          "mnuNetConfig",
                          "mnuGerman",
                          "mnuEnglish",
                          "Dru1",
                          "mnuWorkingDir",
                          "mnuConfigBSTrace",
                          "mnuConfigTrace",
                          "mnuOptoffline",
                          "mnuTest",
                          "itmDevOnly",
                          "DebugLog",
                          "mnuStart",
                          "mnuContents",
                          "mnuInfo",
                          "mnuPexon",
                          "mnuFile",
                          "mnuVonLinkora",
                          "mnuVonZDV",
                          "BtnSelectDB",
                          "BtnAdminDB",
                          "BtnQMXConfig",
                          "BtnBasestations",
                          "BtnGlobal",
                          "BtnUser",
                          "BtnShowBRQ",
                          "BtnShowBasestations",
                          "BtnShowUser",
                          "BtnStatistic",
                          "BtnTerminal",
                          "BtnExecAMO",
                          "BtnUpload",
                          "BtnEditAMO",
                          "BtnConfigTrace",
                          "BtnGerman",
                          "BtnEnglish",
                          "BtnGenerateNew",
                          "BtnGenerateDelta",
                          "BtnInfo",
                          "BtnHelp",
                          "BtnExecZdvQmx3V0",
                          "BtnExecZdvQmx7V0",
                          "BtnLogonOpen",
                          "BtnLogonClose",
                          "BtnLogoffOpen",
                          "BtnLogoffClose"})
        QVERIFY2(names.contains(n), n);
    // A command whose window does not exist yet stays disabled in every state.
    QVERIFY(!s.w.IsCommandWired("itmUserV22"));
    QVERIFY(!s.w.IsCommandEnabled("itmUserV22"));
    // The database state enables what the table allows, but the missing handler still keeps this
    // command off.
    s.w.SetDatabaseState(true);
    QVERIFY(!s.w.IsCommandEnabled("itmUserV22"));
    // The counter-check: commands with a handler are enabled, so the answers above do not come
    // from a window that is disabled as a whole.
    QVERIFY(s.w.IsCommandEnabled("mnuEnd"));
    QVERIFY(s.w.IsCommandEnabled("mnuInfo"));
}

void TestMainWindow::databaseStateSetsCaptionAndName() {
    Started s;
    QVERIFY(s.exposed());
    Started::OpenNode("Knoten A");
    s.w.SetDatabaseState(true);
    QCOMPARE(s.w.windowTitle(), QString("Cordavo-QMXV7.0: Knoten A"));
    QCOMPARE(s.w.findChild<QLineEdit*>("edtDB")->text(), QString("Knoten A"));
    // Not selected: only the network configuration follows the lock.
    CurrentNode()->SetReadOnly(true);
    // Called with false, the window still keeps the node's name in its caption.
    s.w.SetDatabaseState(false);
    QCOMPARE(s.w.windowTitle(), QString("Cordavo-QMXV7.0: Knoten A"));
    // Both places change together: the caption loses the node's name and the field shows
    // "(keine)".
    s.w.SetNoDatabaseState();
    QCOMPARE(s.w.windowTitle(), QString("Cordavo-QMXV7.0"));
    QCOMPARE(s.w.findChild<QLineEdit*>("edtDB")->text(), QString("(keine)"));
}

void TestMainWindow::closePathsWriteSettingsOnce_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("title bar") << "titlebar";
    QTest::newRow("File > End") << "end";
    QTest::newRow("save first, then close") << "saved";
}

// Whichever way the window closes, the settings are written once; a second close writes nothing.
void TestMainWindow::closePathsWriteSettingsOnce() {
    QFETCH(QString, path);
    Started s;
    QVERIFY(s.exposed());
    // The start has already written to this file. With it gone, a file found later proves that the
    // closing wrote it.
    QFile::remove(s.ini());
    // The version lists live from the first show to the shutdown save.
    QVERIFY(s.w.VersionLists());
    if (path == "titlebar") {
        // The event is sent directly, so the window handles it as a close but is not hidden by it.
        // The check of isVisible below makes an exception for this path.
        QCloseEvent e;
        QApplication::sendEvent(&s.w, &e);
    } else if (path == "end") {
        s.w.findChild<QAction*>("mnuEnd")->trigger();
    } else {
        // The save comes first on this path. The file is removed once more, so that one written by
        // the close after it would be noticed.
        s.w.SaveStateOnExit();
        QVERIFY(QFile::exists(s.ini()));
        QFile::remove(s.ini());
        s.w.close();
        QVERIFY(!QFile::exists(s.ini()));
        return;
    }
    QVERIFY(!s.w.isVisible() || path == "titlebar");
    // The shutdown save drops the lists, so nothing may ask for them after a close.
    QVERIFY(!s.w.VersionLists());
    const IniFile ini(s.ini());
    // The default of -5 is a value these settings do not take, so a missing key cannot pass for a
    // stored one.
    QCOMPARE(ini.ReadInteger("Properties", "OUTPUT", -5), 1);
    QCOMPARE(ini.ReadInteger("Properties", "LANGUAGE", -5), 0);
    QVERIFY(ini.ValueExists("Desktop", "MW_W"));
    QVERIFY(ini.ReadBool("Sync", "Resetstat", false));
    QFile::remove(s.ini());
    // The window has saved once already, so showing and closing it again must leave the file
    // absent. On the title bar path it is still visible here, and the close is its second.
    s.w.show();
    s.w.close();
    QVERIFY(!QFile::exists(s.ini()));
}

void TestMainWindow::catalogueBackupOnlyInProgramFolder_data() {
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("working directory is the program folder") << false;
    QTest::newRow("working directory elsewhere") << true;
}

// The backup of the catalogue is made when the working directory is the program folder and left
// out when it lies elsewhere.
void TestMainWindow::catalogueBackupOnlyInProgramFolder() {
    QFETCH(bool, elsewhere);
    TestEnvironment env;
    ScriptedUserInterface ui;
    if (elsewhere) {
        QDir().mkpath(env.Root() + "/work");
        Registry::CreateKey(kSettingsKey);
        // The working directory has to be in the registry before ParseSwitches. In the other row
        // none is stored, and an OK answer is queued instead.
        Registry::WriteExpandString(kSettingsKey, kWorkDirValue, env.Root() + "/work/");
    } else {
        ui.AnswerButton(BtnOk);
    }
    ParseSwitches({"/NOWTS", "/NOINFO"});
    // Makes sure that the preparation led to the directory the row is about, before anything is
    // concluded from the backup.
    QCOMPARE(Program().WorkDir == env.ProgramDir(), !elsewhere);
    // The content need not be a real catalogue, because the test asks only whether a copy exists.
    TestEnvironment::WriteFile(Program().WorkDir + "Data/tables.sqlite", "catalogue");
    {
        // The window lives in a block of its own, so that it has been closed and destroyed before
        // the copy is looked for.
        TFormMain w;
        w.show();
        w.close();
    }
    QCOMPARE(QFile::exists(Program().WorkDir + "Data/SavZdvDB/tables.sqlite"), !elsewhere);
}

void TestMainWindow::sessionButtons() {
    Started s;
    QVERIFY(s.exposed());
    // Without handlers the checks for disabled commands would hold in any state and prove nothing.
    wireAll(s.w);
    QVERIFY(!s.w.PbxSessionOpen());
    s.w.SetSessionOpenedState();
    QVERIFY(s.w.PbxSessionOpen());
    QVERIFY(!s.w.IsCommandEnabled("BtnLogonOpen"));
    // The terminal cannot be opened while the session is on; it comes back with the log-on button
    // below.
    QVERIFY(!s.w.IsCommandEnabled("BtnTerminal"));
    QVERIFY(s.w.IsCommandEnabled("VerbindungSchliessen"));
    s.w.VerbindungSchliessenClick();
    QVERIFY(!s.w.PbxSessionOpen());
    QVERIFY(s.w.IsCommandEnabled("BtnLogonOpen"));
    QVERIFY(s.w.IsCommandEnabled("BtnTerminal"));
    QVERIFY(s.w.IsCommandEnabled("VerbindungOeffnen"));
    QVERIFY(!s.w.IsCommandEnabled("VerbindungSchliessen"));
    // With the session closed the pair shows its normal button again, although that button is
    // disabled.
    QVERIFY(s.w.Button("BtnLogoffOpen")->isVisible());
    QVERIFY(!s.w.Button("BtnLogoffClose")->isVisible());
}

// Every tool bar place as the user sees it: the left edge of each visible button, a hover pair counted as
// one button.
static QStringList toolBarPlaces(TFormMain& w) {
    // Lets the layout place the buttons now; otherwise the positions could still be those before
    // the last change.
    w.centralWidget()->layout()->activate();
    QStringList places;
    for (QToolButton* b : w.findChildren<QToolButton*>()) {
        if (!b->isVisible()) continue;
        QString name = b->objectName();
        // Gives both buttons of a hover pair one name. If BtnLogoffClose appears at 300 where
        // BtnLogoffOpen was, both give "BtnLogoffOpen@300" and the lists stay equal.
        name.replace("Close", "Open");
        // Positions are taken relative to the window, because a button's own x counts from its
        // parent.
        places << name + "@" + QString::number(b->mapTo(&w, QPoint(0, 0)).x());
    }
    // Sorted, so that the order in which the buttons were created plays no part in the comparison.
    places.sort();
    return places;
}

void TestMainWindow::toolButtonsKeepTheirPlaces() {
    Started s;
    QVERIFY(s.exposed());
    wireAll(s.w);
    const QStringList start = toolBarPlaces(s.w);
    // Of the 27 buttons two are hidden, one of each hover pair, which leaves 25.
    QCOMPARE(start.size(), 27 - 2);
    // Compares with the places at the start and prints both lists when they differ, since the
    // QVERIFY around it would report only false.
    auto same = [&](const char* state) {
        const QStringList now = toolBarPlaces(s.w);
        if (now != start) qWarning() << state << now;
        return now == start;
    };
    // A long name would push the buttons aside if the field for it grew with its text.
    Started::OpenNode("Knoten mit einem recht langen Namen");
    s.w.SetDatabaseState(true);
    QVERIFY(same("database"));
    s.w.SetSessionOpenedState();
    QVERIFY(same("session"));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.w.Button("BtnLogoffOpen"), &enter);
    QVERIFY(same("hover"));
    // The leave goes to the highlighted button, which is the visible one of the pair after the
    // enter above.
    QApplication::sendEvent(s.w.Button("BtnLogoffClose"), &leave);
    // Progress and generated node are shown together, the case in which the tool bar has the most
    // to hold.
    s.w.ShowProgress();
    s.w.SetProgress("Generierung", "%", 40);
    s.w.ShowGeneratedNode("Knoten 12");
    QVERIFY(same("progress"));
    s.w.HideProgress();
    s.w.HideGeneratedNode();
    s.w.VerbindungSchliessenClick();
    QVERIFY(same("session closed"));
    QApplication::sendEvent(s.w.Button("BtnLogonOpen"), &enter);
    QVERIFY(same("hover log-on"));
    s.w.SetNoDatabaseState();
    s.w.SetLanguage(1);
    QVERIFY(same("no database, English"));
    // The language belongs to the program, not to this window, and would otherwise carry over into
    // the next test.
    s.w.SetLanguage(0);
}

void TestMainWindow::hoverSwapNeverEnablesADisabledPair() {
    Started s;
    QVERIFY(s.exposed());
    wireAll(s.w);
    // Closing without an open session is allowed and leaves the log-on pair enabled and the
    // log-off pair disabled.
    s.w.VerbindungSchliessenClick();
    QToolButton* logonOpen = s.w.Button("BtnLogonOpen");
    QToolButton* logonClose = s.w.Button("BtnLogonClose");
    QToolButton* logoffOpen = s.w.Button("BtnLogoffOpen");
    QToolButton* logoffClose = s.w.Button("BtnLogoffClose");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(logoffOpen, &enter); // disabled: no swap
    QVERIFY(!logoffClose->isEnabled());
    QVERIFY(!s.w.PbxSessionOpen());
    // An enabled button does swap: the highlighted one takes its place and is enabled as well, and
    // the leave brings the first one back.
    QApplication::sendEvent(logonOpen, &enter);
    QVERIFY(logonClose->isVisible() && logonClose->isEnabled());
    QVERIFY(!logonOpen->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(logonClose, &leave);
    QVERIFY(logonOpen->isVisible() && logonOpen->isEnabled());
    // With a session the highlighted log-off button keeps the session open.
    s.w.SetSessionOpenedState();
    QApplication::sendEvent(logoffOpen, &enter);
    QVERIFY(logoffClose->isEnabled());
    QVERIFY(s.w.PbxSessionOpen());
}

void TestMainWindow::outputAndBatchModes() {
    Started s;
    QVERIFY(s.exposed());
    QAction* pexon = s.w.findChild<QAction*>("mnuPexon");
    QAction* file = s.w.findChild<QAction*>("mnuFile");
    QAction* macro = s.w.findChild<QAction*>("mnuVonLinkora");
    QAction* direct = s.w.findChild<QAction*>("mnuVonZDV");
    // Every start runs batches as link macros and records it.
    QVERIFY(macro->isChecked() && !direct->isChecked());
    // The stored value is 0 for batches run as link macros and 1 for batches run directly. The
    // file is opened anew for each check, so the value is known to be on disk.
    QCOMPARE(IniFile(s.ini()).ReadInteger("Properties", "AMOSTAPEL", -5), 0);
    s.w.ChangeSendAMO(true);
    QCOMPARE(IniFile(s.ini()).ReadInteger("Properties", "AMOSTAPEL", -5), 1);
    // False means output to Pexon, where the batch mode is direct.
    s.w.SetOutputMode(false);
    QVERIFY(pexon->isChecked() && !file->isChecked() && direct->isChecked());
    // Output to a file follows the stored batch mode.
    s.w.SetOutputMode(true);
    QVERIFY(file->isChecked() && direct->isChecked() && !macro->isChecked());
    // Stores the other batch mode first; the next call for output to a file then has to tick the
    // macro item instead of the direct one.
    s.w.ChangeSendAMO(false);
    s.w.SetOutputMode(true);
    QVERIFY(macro->isChecked() && !direct->isChecked());
}

void TestMainWindow::progressDisplay() {
    Started s;
    QVERIFY(s.exposed());
    auto* gauge = s.w.findChild<QProgressBar*>("Gauge");
    auto* stat = s.w.findChild<QLabel*>("LabelStat");
    s.w.ShowProgress();
    QVERIFY(gauge->isVisible() && stat->isVisible());
    // The two texts are joined as they are, so the blank before the 3 has to come from the caller.
    s.w.SetProgress("Knoten", " 3", 40);
    QCOMPARE(stat->text(), QString("Knoten 3"));
    QCOMPARE(gauge->value(), 40);
    // A value of -1 changes the text alone and leaves the gauge at 40.
    s.w.SetProgress("Weiter", "", -1);
    QCOMPARE(gauge->value(), 40);
    s.w.ShowGeneratedNode("N1");
    QCOMPARE(s.w.findChild<QLineEdit*>("edtGenNode")->text(), QString("N1"));
    // Showing the next node sets the gauge back from 40 to 0.
    QCOMPARE(gauge->value(), 0);
    s.w.HideGeneratedNode();
    s.w.HideProgress();
    QVERIFY(!gauge->isVisible() && !stat->isVisible());
    QVERIFY(!s.w.findChild<QLineEdit*>("edtGenNode")->isVisible());
}

void TestMainWindow::noInfoShowsNoWindows() {
    Started s;
    QVERIFY(s.exposed());
    // The introduction windows come up from the event loop after the first show. The wait gives
    // them time to appear if they were going to.
    QTest::qWait(50);
    QVERIFY(!s.w.SplashPending);
    QVERIFY(!s.info.isVisible());
    QVERIFY(!s.start.isVisible());
    QVERIFY(!s.w.Timer->isActive());
}

void TestMainWindow::aboutBoxClosesAfterTimer() {
    // Without /NOINFO both windows are shown at the start, and the about box is timed.
    Started s({"/NOWTS"});
    QVERIFY(s.exposed());
    // Waits instead of checking at once, because the windows appear some time after the main
    // window is exposed.
    QTRY_VERIFY(s.info.isVisible());
    QVERIFY(s.start.isVisible());
    QCOMPARE(s.w.Timer->interval(), 1500);
    QVERIFY(s.w.Timer->isActive());
    // Side by side around the screen's middle.
    QVERIFY(s.info.x() + s.info.width() <= s.start.x());
    // The timer runs for 1500 ms, so 3000 ms leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!s.info.isVisible(), 3000);
    QVERIFY(!s.w.Timer->isActive());
    // The timer closes the about box only; the introduction stays until the user closes it.
    QVERIFY(s.start.isVisible());
}

void TestMainWindow::withoutIntroductionAboutBoxIsCentred() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS"});
    IniFile ini(Program().WorkDir + "ZDV.INI");
    // The setting has to be on disk before the window is shown, so this test cannot begin with
    // Started.
    ini.WriteBool("Desktop", "Info", false);
    ini.UpdateFile();
    TFormInfo info;
    TFormStart start;
    // Declared after the two windows it is given and therefore destroyed before them.
    TFormMain w;
    // Gives the main window these two objects to show, so the test can look at the very windows
    // that appear.
    w.Windows().Use(&info);
    w.Windows().Use(&start);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(info.isVisible());
    QVERIFY(!start.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(info.x(), (screen.width() - info.width()) / 2);
    w.close();
}

void TestMainWindow::windowIsOneToolBarHigh() {
    Started s;
    QVERIFY(s.exposed());
    const int h = s.w.height();
    // Asks for 300 more in height and gets none: the height is fixed, and only the width can
    // change.
    s.w.resize(s.w.width(), h + 300);
    QCOMPARE(s.w.height(), h);
    QVERIFY(h < 100);
}

// The first half starts with stored positions that lie off the screen, the second reads what the
// window has made of the file, including the defaults for keys that were never there.
void TestMainWindow::freshSettingsAndClamping() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS", "/NOINFO"});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    IniFile ini(Program().WorkDir + "ZDV.INI");
    ini.WriteInteger("Desktop", "MW_W", 760);
    // With a width of 760 this left edge would put 660 of the window beyond the right border. The
    // window is moved back until its right edge meets the border, at the screen width less 760.
    ini.WriteInteger("Desktop", "MW_L", screen.width() - 100);
    // A top of -20 lies above the screen and becomes 0.
    ini.WriteInteger("Desktop", "MW_T", -20);
    // Below the smallest height that is accepted; it is stored as 100 after the run.
    ini.WriteInteger("Terminal", "SPLIT_H", 10);
    ini.UpdateFile();
    {
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.width(), 760);
        QCOMPARE(w.x(), screen.width() - 760);
        QCOMPARE(w.y(), 0);
        w.close();
    }
    // Read only after the window has closed, because closing is what saves the settings.
    const IniFile after(Program().WorkDir + "ZDV.INI");
    QCOMPARE(after.ReadInteger("Terminal", "SPLIT_H", -5), 100);
    // From here on the keys were missing from the file, so the values are the defaults the program
    // filled in.
    QCOMPARE(after.ReadInteger("PinRandom", "CPIN", -5), 1);
    QCOMPARE(after.ReadInteger("PinRandom", "XPIN", -5), 1);
    QCOMPARE(after.ReadInteger("User", "MaxAnz", -5), 127);
    QCOMPARE(after.ReadInteger("Pexon", "PEXON_W", -5), 400);
    QCOMPARE(after.ReadInteger("Terminal", "TERM_W", -5), 409);
    QCOMPARE(after.ReadInteger("Editor", "EDIT_H", -5), 330);
    QVERIFY(after.ReadBool("Desktop", "Info", false));
}

void TestMainWindow::languageItems() {
    Started s;
    QVERIFY(s.exposed());
    auto german = s.w.findChild<QAction*>("mnuGerman");
    auto english = s.w.findChild<QAction*>("mnuEnglish");
    // The language in use is ticked and disabled both in the menu and on the tool bar, so it
    // cannot be chosen twice.
    QVERIFY(german->isChecked() && !german->isEnabled() && !s.w.IsCommandEnabled("BtnGerman"));
    QVERIFY(english->isEnabled() && s.w.IsCommandEnabled("BtnEnglish"));
    s.w.Button("BtnEnglish")->click();
    QCOMPARE(Program().LanguageIndex, 1);
    QVERIFY(english->isChecked() && !english->isEnabled() && !s.w.IsCommandEnabled("BtnEnglish"));
    QVERIFY(!german->isChecked() && german->isEnabled() && s.w.IsCommandEnabled("BtnGerman"));
    // The choice is stored at once and does not wait for the window to close.
    QCOMPARE(Program().Settings().ReadInteger("Properties", "LANGUAGE"), 1);
    german->trigger();
    QCOMPARE(Program().LanguageIndex, 0);
    // The language is stored at shutdown as well.
    s.w.Button("BtnEnglish")->click();
    s.w.close();
    QCOMPARE(IniFile(s.ini()).ReadInteger("Properties", "LANGUAGE", -5), 1);
    // The action still works after the close and sets the program back to German for the next
    // test.
    german->trigger();
}

void TestMainWindow::helpShowsThePagesOfTheLanguage() {
    Started s;
    QVERIFY(s.exposed());
    // The pages are written after the window has started, so they are looked for only when help is
    // asked for.
    TestEnvironment::WriteFile(s.env.ProgramDir() + "help/Deutsch/index.html", "<h1>Inhalt</h1>");
    TestEnvironment::WriteFile(s.env.ProgramDir() + "help/Englisch/index.html", "<h1>Contents</h1>");
    s.w.SetLanguage(0);
    s.w.Button("BtnHelp")->click();
    auto* browser = s.w.findChild<QTextBrowser*>("Browser");
    QVERIFY(browser && browser->isVisible());
    QVERIFY(browser->toPlainText().contains("Inhalt"));
    s.w.SetLanguage(1);
    // The second call comes from the menu and has to fill the browser already open; the pointer
    // found above is used again.
    s.w.findChild<QAction*>("mnuContents")->trigger();
    QVERIFY(browser->toPlainText().contains("Contents"));
    s.w.SetLanguage(0);
}

// A later show (after the window was hidden) re-reads the settings and does nothing of the first show again.
void TestMainWindow::laterShowRereadsSettingsOnly() {
    Started s;
    QVERIFY(s.exposed());
    // Both values differ from those of a fresh start, so the ticks below can only come from
    // reading the settings again.
    Program().Settings().WriteInteger("Properties", "OUTPUT", 0);
    Program().Settings().WriteInteger("Properties", "AMOSTAPEL", 1);
    // A first show would reset the open node. That its path is still "/x" below shows that the
    // later show does not.
    SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, "N", "/x"));
    s.w.hide();
    s.w.show();
    QVERIFY(s.w.findChild<QAction*>("mnuPexon")->isChecked());
    QVERIFY(s.w.findChild<QAction*>("mnuVonZDV")->isChecked());
    QCOMPARE(Program().Settings().ReadInteger("Properties", "AMOSTAPEL"),
             1);                             // no new start of the batch mode
    QCOMPARE(OpenNodePath(), QString("/x")); // no new start state
    SetCurrentNode(nullptr);
}

void TestMainWindow::launchFileRunsOnceAfterTheFirstShow() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    ParseSwitches({"/NOWTS", "/NOINFO"});
    TFormMain w;
    int runs = 0;
    bool shownFirst = false;
    // The handler is set before the show, because the first show queues the run of the launch
    // file.
    w.RunLaunchFileHandler = [&] {
        ++runs;
        // The caption is set by the first show's own work, so finding it here proves that this
        // work was done before the launch file ran.
        shownFirst = w.windowTitle() == "Cordavo-QMXV7.0";
    };
    w.show();
    QCOMPARE(runs, 0); // queued, not run inside the show
    QTRY_COMPARE(runs, 1);
    QVERIFY(shownFirst);
    w.hide();
    w.show();
    // Gives a second run, if one had been queued, the time to happen before the count is checked.
    QTest::qWait(20);
    QCOMPARE(runs, 1);
    w.close();
}

// An unattended start does the first show's work without showing the window or painting its glyphs; a
// launch file that places the window shows it whole, where it says.
void TestMainWindow::unattendedStartShowsTheWindowOnlyWhenPlaced() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    // The launch file is only named and need not exist, since the handler below takes the place of
    // the real run.
    ParseSwitches({"/NOWTS", "/NOINFO", "/SilentMode", "Launch.xml"});
    QVERIFY(Program().IsSwitchSet(Switch::SilentMode));
    {
        TFormMain w;
        int runs = 0;
        w.RunLaunchFileHandler = [&] { ++runs; };
        w.StartUnshown();
        QTRY_COMPARE(runs, 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.windowTitle(), QString("Cordavo-QMXV7.0"));
        auto* info = w.findChild<QToolButton*>("BtnInfo");
        // Without a show no glyphs are painted, which the empty icon proves.
        QVERIFY(info && info->icon().isNull());

        // The order is top, then left, so 40 and 50 give the point (50, 40).
        MainWindowLaunchHooks(&w).PlaceMainWindow(40, 50);
        QVERIFY(w.isVisible());
        QVERIFY(!info->icon().isNull());
        QCOMPARE(w.pos(), QPoint(50, 40));
        // Showing the window afterwards must not start the launch file a second time.
        QCOMPARE(runs, 1);
        w.close();
    }
    // Switches hold for the whole program, so the silent mode is taken back once the window is
    // gone.
    ParseSwitches({"/NOWTS", "/NOINFO"});
}

namespace {
// A node that can be generated, in a working directory of its own, and the program started unattended on its
// launch file, answering by rule, until the case ends.
struct UnattendedStart {
    // Declared first and so destroyed last: the other members rely on its environment and working
    // directory.
    NodeStoreFixture fx;
    RuleUserInterface rules;
    TLaunchXMLFile launch;
    explicit UnattendedStart(const QString& command) {
        fx.AddSmallGeneratableNode(1, "Anlage1", 7);
        // Has to stand before ParseSwitches, or the program would start without this working
        // directory.
        Registry::WriteString(kSettingsKey, kWorkDirValue, WithoutTrailingSlash(fx.WorkDirectory()));
        launch.SetDatabaseName("Anlage1");
        launch.SetCommandName(command);
        ParseSwitches({"/NOWTS", "/NOINFO", "/SilentMode", "Launch.xml"});
        InstallUserInterface(&rules);
    }
    ~UnattendedStart() {
        // The program holds only a pointer to the rules, so it is cleared before they are
        // destroyed.
        InstallUserInterface(nullptr);
        ParseSwitches({"/NOWTS", "/NOINFO"});
    }
    // Starts the run of the launch file; true once it has ended.
    bool Run(LaunchRunHost& host) {
        // The file is written here and not in the constructor, so a test can still add arguments
        // and a position to the launch beforehand.
        if (!launch.SaveToFile(fx.WorkDirectory() + "Launch.xml")) return false;
        // Has to exist before Start, or an end reported inside that call would be missed.
        QSignalSpy closed(&host, &LaunchRunHost::Closed);
        host.Start();
        // The count comes first because wait looks only for a further signal. A run that has
        // already ended would otherwise wait the full 30 seconds and fail.
        return closed.count() == 1 || closed.wait(30000);
    }
};

// Hidden windows count too, as topLevelWidgets lists them all. A main window that was made but not
// shown is therefore noticed.
int mainWindows() {
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<const QMainWindow*>(w) != nullptr;
    return n;
}
} // namespace

// The same missing dialog is opened with and without a position, so the position alone makes the
// difference between a window and none.
void TestMainWindow::unattendedRunMakesTheWindowOnlyWhenNeeded_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("exit");
    QTest::newRow("generation into a file") << "GENERATE"
                                            << "" << int(LaunchExit::Done);
    QTest::newRow("dialog this program lacks") << "OPEN_DIALOG"
                                               << "" << int(LaunchExit::CommandFailed);
    QTest::newRow("window placed") << "OPEN_DIALOG"
                                   << "40x50" << int(LaunchExit::CommandFailed);
}

// A run makes no main window unless its launch file places it: a generation into a file and a dialog this
// program does not have need none; a placed window is shown where the file says and saved from there.
void TestMainWindow::unattendedRunMakesTheWindowOnlyWhenNeeded() {
    QFETCH(QString, command);
    QFETCH(QString, position);
    QFETCH(int, exit);
    UnattendedStart start(command);
    // The file has no window position, so one found after the run must have been saved by it.
    QVERIFY(TestEnvironment::WriteFile(start.fx.WorkDirectory() + "ZDV.INI", "[Properties]\r\nOUTPUT=1\r\n"));
    const QString target = start.fx.Env().Root() + "/First.amo";
    start.launch.SetMainFormPosition(position);
    start.launch.AddArgument("Type", "First");
    start.launch.AddArgument("Net", "False");
    start.launch.AddArgument("FileName", target);
    start.launch.AddArgument("Name", "NOTHING");

    QCOMPARE(mainWindows(), 0);
    // Declared outside the block, because it is read again after the host is gone.
    LaunchRunResult outcome;
    {
        const QStringList startMessages;
        LaunchRunHost host(&startMessages, &outcome);
        QVERIFY(start.Run(host));
        QVERIFY2(outcome.ran, qPrintable(outcome.failure));
        QCOMPARE(int(outcome.exit), exit);
        const bool placed = !position.isEmpty();
        // A window made during the run stays until the host goes.
        QCOMPARE(mainWindows(), placed ? 1 : 0);
        QCOMPARE(host.Window() != nullptr, placed);
        if (placed) {
            QCOMPARE(host.Window()->pos(), QPoint(50, 40));
            // The glyphs are made by the first show.
            QVERIFY(!host.Window()->findChild<QToolButton*>("BtnInfo")->icon().isNull());
        }
        // The position has been saved by the time the run ends, while the host and its window
        // still exist. Without a window the defaults of -1 remain.
        const IniFile ini(start.fx.WorkDirectory() + "ZDV.INI");
        QCOMPARE(ini.ReadInteger("Desktop", "MW_L", -1), placed ? 50 : -1);
        QCOMPARE(ini.ReadInteger("Desktop", "MW_T", -1), placed ? 40 : -1);
    }
    if (command == "GENERATE")
        QVERIFY(TestEnvironment::ReadFile(target).contains("EINR-QBRQ:LTG="));
    else
        QCOMPARE(outcome.failure, QString("this dialog is not available in this program: NOTHING"));
}

// The board editor needs the main window: made after the node opened, it shows that node and its commands.
void TestMainWindow::windowMadeForTheBoardEditorShowsTheOpenNode() {
    UnattendedStart start("OPEN_DIALOG");
    start.launch.AddArgument("Name", "MODULES");
    LaunchRunResult outcome;
    LaunchRunHost host(nullptr, &outcome);
    QString caption;
    bool generationEnabled = false;
    // Declared after the host and the variables its function refers to, so it is destroyed before
    // them.
    QTimer editorOpen;
    // The editor is modal and holds up the run, so the window has to be examined from a timer.
    // Each tick looks for the editor and the main window and returns when one of them is not there
    // yet.
    connect(&editorOpen, &QTimer::timeout, this, [&] {
        auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!editor || !host.Window()) return;
        caption = host.Window()->windowTitle();
        generationEnabled = host.Window()->IsCommandEnabled("mnuGenerateNew");
        // Ends the editor and lets the run go on; without it the wait for the end would run out.
        editor->done(QDialog::Rejected); // the board's own questions are not what this is about
    });
    // Started before Run, which does not return until the run has ended.
    editorOpen.start(10);
    QVERIFY(start.Run(host));
    // Leaving the editor without accepting still counts as a command carried out.
    QCOMPARE(int(outcome.exit), int(LaunchExit::Done));
    QCOMPARE(outcome.command, QString("OPEN_DIALOG MODULES"));
    QCOMPARE(caption, QString("Cordavo-QMXV7.0: Anlage1"));
    QVERIFY(generationEnabled);
}

// Opening a node database (database layer) drives the window through the hooks it installs.
void TestMainWindow::openingADatabaseReachesTheWindow() {
    {
        // The window lives in this block, so that the check after it can see the hooks removed
        // again with the window.
        Started s;
        QVERIFY(s.exposed());
        wireAll(s.w);
        const NodeDbWindow& hooks = InstalledNodeDbWindow();
        QVERIFY(hooks.SetDatabaseState && hooks.SetNoDatabaseState && hooks.LoadVersionLimits &&
                hooks.CloseLinkSession);
        // The node has to be set first, since the hook tells the window only that there is one.
        Started::OpenNode("N");
        hooks.SetDatabaseState(true);
        QVERIFY(s.w.IsCommandEnabled("BtnGenerateNew"));
        s.w.SetSessionOpenedState();
        // The hook ends the session through the window, as the user's own log-off would.
        hooks.CloseLinkSession();
        QVERIFY(!s.w.PbxSessionOpen());
        hooks.SetNoDatabaseState();
        QVERIFY(!s.w.IsCommandEnabled("BtnGenerateNew"));
        // Nothing exists at this path, so reading the limits has to fail. The hook then returns
        // false and shows exactly one error message.
        SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, "N", s.env.Root() + "/nothing"));
        const qsizetype before = s.ui.Messages().size();
        QVERIFY(!hooks.LoadVersionLimits()); // reported, not thrown
        QCOMPARE(s.ui.Messages().size(), before + 1);
        QCOMPARE(s.ui.Messages().last().kind, MessageKind::Error);
        SetCurrentNode(nullptr);
    }
    QVERIFY(!InstalledNodeDbWindow().SetDatabaseState);
}

void TestMainWindow::commandErrorsAreReportedAndTheWindowCarriesOn() {
    Started s;
    QVERIFY(s.exposed());
    // The start may have left messages of its own, so only the increase is compared.
    const qsizetype before = s.ui.Messages().size();
    int runs = 0;
    // Throws a store error on the first run and a standard exception on the second, so both kinds
    // pass through the same reporting.
    s.w.WireCommand(s.w.Button("BtnUser"), [&runs] {
        ++runs;
        if (runs == 1) throw StoreError("database is locked", 5);
        throw std::runtime_error("out of range");
    });
    QToolButton* button = s.w.Button("BtnUser");
    // Sends the signal itself instead of calling click(), which does nothing on a disabled button.
    Q_EMIT button->clicked();
    QCOMPARE(s.ui.Messages().size(), before + 1);
    QCOMPARE(s.ui.Messages().last().kind, MessageKind::Error);
    QCOMPARE(s.ui.Messages().last().text, QString("database is locked"));
    // The window is still there and the next command runs and is reported the same way.
    Q_EMIT button->clicked();
    // The second run proves that the first error did not cut the button off from its handler.
    QCOMPARE(runs, 2);
    QCOMPARE(s.ui.Messages().last().text, QString("out of range"));
    QVERIFY(s.w.isVisible());
}

void TestMainWindow::wrongCommandNameFailsAtStartUp() {
    Started s;
    // What the constructor checks holds for the names the window's tables use.
    s.w.CheckCommandNames(TFormMain::NamesInTables());
    bool thrown = false;
    try {
        // One right and one wrong name: the message has to give the wrong one and leave out the
        // other, so that it points to the mistake.
        s.w.CheckCommandNames({"mnuInfo", "mnuNoSuchItem"});
    } catch (const std::logic_error& e) {
        thrown = true;
        QVERIFY(QString::fromUtf8(e.what()).contains("mnuNoSuchItem"));
        QVERIFY(!QString::fromUtf8(e.what()).contains("mnuInfo"));
    }
    // Without this flag the test would also pass if no exception came at all.
    QVERIFY(thrown);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
