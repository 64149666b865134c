// The main window's command table: which menu items and tool buttons are enabled and shown in every state.
// Each row lists every enabled and every hidden command in full, so a command the table gets wrong in any
// state fails here.
#include "core/app/MainCommands.h"

#include <QSet>
#include <QTest>
#include <stdexcept>

using namespace cordavo;

namespace {
using Names = QStringList;

// These lists are built from one another at start-up, and objects in one source file are
// initialised from top to bottom. A list must therefore stand below every list it is made from, or
// it would be joined from one that is still empty. A name added here also reaches kAlways and
// kReadOnly, and with them every row of enabledAndShown_data.
const Names kFile = {"mnuDatei", "mnuDBSelect", "mnuDB", "mnuEnd", "BtnSelectDB", "BtnAdminDB"};
// Commands that work in every state of the newer build, German interface, no PBX session, no terminal.
const Names kAlways = kFile + Names{"mnuExecZdvQmx3V0",
                                    "BtnExecZdvQmx3V0",
                                    "itmPexonVerbindung",
                                    "VerbindungOeffnen",
                                    "BtnLogonOpen",
                                    "mnuQMXConfig",
                                    "mnuGlobal",
                                    "mnuBasestations",
                                    "itmUser",
                                    "itmBothUser",
                                    "itmUserV23",
                                    "mnISS",
                                    "mnuView",
                                    "mnuViewUser",
                                    "mnuViewBRQ",
                                    "mnuViewBasestations",
                                    "mnuStat",
                                    "MenuPexon",
                                    "mnuTerminal",
                                    "BtnTerminal",
                                    "mnuAMOexec",
                                    "BtnExecAMO",
                                    "mnuAMOedit",
                                    "BtnEditAMO",
                                    "OptimizeBRQBCommands1",
                                    "mnuSeperator1",
                                    "itmBSOverload",
                                    "mnuGruppe",
                                    "mnuNetze",
                                    "mnuNetConfig", // off while the node is read-only
                                    "mnuSettings",
                                    "mnuSprache",
                                    "mnuEnglish",
                                    "BtnEnglish",
                                    "Dru1",
                                    "mnuWorkingDir",
                                    "mnuOptoffline",
                                    "mnuTest",
                                    "itmDevOnly",
                                    "DebugLog",
                                    "mnuOutput",
                                    "mnuHelp",
                                    "mnuStart",
                                    "mnuContents",
                                    "mnuInfo",
                                    "BtnInfo",
                                    "BtnHelp"};
// On in the form description and with a database (the Cordless menu and its buttons whose windows exist).
const Names kEditors = {"MenuQMX",        "BtnQMXConfig",        "BtnBasestations", "BtnGlobal",
                        "BtnUser",        "mnuConfigBSTrace",    "BtnShowUser",     "mnuConfigTrace",
                        "BtnConfigTrace", "BtnShowBasestations", "BtnStatistic",    "BtnShowBRQ"};
// On with a database, also a read-only one.
const Names kSelected = kEditors + Names{"DBUpgradeMnu", "mnuAnmeld", "mnuplaus"};
// On with a database that this copy may write.
const Names kWriting = {"mnuGenerateNew",   "mnuGenerateDelta", "UndoUpgradeV30V201", "BtnGenerateNew",
                        "BtnGenerateDelta", "mnuUpload",        "BtnUpload",          "mnuUpgrade",
                        "mnuPlandor"};
// Hidden and enabled are independent here. itmBothUser, mnuOptoffline, mnuTest, itmDevOnly,
// DebugLog and mnuOutput stand in kAlways as well, so they are expected to be enabled although
// nobody sees them. Taking a name out of one list says nothing about the other.
const Names kHidden = {"mnuExecZdvQmx2V3", "itmBothUser", "MenuMdcEinschalten", "mnuOptoffline",
                       "mnuTest",          "itmDevOnly",  "DebugLog",           "mnuOutput",
                       "mnuVonLinkora",    "mnuVonZDV",   "BtnLogonClose",      "BtnLogoffClose"};

// Works on its own copy of the list, so the shared constants stay as they are. A name in gone that
// the list lacks is passed over without a word; a misspelt one shows up later, because the command
// it was meant to remove is then still expected to be on.
Names without(Names names, const Names& gone) {
    for (const QString& n : gone)
        names.removeAll(n);
    return names;
}
// What stays on while the node is read-only.
const Names kReadOnly = without(kAlways, {"mnuNetConfig"});

// Sets only the database state and the read-only flag; the other fields keep the defaults of
// MainWindowState. Rows that need a session, a language or a pointer position change the returned
// copy afterwards.
MainWindowState withDb(MainDbState db, bool readOnly = false) {
    MainWindowState s;
    s.db = db;
    s.readOnly = readOnly;
    return s;
}
} // namespace

// QTest keeps row values in a QVariant, which needs the type declared to the meta-type system. The
// macro has to stand outside any namespace and ahead of the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(cordavo::MainWindowState)

class TestMainCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCommandOnceWithItsKind();
    // QTest pairs a test with its rows by name: the slot with the _data suffix runs first and
    // fills the table, then the test runs once for each row. Renaming one of the two without the
    // other breaks the pair.
    void enabledAndShown_data();
    void enabledAndShown();
    void rulesOfCommandsNotBuilt_data();
    void rulesOfCommandsNotBuilt();
};

void TestMainCommands::everyCommandOnceWithItsKind() {
    const Names names = MainCommandNames();
    // A set drops duplicates, so the two sizes agree only if no name occurs twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const MainCommand& c : MainCommands()) {
        // The comparison works in both directions: a button without the prefix fails just as a
        // menu item with it does.
        const bool button = c.name.startsWith("Btn");
        QVERIFY2(button == (c.kind == CommandKind::Button), qPrintable(c.name));
    }
    // An unknown name must throw instead of giving a state that is merely off, so a misspelt name
    // cannot pass for a disabled command.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, MainCommandState("mnuNoSuchItem", {}));
}

void TestMainCommands::enabledAndShown_data() {
    // The values streamed into each row must follow this order: state, enabled, hidden. Both lists
    // have the same type, so swapping them would compile and only show as wrong expectations.
    QTest::addColumn<MainWindowState>("state");
    QTest::addColumn<Names>("enabled");
    QTest::addColumn<Names>("hidden");

    QTest::newRow("form description")
        << withDb(MainDbState::FormDescription) << kAlways + kEditors << kHidden;
    QTest::newRow("start") << withDb(MainDbState::Start) << kAlways << kHidden;
    // mnuSeperator1 joins the hidden list but stays in kAlways: without a database it is expected
    // to be enabled and not shown.
    QTest::newRow("no database") << withDb(MainDbState::NoDatabase) << kAlways
                                 << kHidden + Names{"mnuSeperator1"};
    QTest::newRow("database") << withDb(MainDbState::Database) << kAlways + kSelected + kWriting << kHidden;
    // Read-only takes away two things compared with the row above: the whole kWriting group, and
    // mnuNetConfig through kReadOnly.
    QTest::newRow("read-only database")
        << withDb(MainDbState::Database, true) << kReadOnly + kSelected << kHidden;
    // The read-only flag counts even when no database is open. mnuNetConfig is off here but on in
    // the "no database" row, and the flag is the only difference between the two states.
    QTest::newRow("read-only, then none")
        << withDb(MainDbState::NoDatabase, true) << kReadOnly << kHidden + Names{"mnuSeperator1"};

    // During a session VerbindungOeffnen and BtnLogonOpen go off while VerbindungSchliessen and
    // BtnLogoffOpen come on. The hidden list does not change, so BtnLogonOpen is still expected to
    // be visible, only disabled.
    MainWindowState session = withDb(MainDbState::Database);
    session.pbxSession = true;
    // The log-off button stands where the log-on button was; the terminal button waits for the session's end.
    QTest::newRow("PBX session") << session
                                 << without(kAlways, {"VerbindungOeffnen", "BtnLogonOpen", "BtnTerminal"}) +
                                        kSelected + kWriting + Names{"VerbindungSchliessen", "BtnLogoffOpen"}
                                 << kHidden;
    // Both pointer flags are set on purpose. Only the log-off pair may swap, since the log-on pair
    // is disabled in a session: BtnLogonClose stays hidden and BtnLogoffClose takes the place of
    // BtnLogoffOpen.
    session.hoverLogoff = true;
    session.hoverLogon = true;
    QTest::newRow("PBX session, pointer on log-off")
        << session
        << without(kAlways, {"VerbindungOeffnen", "BtnLogonOpen", "BtnTerminal"}) + kSelected + kWriting +
               Names{"VerbindungSchliessen", "BtnLogoffClose"}
        << without(kHidden, {"BtnLogoffClose"}) + Names{"BtnLogoffOpen"};

    // A swap changes both properties of both buttons: BtnLogonOpen becomes disabled and hidden,
    // BtnLogonClose enabled and shown. The menu item VerbindungOeffnen takes no part and stays on.
    MainWindowState hover = withDb(MainDbState::Start);
    hover.hoverLogon = true;
    QTest::newRow("pointer on log-on") << hover << without(kAlways, {"BtnLogonOpen"}) + Names{"BtnLogonClose"}
                                       << without(kHidden, {"BtnLogonClose"}) + Names{"BtnLogonOpen"};
    // The row above already holds its own copy of the state, so the variable can be reused. The
    // log-on flag must be cleared first, or that pair would swap here too.
    hover.hoverLogon = false;
    hover.hoverLogoff = true; // a disabled pair never swaps
    QTest::newRow("pointer on log-off without session") << hover << kAlways << kHidden;

    // Only the two menu items go off. BtnExecAMO and BtnEditAMO remain in the expected list and
    // must stay enabled while the terminal is shown.
    MainWindowState terminal = withDb(MainDbState::Database);
    terminal.terminalShown = true;
    QTest::newRow("terminal shown") << terminal
                                    << without(kAlways, {"mnuAMOexec", "mnuAMOedit"}) + kSelected + kWriting
                                    << kHidden;

    // The entries of the current language go off and those of the other come on. Neither pair is
    // in the hidden list, so the disabled entries remain visible in both languages.
    MainWindowState english = withDb(MainDbState::Start);
    english.language = 1;
    QTest::newRow("English") << english
                             << without(kAlways, {"mnuEnglish", "BtnEnglish"}) +
                                    Names{"mnuGerman", "BtnGerman"}
                             << kHidden;

    // The build changes which start command is enabled, not which is shown: the 3V0 and 7V0
    // entries are visible in either build, and mnuExecZdvQmx2V3 stays hidden in both.
    MainWindowState older = withDb(MainDbState::Start);
    older.olderBuild = true;
    QTest::newRow("older build") << older
                                 << without(kAlways, {"mnuExecZdvQmx3V0", "BtnExecZdvQmx3V0"}) +
                                        Names{"mnuExecZdvQmx7V0", "BtnExecZdvQmx7V0"}
                                 << kHidden;

    // These two switches affect visibility alone, so the enabled list is plain kAlways.
    // itmBothUser and itmUser trade places on screen while both remain enabled.
    MainWindowState switches = withDb(MainDbState::Start);
    switches.developer = true;
    switches.bothSubscriberEditors = true;
    QTest::newRow("/DEV /TLN") << switches << kAlways
                               << without(kHidden, {"itmDevOnly", "itmBothUser"}) + Names{"itmUser"};

    // mdcShown alone decides whether MenuMdcEinschalten is visible. To be enabled it also needs a
    // writable database and mdcOn still false. The following rows break one of these conditions at
    // a time and put the previous one back first, so each failure points to a single rule.
    MainWindowState mdc = withDb(MainDbState::Database);
    mdc.mdcShown = true;
    QTest::newRow("MDC can be switched on")
        << mdc << kAlways + kSelected + kWriting + Names{"MenuMdcEinschalten"}
        << without(kHidden, {"MenuMdcEinschalten"});
    mdc.mdcOn = true;
    QTest::newRow("MDC switched on") << mdc << kAlways + kSelected + kWriting
                                     << without(kHidden, {"MenuMdcEinschalten"});
    mdc.mdcOn = false;
    mdc.readOnly = true;
    QTest::newRow("MDC on a read-only database")
        << mdc << kReadOnly + kSelected << without(kHidden, {"MenuMdcEinschalten"});
    // Read-only is cleared so that the missing database is the only reason for the command to be
    // off; mnuNetConfig is therefore expected to be on again.
    mdc.readOnly = false;
    mdc.db = MainDbState::NoDatabase;
    QTest::newRow("MDC without a database")
        << mdc << kAlways << without(kHidden, {"MenuMdcEinschalten"}) + Names{"mnuSeperator1"};
}

void TestMainCommands::enabledAndShown() {
    QFETCH(MainWindowState, state);
    QFETCH(Names, enabled);
    QFETCH(Names, hidden);
    const Names names = MainCommandNames();
    // The loop below walks the table's names only, so a misspelt entry in an expected list would
    // never be compared there. This check catches it first.
    for (const QString& n : enabled + hidden)
        QVERIFY2(names.contains(n), qPrintable("not a command: " + n));
    // Every command is compared, listed or not, so one that is on without being in the row's list
    // fails too. QVERIFY2 leaves the function at the first mismatch, which means a row reports one
    // wrong command at a time.
    for (const QString& n : names) {
        const CommandState st = MainCommandState(n, state);
        QVERIFY2(st.enabled() == enabled.contains(n), qPrintable(n + (st.enabled() ? " on" : " off")));
        QVERIFY2(st.visible == !hidden.contains(n), qPrintable(n + (st.visible ? " shown" : " hidden")));
    }
}

// The commands whose windows are not there stay off, but keep the rules they will follow.
void TestMainCommands::rulesOfCommandsNotBuilt_data() {
    QTest::addColumn<MainWindowState>("state");
    QTest::addColumn<Names>("allowed");
    const Names overviews = {};
    // Every state; the start item of the oldest build never.
    const Names base = overviews + Names{"itmUserV22", "mnuFile", "mnuVonLinkora", "mnuVonZDV"};
    // The rows show where each group belongs: readers go with the form description and with a
    // database, also a read-only one, writers only with a writable database.
    const Names readers = {};
    const Names writers = {};
    QTest::newRow("form description") << withDb(MainDbState::FormDescription) << base + readers;
    QTest::newRow("start") << withDb(MainDbState::Start) << base;
    QTest::newRow("database") << withDb(MainDbState::Database) << base + readers + writers;
    QTest::newRow("read-only database") << withDb(MainDbState::Database, true) << base + readers;
    QTest::newRow("no database after a writable one") << withDb(MainDbState::NoDatabase) << base;
    QTest::newRow("no database after a read-only one") << withDb(MainDbState::NoDatabase, true) << base;
}

void TestMainCommands::rulesOfCommandsNotBuilt() {
    QFETCH(MainWindowState, state);
    QFETCH(Names, allowed);
    for (const MainCommand& c : MainCommands()) {
        // A non-empty missing text marks a command whose window is not there; the others are
        // covered by enabledAndShown.
        if (c.missing.isEmpty()) continue;
        const CommandState st = MainCommandState(c.name, state);
        // allowed and enabled are separate answers: a command may be allowed by its rule and still
        // be off because it is not built. This check comes before the mnuPexon exception, so that
        // command must be unbuilt and off as well.
        QVERIFY2(!st.built && !st.enabled(), qPrintable(c.name));
        if (c.name == "mnuPexon") continue; // off in the form description already
        QVERIFY2(st.allowed == allowed.contains(c.name),
                 qPrintable(c.name + (st.allowed ? " allowed" : " not")));
    }
}

// This main creates no application object, so the tests here must get by without widgets and
// without an event loop.
QTEST_APPLESS_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
