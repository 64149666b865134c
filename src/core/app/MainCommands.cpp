/*
 * Works out, from a snapshot of the window's state, whether a menu entry or tool button is
 * allowed, built and visible. A constant table pairs each command with two rule functions, one for
 * allowed and one for visible; a query finds the row by name and runs both on the state passed in.
 * The rules read nothing but that state and change nothing, so a caller has to ask again after any
 * field of it changes. The name and command lists are drawn from the same table and keep its
 * order.
 */
#include "core/app/MainCommands.h"

#include <stdexcept>

namespace cordavo {

namespace {
using Rule = bool (*)(const MainWindowState&);

// Stands in where a column needs no condition, so that the table holds no null rule and the query
// can call both without a check.
bool always(const MainWindowState&) {
    return true;
}
bool never(const MainWindowState&) {
    return false;
}
// Read-only databases count as well; commands that would change the database use writable instead.
bool selected(const MainWindowState& s) {
    return s.db == MainDbState::Database;
}
// Both parts are needed: readOnly can still hold the value of an earlier database when none is
// selected, so !readOnly alone does not prove that there is a database to write to.
bool writable(const MainWindowState& s) {
    return selected(s) && !s.readOnly;
}
// The editors and traces are on in the form description, off from the start until a database is selected.
bool editors(const MainWindowState& s) {
    // Gives false in Start and NoDatabase. The first show therefore turns these commands off, and
    // selecting a database, read-only or not, turns them on again.
    return s.db == MainDbState::FormDescription || selected(s);
}
// Does not ask for a selected database, unlike writable: with NoDatabase and readOnly false this
// gives true where writable gives false.
bool netConfig(const MainWindowState& s) {
    return !s.readOnly;
}
bool session(const MainWindowState& s) {
    return s.pbxSession;
}
bool noSession(const MainWindowState& s) {
    return !s.pbxSession;
}
bool noTerminal(const MainWindowState& s) {
    return !s.terminalShown;
}
// Used for the German entries: the language that can be switched to is the one not in use, so with
// language 1 mnuGerman is on and mnuEnglish is off.
bool english(const MainWindowState& s) {
    return s.language == 1;
}
bool german(const MainWindowState& s) {
    // Tests for "not 1" rather than for 0, so that exactly one of the two language rules holds for
    // any value; a 2 would count as German.
    return s.language != 1;
}
// The running build cannot start itself.
bool olderBuild(const MainWindowState& s) {
    return s.olderBuild;
}
// Exact opposite of olderBuild, so one of the two start entries is on and the other off in every
// state.
bool newerBuild(const MainWindowState& s) {
    return !s.olderBuild;
}
// Offered where the cordless version has data subscribers, and switched on once and for all; nothing is
// switched on without a database or on a read-only one.
bool mdcAllowed(const MainWindowState& s) {
    // Visibility follows mdcShown alone, so once mdcOn is set the item stays in the menu but is
    // disabled.
    return s.mdcShown && !s.mdcOn && writable(s);
}
bool mdcShown(const MainWindowState& s) {
    return s.mdcShown;
}
bool developer(const MainWindowState& s) {
    return s.developer;
}
// Complement of bothSubscriberEditors: the single item and the submenu take each other's place,
// and one of them is visible at any time.
bool oneSubscriberEditor(const MainWindowState& s) {
    return !s.bothSubscriberEditors;
}
bool bothSubscriberEditors(const MainWindowState& s) {
    return s.bothSubscriberEditors;
}
bool separatorShown(const MainWindowState& s) {
    // Hidden in NoDatabase only; the form description and Start show it too, which selected would
    // not do.
    return s.db != MainDbState::NoDatabase;
}
// Each session button is a pair: the normal image, replaced by the highlighted one while the pointer is over
// an enabled pair. Only the shown half of an enabled pair is enabled.
bool logonHighlighted(const MainWindowState& s) {
    // The session test comes with the pointer test because hovering over a disabled pair must not
    // highlight it. With a session open and hoverLogon true this is false, and the normal image
    // stays, disabled.
    return !s.pbxSession && s.hoverLogon;
}
bool logoffHighlighted(const MainWindowState& s) {
    return s.pbxSession && s.hoverLogoff;
}
// Defined as the negation of the highlighted rule, so the two images of a pair are never both
// shown and never both hidden.
bool logonNormalShown(const MainWindowState& s) {
    return !logonHighlighted(s);
}
bool logoffNormalShown(const MainWindowState& s) {
    return !logoffHighlighted(s);
}
// Without a session and without the pointer this is true; with the pointer over the button it
// turns false and logonHighlighted takes over, so one half of the pair stays clickable.
bool logonNormalOn(const MainWindowState& s) {
    return noSession(s) && logonNormalShown(s);
}
bool logoffNormalOn(const MainWindowState& s) {
    return session(s) && logoffNormalShown(s);
}

// Both rules have the same type, so swapping them in a table row still compiles; the order is
// allowed first, then visible.
struct Row {
    MainCommand command;
    Rule allowed;
    Rule visible;
};

const char* const kOverviews = "statistics and overviews";
// Any non-empty text here makes the row count as not built. mnuFile, for example, is always
// allowed and yet never enabled.
const char* const kHolder = "holds a mode, not a command";

// Built on the first call and constant afterwards, so references to its rows stay valid while the
// program runs. Rows do not know their parent menu: mnuQMXConfig is always allowed although
// MenuQMX needs editors, while BtnQMXConfig, a button outside that menu, names editors itself.
const QList<Row>& rows() {
    using K = CommandKind;
    // clang-format off
    static const QList<Row> table = {
        {{"mnuDatei", K::Menu, {}},                        always, always},
        {{"mnuDBSelect", K::Item, {}},                     always, always},
        {{"mnuDB", K::Item, {}},                           always, always},
        {{"mnuExecZdvQmx2V3", K::Item, "oldest build"},    never, never},
        {{"mnuExecZdvQmx3V0", K::Item, {}},                newerBuild, always},
        {{"mnuExecZdvQmx7V0", K::Item, {}},                olderBuild, always},
        {{"mnuEnd", K::Item, {}},                          always, always},

        {{"MenuQMX", K::Menu, {}},                         editors, always},
        {{"itmPexonVerbindung", K::Menu, {}},              always, always},
        {{"VerbindungOeffnen", K::Item, {}},               noSession, always},
        {{"VerbindungSchliessen", K::Item, {}},            session, always},
        {{"mnuQMXConfig", K::Item, {}},                    always, always},
        {{"mnuGlobal", K::Item, {}},                       always, always},
        {{"mnuBasestations", K::Item, {}},                 always, always},
        {{"itmUser", K::Item, {}},                         always, oneSubscriberEditor},
        {{"itmBothUser", K::Menu, {}},                     always, bothSubscriberEditors},
        {{"itmUserV22", K::Item, "V2.2 standard"},         always, always},
        {{"itmUserV23", K::Item, {}},                      always, always},
        {{"mnuPlandor", K::Item, {}},                      writable, always},
        {{"mnISS", K::Item, {}},                           always, always},
        {{"mnuView", K::Menu, {}},                         always, always},
        {{"mnuViewBRQ", K::Item, {}},                      always, always},
        {{"mnuViewBasestations", K::Item, {}},             always, always},
        {{"mnuViewUser", K::Item, {}},                     always, always},
        {{"mnuStat", K::Item, {}},                          always, always},

        {{"MenuPexon", K::Menu, {}},                       always, always},
        {{"mnuTerminal", K::Item, {}},                     always, always},
        {{"mnuAMOexec", K::Item, {}},                      noTerminal, always},
        {{"mnuAMOedit", K::Item, {}},                      noTerminal, always},
        {{"mnuGenerateNew", K::Item, {}},                  writable, always},
        {{"mnuGenerateDelta", K::Item, {}},                writable, always},
        {{"OptimizeBRQBCommands1", K::Item, {}},           always, always},
        {{"mnuUpgrade", K::Item, {}},                      writable, always},
        {{"mnuSeperator1", K::Separator, {}},              always, separatorShown},
        {{"DBUpgradeMnu", K::Item, {}},                    selected, always},
        {{"UndoUpgradeV30V201", K::Item, {}},              writable, always},
        {{"mnuUpload", K::Item, {}},                       writable, always},
        {{"mnuGruppe", K::Item, {}},                       always, always},
        {{"mnuplaus", K::Item, {}},                        selected, always},
        {{"MenuMdcEinschalten", K::Item, {}},              mdcAllowed, mdcShown},
        {{"mnuAnmeld", K::Item, {}},                       selected, always},
        {{"itmBSOverload", K::Item, {}},                   always, always},

        {{"mnuNetze", K::Menu, {}},                        always, always},
        {{"mnuNetConfig", K::Item, {}},                    netConfig, always},

        {{"mnuSettings", K::Menu, {}},                     always, always},
        {{"mnuSprache", K::Menu, {}},                      always, always},
        {{"mnuGerman", K::Item, {}},                       english, always},
        {{"mnuEnglish", K::Item, {}},                      german, always},
        {{"Dru1", K::Item, {}},                            always, always},
        {{"mnuWorkingDir", K::Item, {}},                   always, always},
        {{"mnuConfigBSTrace", K::Item, {}},                editors, always},
        {{"mnuConfigTrace", K::Item, {}},                  editors, always},
        // Hidden; their short cuts still work.
        {{"mnuOptoffline", K::Item, {}},                   always, never},
        {{"mnuTest", K::Item, {}},                         always, never},
        {{"itmDevOnly", K::Item, {}},                      always, developer},
        {{"DebugLog", K::Item, {}},                        always, never},
        // Out of the user's reach: they hold the output and batch modes.
        {{"mnuOutput", K::Menu, {}},                       always, never},
        {{"mnuPexon", K::Item, kHolder},                   never, always},
        {{"mnuFile", K::Item, kHolder},                    always, always},
        {{"mnuVonLinkora", K::Item, kHolder},              always, never},
        {{"mnuVonZDV", K::Item, kHolder},                  always, never},

        {{"mnuHelp", K::Menu, {}},                         always, always},
        {{"mnuStart", K::Item, {}},                        always, always},
        {{"mnuContents", K::Item, {}},                     always, always},
        {{"mnuInfo", K::Item, {}},                         always, always},

        {{"BtnSelectDB", K::Button, {}},                   always, always},
        {{"BtnAdminDB", K::Button, {}},                    always, always},
        {{"BtnQMXConfig", K::Button, {}},                  editors, always},
        {{"BtnBasestations", K::Button, {}},               editors, always},
        {{"BtnGlobal", K::Button, {}},                     editors, always},
        {{"BtnUser", K::Button, {}},                       editors, always},
        {{"BtnShowBRQ", K::Button, {}},                    editors, always},
        {{"BtnShowBasestations", K::Button, {}},           editors, always},
        {{"BtnShowUser", K::Button, {}},                   editors, always},
        {{"BtnStatistic", K::Button, {}},                   editors, always},
        {{"BtnTerminal", K::Button, {}},                   noSession, always},
        {{"BtnExecAMO", K::Button, {}},                    always, always},
        {{"BtnUpload", K::Button, {}},                     writable, always},
        {{"BtnEditAMO", K::Button, {}},                    always, always},
        {{"BtnConfigTrace", K::Button, {}},                editors, always},
        {{"BtnGenerateNew", K::Button, {}},                writable, always},
        {{"BtnGenerateDelta", K::Button, {}},              writable, always},
        {{"BtnLogonOpen", K::Button, {}},                  logonNormalOn, logonNormalShown},
        {{"BtnLogonClose", K::Button, {}},                 logonHighlighted, logonHighlighted},
        {{"BtnLogoffOpen", K::Button, {}},                 logoffNormalOn, logoffNormalShown},
        {{"BtnLogoffClose", K::Button, {}},                logoffHighlighted, logoffHighlighted},
        {{"BtnExecZdvQmx3V0", K::Button, {}},              newerBuild, always},
        {{"BtnExecZdvQmx7V0", K::Button, {}},              olderBuild, always},
        {{"BtnGerman", K::Button, {}},                     english, always},
        {{"BtnEnglish", K::Button, {}},                    german, always},
        {{"BtnInfo", K::Button, {}},                       always, always},
        {{"BtnHelp", K::Button, {}},                       always, always},
    };
    // clang-format on
    return table;
}

// Compares names exactly, including case, and returns the first match, so a second row with the
// same name would never be reached.
const Row& row(const QString& name) {
    for (const Row& r : rows())
        if (r.command.name == name) return r;
    // An unknown name is an error of the caller, not a disabled command, so it cannot pass
    // unnoticed as a false state.
    throw std::out_of_range("Main window has no command named " + name.toStdString());
}
} // namespace

const QList<MainCommand>& MainCommands() {
    // Copied out of the table once, without the rules, which stay private to this file; later
    // calls return the same list.
    static const QList<MainCommand> commands = [] {
        QList<MainCommand> list;
        for (const Row& r : rows())
            list << r.command;
        return list;
    }();
    return commands;
}

// Makes a new list on each call, which the caller may change freely.
QStringList MainCommandNames() {
    QStringList names;
    for (const Row& r : rows())
        names << r.command.name;
    return names;
}

// The three answers are independent. mnuOptoffline comes out allowed and built but not visible, so
// enabled() is true for a hidden item; a caller has to apply visible and enabled() separately.
CommandState MainCommandState(const QString& name, const MainWindowState& state) {
    const Row& r = row(name);
    CommandState result;
    result.allowed = r.allowed(state);
    // Depends on the table alone, not on the state: no change of state can enable a command whose
    // missing text is set.
    result.built = r.command.missing.isEmpty();
    result.visible = r.visible(state);
    return result;
}

} // namespace cordavo
