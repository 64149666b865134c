#pragma once
#include "core/base/ProgramContext.h"

#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

namespace cordavo {

class IniFile;

// The per-user settings file ZDV.INI in the working directory, reached through the program context
// (Program().Settings()). Every read and write opens the file for that one access and lets it go (no cache),
// so several windows and running copies see each other's changes; within the process the accesses take turns,
// so a write from a worker thread never loses one from the windows. A missing file or key reads as its
// default; the file is created by the first write.

enum class IniType { Integer, Boolean, String };

// One key of ZDV.INI with the default a reader uses when it is missing.
struct IniKeyDef {
    const char* section;
    const char* key;
    IniType type;
    const char* def; // Integer: decimal, Boolean: "1"/"0", String: as is
};

// Every key the program reads or writes, grouped by section.
extern const IniKeyDef IniKeys[];
extern const int IniKeyCount;
// The definition of a key (sections and keys without regard to case); nullptr when unknown.
const IniKeyDef* FindIniKey(const QString& section, const QString& key);

// The static registration PIN new subscriber rows start with (User/RegistrationPin, 7315 by default); a
// stored value that is not one to eight digits reads as the default.
QString DefaultRegistrationPin();

// What the main window reads at every show and writes at shutdown. Window sizes are as stored: -1 (or any
// value below 1) means missing; PlaceMainWindow and FitWindowSize turn them into usable geometry.
struct MainSettings {
    bool OutputToPbx = false; // Properties/OUTPUT = 0: batches go to the PBX (mnuPexon), else to a file
    bool SendDirect = false;  // Properties/AMOSTAPEL = 1: sent by the program (mnuVonZDV), else link macro
    int Language = 0;         // written as Properties/LANGUAGE (1 English, else 0); read by LanguageSetting
    bool PrinterPortrait = false; // Properties/PrinterOrientation = 1; anything else is landscape (read only)
    int MainWidth = -1, MainHeight = -1, MainLeft = -1, MainTop = -1; // Desktop/MW_W, MW_H, MW_L, MW_T
    bool ShowInfo = true;                                             // Desktop/Info
    int BatchRunnerWidth = 400, BatchRunnerHeight = 330;              // Pexon/PEXON_W, PEXON_H
    bool HasPolling = true; // the batch runner has its polling check box: Pexon/Polling is written
    bool Polling = true;    // Pexon/Polling
    int TerminalWidth = 409, TerminalHeight = 330; // Terminal/TERM_W, TERM_H
    int TerminalSplit = 100;                       // Terminal/SPLIT_H; below 23 reads as 100
    int EditorWidth = 400, EditorHeight = 330;     // Editor/EDIT_W, EDIT_H
};

class ProgramSettings {
public:
    ProgramSettings() = default;
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    // The working directory's ZDV.INI (an existing file keeps its spelling, e.g. "zdv.ini").
    QString FileName() const;

    // Single keys, defaulting to the key table above (0, false or "" for keys it does not hold).
    int ReadInteger(const QString& section, const QString& key) const;
    bool ReadBool(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key) const;
    // A key whose default depends on how the program was started: def when it is missing.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Writes one key; false (and reported) when the file cannot be written.
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool WriteString(const QString& section, const QString& key, const QString& value);

    // ReadIni's values (steps 1 to 11) from the file.
    MainSettings ReadMain() const;
    // WriteIni: LANGUAGE, OUTPUT, AMOSTAPEL, the window sizes, Polling (when the runner has it), Info, and
    // Sync/Resetstat := true. False (and reported) when the file cannot be written; nothing is half-written.
    bool WriteMain(const MainSettings& settings);
    // LoadLanguageSetting: LANGUAGE 0 or 1 as stored; anything else 1 with /ENG, else 0. (With /ENG the
    // switch parser has already written 1.)
    int LanguageSetting() const;
    // The defaults of the first show: CPIN/XPIN true when section PinRandom is missing, MaxAnz 127 when
    // section User is missing. Existing sections are left alone.
    void AddDefaults();

private:
    // Applies edit to the file under the lock and writes it (onlyWhenChanged: when edit changed anything);
    // false, reported, when it could not be written.
    bool change(const std::function<void(IniFile&)>& edit, bool onlyWhenChanged);
    mutable QMutex mutex_;
};

// The default batch folder: SavePath/Stapel of ZDV.INI, read again on every call; the working directory when
// the key is missing or empty.
QString GetBatchDir();

// The main window's place on a screen (screen: the available geometry of the screen):
// - width: MW_W, or the screen width when missing or wider than the screen;
// - client height: MW_H, or bevelHeight when missing or higher than the screen;
// - left/top: MW_L/MW_T, moved onto the screen when missing, negative or sticking out at the right/bottom
//   (the window height there is client height + frameHeight, the title bar and frame).
struct MainWindowPlacement {
    int width = 0;
    int clientHeight = 0;
    int left = 0;
    int top = 0;
};
MainWindowPlacement PlaceMainWindow(const MainSettings& settings, const QRect& screen, int bevelHeight,
                                    int frameHeight);

// A stored window size; each side that is missing or larger than the screen takes its default.
QSize FitWindowSize(int width, int height, const QSize& defaults, const QRect& screen);

} // namespace cordavo
