// The real main window follows its command table in every state: every menu, item and tool button of the
// window (found by walking the window, so a new one the table lacks fails), enabled and shown exactly as the
// table says for the state the test drove it into. Also the menu tree with its captions, and the hints.
#include "StartedMainWindow.h"
#include "core/app/MainCommands.h"
#include "core/db/NodeSession.h"
#include "support/StubNodeFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace cordavo;
using namespace cordavo::test;

namespace {
using Started = StartedMainWindow;

// Brings the window into the database state without a node store. The session and its read-only
// flag have to be in place before SetDatabaseState, because the window takes the lock from the
// current node at that call.
void openNode(TFormMain& w, bool readOnly) {
    SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, "N", "/x/Data/User1.DB"));
    CurrentNode()->SetReadOnly(readOnly);
    w.SetDatabaseState(true);
}

// Every command the window has, by object name: menus (their actions), named items and separators, tool
// buttons.
QHash<QString, QObject*> windowCommands(TFormMain& w) {
    // Keyed by name, so an action met in the menus and again among the window's children counts
    // once: the later insert replaces the earlier one with the same object.
    QHash<QString, QObject*> found;
    // Everything the menus offer has a name (Qt's own menus, such as the menu bar's overflow, are not
    // reachable from the menu bar).
    QList<QWidget*> menus{w.menuBar()};
    // Goes through the menus level by level. Submenus are added to the list while the loop runs,
    // which is sound because the loop iterates over the actions of the menu just taken out, not
    // over the list that grows.
    while (!menus.isEmpty())
        for (QAction* a : menus.takeFirst()->actions()) {
            if (a->menu()) menus << a->menu();
            // An entry that opens a submenu goes by the name of its menu, yet the stored object is
            // the entry's action. The table's state for a menu such as mnuDatei is therefore
            // compared with the action that shows it.
            const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
            // A separator without a name is mere decoration; one with a name is in the table,
            // because it is shown and hidden with its group.
            if (a->isSeparator() && name.isEmpty()) continue;
            // The entry is still inserted, under the empty name, so that the comparison with the
            // table fails on it and the warning tells which caption it was.
            if (name.isEmpty()) qWarning() << "unnamed menu entry" << a->text();
            found.insert(name, a);
        }
    // Catches actions that belong to the window but hang in no menu. Unnamed ones are passed over
    // here, since Qt makes some of its own.
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty()) found.insert(a->objectName(), a);
    // A tool button without a name is not passed over: it lands under the empty name and fails the
    // comparison.
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (!b->objectName().startsWith("qt_")) found.insert(b->objectName(), b); // not Qt's own
    return found;
}

// The German captions of the menu tree in menu order, separators left out.
const QList<QPair<QString, QStringList>>& menuTree() {
    // Each entry joins name and caption as "name=caption", so one comparison covers both. Blanks
    // count too, as the one at the end of "&Einstellungen " shows. The list is built at the first
    // call and lives on, which keeps the returned reference valid.
    static const QList<QPair<QString, QStringList>> tree = {
        {"MainMenu",
         {"mnuDatei=&Datei", "MenuQMX=&Cordless", "MenuPexon=&Pexon", "mnuNetze=&Netze",
          "mnuSettings=&Einstellungen ", "mnuHelp=&?"}},
        {"mnuDatei",
         {"mnuDBSelect=Datenbank &auswählen ...", "mnuDB=Datenbanken &verwalten ...",
          "mnuExecZdvQmx2V3=Start Cordavo-QMXV2.3", "mnuExecZdvQmx3V0=Start Cordavo-QMXV3.0",
          "mnuExecZdvQmx7V0=Start Cordavo-QMXV7.0", "mnuEnd=&Beenden"}},
        {"MenuQMX",
         {"itmPexonVerbindung=&Pexon Verbindung", "mnuQMXConfig=Cordless &Umgebung ...",
          "mnuGlobal=&Globale Einstellungen ...", "mnuBasestations=&Baugruppen und Basisstationen ...",
          "itmUser=&Teilnehmer ...", "itmBothUser=&Teilnehmer ...",
          "mnuPlandor=P&landor Daten importieren ...", "mnISS=ISS", "mnuView=Üb&ersicht",
          "mnuStat=&Statistik ..."}},
        {"itmPexonVerbindung", {"VerbindungOeffnen=Öffnen ...", "VerbindungSchliessen=Schließen"}},
        {"itmBothUser", {"itmUserV22=V2&2 Standard", "itmUserV23=V2&3 Standard"}},
        {"mnuView",
         {"mnuViewBRQ=&Baugruppen ...", "mnuViewBasestations=B&asisstationen ...",
          "mnuViewUser=&Teilnehmer ..."}},
        {"MenuPexon",
         {"mnuTerminal=&Terminalemulation", "mnuAMOexec=AMO Stapel an Pexon &senden ...",
          "mnuAMOedit=AMO Stapel &editieren ...", "mnuGenerateNew=Erst&generierung ...",
          "mnuGenerateDelta=&Delta-Generierung ...", "OptimizeBRQBCommands1=BRQB Kommandos optimieren",
          "mnuUpgrade=&Upgrade ...", "DBUpgradeMnu=DB-Upgrade",
          "UndoUpgradeV30V201=D&B-Aufruestung in Pexon rueckgaengig machen ",
          "mnuUpload=Up&load   ( NRVX --> ZDV ) ...", "mnuGruppe=Gruppen Prüfung ...",
          "mnuplaus=Plausibilitätsprüfung der NA", "MenuMdcEinschalten=&MDC einschalten",
          "mnuAnmeld=&Anmeldefenster öffnen", "itmBSOverload=&Overload von Basisstationen..."}},
        {"mnuNetze", {"mnuNetConfig=Netz&konfiguration ..."}},
        {"mnuSettings",
         {"mnuSprache=&Sprache", "Dru1=&Drucker ...", "mnuWorkingDir=Arbeits&verzeichnis ...",
          "mnuConfigBSTrace=&BS-Trace", "mnuConfigTrace=BRQ-&Trace", "mnuOptoffline=Offline", "mnuTest=Test",
          "itmDevOnly=Entwicklungsspezifika", "DebugLog=Debug Log", "mnuOutput=&Ausgabe",
          "mnuVonLinkora=AMO-Stapel extern als Linkora-&Makro", "mnuVonZDV=AMO-Stapel direkt von &ZDV"}},
        {"mnuSprache", {"mnuGerman=&Deutsch", "mnuEnglish=&Englisch"}},
        {"mnuOutput", {"mnuPexon=&Pexon", "mnuFile=&Datei"}},
        {"mnuHelp", {"mnuStart=&Einführung", "mnuContents=&Inhalt", "mnuInfo=I&nfo"}},
    };
    return tree;
}
} // namespace

// Lets the expected state travel in a column of test data. The macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(cordavo::MainWindowState)

class TestMainMenus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsFollowTheTable_data();
    void commandsFollowTheTable();
    void everyWorkingCommandHasItsHandler();
    void menuTreeAndCaptions();
    void toolButtonHints();
    void globalSettingsByCordlessVersion_data();
    void globalSettingsByCordlessVersion();
};

// Each row holds the switches, the steps as words separated by blanks, and the state they should
// lead to. The variable s is changed from row to row and copied into the row as it stands, so
// moving a row or an assignment changes what the later rows expect.
void TestMainMenus::commandsFollowTheTable_data() {
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<MainWindowState>("expected");
    const QStringList plain = {"/NOWTS", "/NOINFO"};
    // Fields not named here keep their defaults, so a row states only what differs from a plain
    // start.
    auto state = [](MainDbState db, bool readOnly = false) {
        MainWindowState s;
        s.db = db;
        s.readOnly = readOnly;
        return s;
    };
    QTest::newRow("start") << plain << "" << state(MainDbState::Start);
    QTest::newRow("no database") << plain << "nodb" << state(MainDbState::NoDatabase);
    QTest::newRow("database") << plain << "db" << state(MainDbState::Database);
    QTest::newRow("read-only database") << plain << "ro" << state(MainDbState::Database, true);
    // The lock outlasts the node: after "ro nodb" the expected state is still read-only, while "ro
    // db" opens a writable node and so clears it.
    QTest::newRow("read-only, then none") << plain << "ro nodb" << state(MainDbState::NoDatabase, true);
    QTest::newRow("read-only, then writable") << plain << "ro db" << state(MainDbState::Database);

    MainWindowState s = state(MainDbState::Database);
    s.pbxSession = true;
    QTest::newRow("PBX session") << plain << "db session" << s;
    s.hoverLogoff = true;
    QTest::newRow("PBX session, pointer on log-off") << plain << "db session hoverlogoff" << s;
    s = state(MainDbState::Database);
    // Closing while the pointer is on the log-off button has to clear both the session and the
    // highlight, so the expected state is that of a plain database.
    QTest::newRow("session closed") << plain << "db session hoverlogoff close" << s;
    s = state(MainDbState::Start);
    s.hoverLogon = true;
    QTest::newRow("pointer on log-on") << plain << "hoverlogon" << s;
    s.hoverLogon = false;
    QTest::newRow("pointer off log-on again") << plain << "hoverlogon leavelogon" << s;
    // At this point s is the plain start state again: without a session the log-off button is
    // disabled, and the pointer must not highlight it.
    QTest::newRow("pointer on the disabled log-off") << plain << "hoverlogoff" << s;

    s = state(MainDbState::Database);
    s.terminalShown = true;
    QTest::newRow("terminal shown") << plain << "db terminal" << s;
    s.terminalShown = false;
    QTest::newRow("terminal closed") << plain << "db terminal noterminal" << s;

    s = state(MainDbState::Start);
    s.language = 1;
    QTest::newRow("English") << plain << "english" << s;
    s = state(MainDbState::Start);
    s.olderBuild = true;
    // The older behaviour is reached by the switch /V30 here, not by another build profile.
    QTest::newRow("older build") << QStringList{"/NOWTS", "/NOINFO", "/V30"} << "" << s;
    s = state(MainDbState::Start);
    s.developer = true;
    s.bothSubscriberEditors = true;
    QTest::newRow("/DEV /TLN") << QStringList{"/NOWTS", "/NOINFO", "/DEV", "/TLN"} << "" << s;

    s = state(MainDbState::Database);
    s.mdcShown = true;
    QTest::newRow("MDC offered") << plain << "db mdc" << s;
    s.mdcOn = true;
    QTest::newRow("MDC switched on") << plain << "db mdcon" << s;
    // Without a database the MDC item stays offered but is no longer ticked as on; only mdcOn and
    // the database state change.
    s.mdcOn = false;
    s.db = MainDbState::NoDatabase;
    QTest::newRow("MDC offered, then no database") << plain << "db mdc nodb" << s;
    s = state(MainDbState::Database);
    // The step "mdcold" passes version 1 where "mdc" passes 7, and the item must then stay hidden
    // as in a plain database state.
    QTest::newRow("MDC of an older cordless version") << plain << "db mdcold" << s;
}

// Carries out the steps from left to right, then compares window and table in both directions:
// each command found is struck from the table's names, and a name left over at the end is one the
// window lacks.
void TestMainMenus::commandsFollowTheTable() {
    QFETCH(QStringList, switches);
    QFETCH(QString, steps);
    QFETCH(MainWindowState, expected);
    Started s(switches);
    QVERIFY(QTest::qWaitForWindowExposed(&s.w));
    TFormMain& w = s.w;
    // One enter and one leave event serve all steps; sendEvent delivers at once and does not take
    // ownership, so they can live on the stack.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // An empty text gives no steps, which is how the rows for the state after the start work.
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        // A word that matches none of these lines does nothing and raises no error, so a new step
        // needs its own line here.
        if (step == "nodb") w.SetNoDatabaseState();
        if (step == "db") openNode(w, false);
        if (step == "ro") openNode(w, true);
        if (step == "session") w.SetSessionOpenedState();
        if (step == "close") w.VerbindungSchliessenClick();
        if (step == "hoverlogon") QApplication::sendEvent(w.Button("BtnLogonOpen"), &enter);
        // The leave goes to the other button of the pair, because that is the one under the
        // pointer after the swap.
        if (step == "leavelogon") QApplication::sendEvent(w.Button("BtnLogonClose"), &leave);
        if (step == "hoverlogoff") QApplication::sendEvent(w.Button("BtnLogoffOpen"), &enter);
        if (step == "terminal") w.SetTerminalShown(true);
        if (step == "noterminal") w.SetTerminalShown(false);
        if (step == "english") w.SetLanguage(1);
        if (step == "mdc") w.UpdateMdcMenu(7, 0, 0);
        if (step == "mdcon") w.UpdateMdcMenu(7, 1, 0);
        if (step == "mdcold") w.UpdateMdcMenu(1, 0, 0);
    }
    const QHash<QString, QObject*> commands = windowCommands(w);
    // A copy that is used up: what the loop does not remove is reported after it.
    QStringList table = MainCommandNames();
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        const QString& name = it.key();
        // Exactly one removal is asked for. None means the table lacks the command, two that it
        // lists it twice.
        QVERIFY2(table.removeAll(name) == 1, qPrintable("not in the command table: " + name));
        const CommandState want = MainCommandState(name, expected);
        bool enabled = false;
        bool shown = false;
        bool wantEnabled = want.enabled();
        if (auto* a = qobject_cast<QAction*>(it.value())) {
            shown = a->isVisible();
            enabled = a->isEnabled();
            // Qt reports a hidden item as disabled (the hidden items' short cuts have their own keys).
            wantEnabled = wantEnabled && want.visible;
            // The table's enabled value says nothing about a separator, so the comparison is made
            // to hold whatever Qt reports.
            if (a->isSeparator()) wantEnabled = enabled; // a separator is only shown or not
        } else {
            // The cast cannot give null, because windowCommands collects nothing but actions and
            // tool buttons.
            auto* b = qobject_cast<QToolButton*>(it.value());
            // Asks for the button's own hidden flag. isVisible would also depend on whether the
            // windows around it are shown.
            shown = !b->isHidden();
            enabled = b->isEnabled();
        }
        QVERIFY2(shown == want.visible, qPrintable(name + (shown ? " shown" : " hidden")));
        QVERIFY2(enabled == wantEnabled, qPrintable(name + (enabled ? " on" : " off")));
    }
    QVERIFY2(table.isEmpty(), qPrintable("not in the window: " + table.join(", ")));
    // The session is asked for apart from the table, since highlighting the log-off button must
    // not make it look closed.
    QCOMPARE(w.PbxSessionOpen(), expected.pbxSession);
}

// Checks both directions: a command whose missing text is empty needs a handler, and one that
// names something missing must not have one. Whoever adds a handler therefore has to clear that
// text in the table as well.
void TestMainMenus::everyWorkingCommandHasItsHandler() {
    Started s({"/NOWTS", "/NOINFO"});
    for (const MainCommand& c : MainCommands()) {
        if (c.kind != CommandKind::Item && c.kind != CommandKind::Button) continue;
        QVERIFY2(s.w.IsCommandWired(c.name) == c.missing.isEmpty(),
                 qPrintable(c.name + (c.missing.isEmpty() ? " has no handler" : " has a handler")));
    }
}

void TestMainMenus::menuTreeAndCaptions() {
    Started s({"/NOWTS", "/NOINFO"});
    for (const auto& [menuName, entries] : menuTree()) {
        // The menu bar is no QMenu and would not be found by that search, so it is taken directly.
        // The cast gives both branches a common type.
        const QWidget* menu =
            menuName == "MainMenu" ? static_cast<QWidget*>(s.w.menuBar()) : s.w.findChild<QMenu*>(menuName);
        QVERIFY2(menu, qPrintable(menuName));
        QStringList shown;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
            shown << name + "=" + a->text();
        }
        // Compares whole lists, so an entry in the wrong place fails just like a wrong caption or
        // a missing entry. Hidden items are listed too, because visibility is not asked for.
        QCOMPARE(shown, entries);
    }
    // Hidden items still answer to their short cuts.
    QCOMPARE(s.w.Action("mnuOptoffline")->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(s.w.Action("mnuTest")->shortcut(), QKeySequence("Ctrl+T"));
    QCOMPARE(s.w.Action("DebugLog")->shortcut(), QKeySequence("Ctrl+L"));
    // A start without stored settings sends output to a file and runs batches as link macros.
    QVERIFY(s.w.Action("mnuFile")->isChecked() && s.w.Action("mnuVonLinkora")->isChecked());
}

void TestMainMenus::toolButtonHints() {
    Started s({"/NOWTS", "/NOINFO"});
    // Both buttons of a hover pair carry the same hint, so it does not change when the pointer
    // swaps them.
    const QList<QPair<QString, QString>> hints = {
        {"BtnSelectDB", "Datenbank auswählen"},
        {"BtnAdminDB", "Datenbanken verwalten"},
        {"BtnQMXConfig", "Cordless Umgebung"},
        {"BtnBasestations", "Baugruppen und Basisstationen"},
        {"BtnGlobal", "Globale Einstellungen"},
        {"BtnUser", "Teilnehmer"},
        {"BtnShowBRQ", "Übersicht: Baugruppen"},
        {"BtnShowBasestations", "Übersicht: Basisstationen"},
        {"BtnShowUser", "Übersicht: Teilnehmer"},
        {"BtnStatistic", "Statistik"},
        {"BtnTerminal", "Terminalemulation"},
        {"BtnExecAMO", "AMO Stapel ausführen"},
        {"BtnUpload", "Upload"},
        {"BtnEditAMO", "AMO Stapel editieren"},
        {"BtnConfigTrace", "Trace-Einstellungen"},
        {"BtnGerman", "German/Deutsch"},
        {"BtnEnglish", "English/Englisch"},
        {"BtnGenerateNew", "Erstgenerierung"},
        {"BtnGenerateDelta", "Delta-Generierung"},
        {"BtnInfo", "Info"},
        {"BtnHelp", "Hilfe"},
        {"BtnExecZdvQmx3V0", "ZDV QMX V3.0"},
        {"BtnExecZdvQmx7V0", "ZDV QMX V7.0"},
        {"BtnLogonOpen", "Linkora starten/Logon zur aktuellen Anlage"},
        {"BtnLogonClose", "Linkora starten/Logon zur aktuellen Anlage"},
        {"BtnLogoffOpen", "Linkora Logoff/beenden"},
        {"BtnLogoffClose", "Linkora Logoff/beenden"},
    };
    // The names alone serve the reverse check: a button of the window without an entry above
    // fails, and the last loop fails on an entry without a button.
    QStringList named;
    for (const auto& [name, hint] : hints)
        named << name;
    for (const QToolButton* b : s.w.findChildren<QToolButton*>())
        if (!b->objectName().startsWith("qt_"))
            QVERIFY2(named.contains(b->objectName()), qPrintable(b->objectName()));
    for (const auto& [name, hint] : hints) {
        QVERIFY2(s.w.Button(name), qPrintable(name));
        QCOMPARE(s.w.Button(name)->toolTip(), hint);
    }
}

// The rows surround the limit between 1 and 2. An empty QVariant is stored as NULL, which is not
// the same as 0: NULL opens the dialog, 0 does not.
void TestMainMenus::globalSettingsByCordlessVersion_data() {
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no version") << QVariant() << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("1") << QVariant(1) << false;
    QTest::newRow("2") << QVariant(2) << true;
    QTest::newRow("7") << QVariant(7) << true;
}

// The global settings exist from cordless version 2 on; a node without a version gets them too.
void TestMainMenus::globalSettingsByCordlessVersion() {
    QFETCH(QVariant, version);
    QFETCH(bool, opens);
    StubNodeFixture node;
    node.Exec("UPDATE GLOBAL SET QMX_VERS = ?", {version});
    ScriptedUserInterface ui;
    TFormMain w;
    // The window is never shown here, so the database state is set by hand to make the menu item
    // available.
    w.SetDatabaseState(true);
    bool opened = false;
    // The timer has to be set before the trigger, because a modal dialog keeps trigger from
    // returning. It fires inside the dialog's own event loop, notes the dialog and closes it, and
    // only then does the test go on.
    QTimer::singleShot(100, [&opened] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    w.Action("mnuGlobal")->trigger();
    // When no dialog opens, trigger returns at once. The wait of 150 ms lets the 100 ms timer fire
    // while the variable it writes to still exists.
    QTest::qWait(150);
    QCOMPARE(opened, opens);
}

QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
