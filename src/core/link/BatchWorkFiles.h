#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QFile;
class QLockFile;

namespace cordavo {

// Work files of the batch runs, all in the working directory.
inline constexpr const char* kTempBatchFile = "zdv.tmp";
inline constexpr const char* kRunLogFile = "zdv.log";
inline constexpr const char* kMacroCopyFile = "amobatch.amo";
inline constexpr const char* kMacroCallFile = "macro.amo";
inline constexpr const char* kMacroEndMarkerFile = "macro_fi.txt";

// Several running copies may share one working directory and so the work files above. A run holds this lock
// while it writes, runs and reads them; the lock nests inside one process (the writer of zdv.tmp may take it
// before the runner does) and the kernel-visible lock file of a copy that died counts as free.
class BatchWorkLock {
public:
    BatchWorkLock();
    ~BatchWorkLock();
    BatchWorkLock(const BatchWorkLock&) = delete;
    BatchWorkLock& operator=(const BatchWorkLock&) = delete;

    // False when another running copy holds the working directory's batch files.
    bool IsHeld() const { return held_; }
    // Why a run cannot start now, and the message showing it.
    static QString BusyText();
    static void ReportBusy();
    static QString LockFileName();

private:
    bool held_ = false;
};

// Opens the runs' answer log for appending: a run never wipes what the runs before it wrote. A log grown past
// its limit moves to "<name>.1" (replacing an older one) first. Only the owner may read it.
bool OpenRunLog(const QString& fileName, QFile& log);

// Number of lines of a batch that are not "IF " lines (compared upper-cased); -1 when it cannot be read.
int CountBatchCommands(const QString& fileName);

// Text in the double quotes of a macro directive: '\' and '"' are escaped with '\'.
QString QuoteMacroText(const QString& text);
// The path as a macro call names it: unchanged when plain, else quoted as above.
QString MacroPathArgument(const QString& path);

// Data-sync codes whose synchronising lines the macro copy recognises.
const QStringList& MacroDataSyncCodes();

// Writes the macro copy of a batch: every line (CR LF), while polling the empty line after a synchronising
// line left out, then the lines that make the link server create the end marker when it has run through, and
// the end comment without a line break. False when a file cannot be read or written.
bool WriteMacroBatch(const QString& sourceFile, const QString& targetFile, const QString& markerFile,
                     const QString& endComment, bool polling);
// Writes the one-line batch that hands the macro copy to the link server.
// The command lines of the macro a call file names (its directives are none); 0 when unreadable.
int CountMacroCommandLines(const QString& callFile);
bool WriteMacroCall(const QString& targetFile, const QString& macroFile);

} // namespace cordavo
