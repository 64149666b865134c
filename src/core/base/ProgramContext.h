#pragma once
#include "core/base/BuildProfile.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <mutex>

namespace cordavo {

// How the program was started, one named flag each. The values are the old bit numbers of the switch word,
// so the word a start builds reads as before (no parameters: 0x8C304).
enum class Switch : quint8 {
    CrossDialDefault = 0,      // "/QUER": the cross-dial matrix offers its default button
    Developer = 1,             // "/DEV": developer menu, writable language table, offline check boxes
    TerminalServer = 2,        // absence of "/NOWTS": per-user working directory and database
    BothSubscriberEditors = 3, // "/TLN": the main menu offers both subscriber editor variants
    NoPolling = 4,             // "/NOPOLL": upload polling without repeats
    UploadV312 = 5,            // "/UPV312": no special handling of short extension-link records
    UploadV362 = 6,            // "/UPV362": the upload batch names the board version "V362"
    FixedDefaultPins = 7,      // "/QMXPINDEF": random PINs off by default
    EnhancedVersion = 8,       // start value, removed by "/V30" or "/V70": "V2.3 EN" is offered
    ShelfNodes = 9,            // start value, never removed: gateway-board and shelf-node features
    English = 10,              // "/ENG" or "engl" in ZdvLang.txt
    NoLinkCheck = 11,          // "/NOLINKORACHECK": accepted, nothing tests it
    NoInfo = 12,               // "/NOINFO": no about box and introduction at the first paint
    Trace = 13,                // "/TRACE": start-up trace log
    ThailandBand = 14,         // absence of "/NOTHAI": the frequency band "Thailand" is offered
    PortsAbove151 = 15,        // absence of "/PORTS_152": boards may use ports above 151
    OlderGeneration = 18,      // "/V30" or the older build: older-generation mode
    NewerGeneration = 19,      // the newer build, or "/V70" after "/V30"
    SingleUpgradeRun = 20,     // run time: a launch file's single-node upgrade generation
    NetUpgradeRun = 21,        // run time: a launch file's network upgrade generation
    SilentMode = 22,           // "/SILENTMODE": unattended run of a launch file
};

// The language table, the help file and the system language; held by the context, used by Translation.
struct LanguageState;
// The settings file of the working directory (Settings.h).
class ProgramSettings;
// The trace points of the program folder (TracePointTable.h).
struct TracePointTable;
// What the synchronisation overview read of the master boards (IssState.h).
struct IssState;

// What the program keeps for its whole run: switches, command line, folders, UI language, settings, the trace
// points and a little run state. Programs make one in main() (ProgramScope) before anything else; tests make
// a fresh one per case. The windows' thread sets it up and changes it. Long work beside that thread
// (WorkerRun: a generation, a load, a conversion) reads it while it runs and writes only what its own run
// uses up (the last batch result), while the windows wait for it. The settings file
// takes turns (ProgramSettings); LanguageState guards the help file.
class ProgramContext {
public:
    // profile: the program's build profile, fixed for the context's life.
    explicit ProgramContext(const BuildProfile& profile = BuildProfile::NewerBuild());
    ~ProgramContext();
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    // --- The build profile of the program: which of the two programs runs.
    const BuildProfile& Profile() const { return profile_; }

    // --- Switches: built once by ParseSwitches; only the run-time ones change later.
    bool IsSwitchSet(Switch s) const { return quint8(s) < 32 && ((switches_ >> quint8(s)) & 1u); }
    void AddSwitch(Switch s) { switches_ |= 1u << quint8(s); }
    void RemoveSwitch(Switch s) { switches_ &= ~(1u << quint8(s)); }
    void SetSwitch(Switch s, bool on) { on ? AddSwitch(s) : RemoveSwitch(s); }
    // The switches as the old 32-bit word (bit n: the switch of value n).
    quint32 SwitchWord() const { return switches_; }
    void SetSwitchWord(quint32 word) { switches_ = word; }
    static constexpr quint32 kStartSwitches = (1u << 8) | (1u << 9);

    // All parameters (without the program name) joined without separator, upper-cased.
    QString CommandLineText;
    // The parameters one by one, as given.
    QStringList Arguments;

    // --- Folders, with a trailing '/' where they are set from GetWorkingDir.
    // The program folder: the folder of the executable (or, without an application object, the current
    // folder), with a trailing '/'. Tests and tools point it elsewhere; an empty folder restores the default.
    QString ProgramFolder() const;
    void SetProgramFolder(const QString& folder);
    // Readers take the working directory from GetWorkDir(), the default batch folder from GetBatchDir()
    // (WorkingDir.h): they determine it when nobody did yet.
    QString WorkDirCache; // the working directory as last determined (GetWorkingDir)
    QString WorkDir;      // WorkDirCache with a trailing '/'; file names are built as WorkDir + name
    QString ProfileDir;   // expansion of "%USERPROFILE%/", taken once
    QString TraceLogFile; // start-up trace log, assigned by the main window with /TRACE

    // --- Settings: ZDV.INI of the working directory. The settings read the context (the working directory,
    // the language): Settings.cpp makes them on first use, so the context needs no part of them.
    ProgramSettings& Settings();

    // --- The trace points of the line card software, loaded from the program folder (LoadTracePoints).
    TracePointTable& TracePoints() { return *tracePoints_; }

    // --- The master boards' synchronisation data as last read: it stays for the program run.
    IssState& Iss() { return *iss_; }

    // --- UI language: 0 German, 1 English; also the language table's column of the current text.
    int LanguageIndex = 0;
    int PreviousLanguage = 0; // before the last SetLanguage: the language of texts not yet re-shown
    LanguageState& Language() { return *language_; }

    // --- Run state of the shared tools.
    int LastBatchResult = 0;   // answer class of the last batch run
    int NetMaxBoardNumber = 0; // highest board number of the open network, as last computed
    // The "Offline" choice of the last handset command (capability batch, PP data refresh): while set nothing
    // is sent to the PBX and the handset data is read from the protocol files an earlier run left; a moved
    // board's handset data follows it.
    bool DualModeOffline = false;
    // The node faults the housekeeping has told in this run (folder + '\n' + text): each is told once.
    QSet<QString> ToldNodeFaults;

    // Generated batches start with the link's macro prompt while they run as link macros (the main window's
    // batch mode, kept here so that the generation's request reads the setting, not a menu item).
    bool BatchesRunAsLinkMacro = false;

    // The new-configuration batch last chosen in the upgrade dialog: an upgrade handed to another build
    // names it.
    QString NewBatchFile;

private:
    const BuildProfile& profile_;
    quint32 switches_ = kStartSwitches;
    QString programFolder_; // empty: the executable's
    std::unique_ptr<LanguageState> language_;
    std::once_flag settingsMade_;
    std::shared_ptr<ProgramSettings> settings_; // shared: it goes without the context knowing its type
    std::unique_ptr<TracePointTable> tracePoints_;
    std::unique_ptr<IssState> iss_;
};

// The context of this run: the one the innermost ProgramScope installed. Code that runs before any scope
// (a bare test, a benchmark) gets a process-wide default context.
ProgramContext& Program();

class NodeSession;
// The session of the node the program has open; nullptr when none. For the edges (menu commands, hooks of the
// main window, the launch-file run); everything else takes the session it works on.
NodeSession* CurrentNode();
// Makes node the open one; the previous one is closed first. Held for the whole process, not per context;
// the node opening makes it (SetCurrentNode, NodeSession.h).
void HoldCurrentNode(std::shared_ptr<NodeSession> node);

// Installs a fresh context for its lifetime and restores the previous one after. main() holds one for the
// whole run with its program's profile; tests hold one per case.
class ProgramScope {
public:
    explicit ProgramScope(const BuildProfile& profile = BuildProfile::NewerBuild());
    ~ProgramScope();
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;
    ProgramContext& Context() { return context_; }

private:
    ProgramContext context_;
    ProgramContext* previous_;
};

} // namespace cordavo
