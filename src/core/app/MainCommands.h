#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Where the main window stands with the current node database.
enum class MainDbState {
    FormDescription, // made, not shown yet
    Start,           // after the first show, before any database
    NoDatabase,
    Database,
};

// Everything the enabling of the main window's commands depends on.
struct MainWindowState {
    MainDbState db = MainDbState::FormDescription;
    // The database was opened read-only (another copy holds it), as the last database state saw it. The
    // network configuration keeps following it in the no-database state.
    bool readOnly = false;
    bool pbxSession = false;    // the user holds a PBX session
    bool terminalShown = false; // the terminal window is open
    // The pointer is over the log-on or the log-off button (its highlighted image is shown).
    bool hoverLogon = false;
    bool hoverLogoff = false;
    int language = 0;                   // 0 German, 1 English
    bool olderBuild = false;            // cordavo3, or /V30
    bool developer = false;             // /DEV
    bool bothSubscriberEditors = false; // /TLN
    // The MDC item as the current database's global values left it.
    bool mdcShown = false; // the cordless version has data subscribers
    bool mdcOn = false;    // they are switched on already (for good)
};

enum class CommandKind { Menu, Item, Button, Separator };

struct CommandState {
    bool allowed = false; // the state allows the command
    bool built = false;   // its window or work exists in this system
    bool visible = true;
    bool enabled() const { return allowed && built; }
};

struct MainCommand {
    QString name;
    CommandKind kind;
    // Empty when the command works; else what is missing (the window of a later area).
    QString missing;
};

// Every menu, menu item, named separator and tool button of the main window, in menu and tool-bar order.
const QList<MainCommand>& MainCommands();
QStringList MainCommandNames();
// The command's state; throws std::out_of_range for a name that is not a command of the main window.
CommandState MainCommandState(const QString& name, const MainWindowState& state);

} // namespace cordavo
