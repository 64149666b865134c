/*
 * Finds the working directory, keeps it in the shared program context, and builds the language
 * setting and the trace log on that context. The directory is determined lazily from a registry
 * value, with a default written and a start-up message shown when that value is of no use. Later
 * calls take the cached result until it is reset. Storing the language reads the context's
 * directory directly, so the directory must have been determined before. Trace lines go to the
 * file named when the log was started.
 */
#include "core/base/WorkingDir.h"

#include "core/base/ProgramContext.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/os/Environment.h"
#include "platform/os/Registry.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>

namespace cordavo {

void ShowStartupMessage(const QString& text) {
    MessageRequest r;
    r.kind = MessageKind::Plain;
    r.caption = kStartupCaption;
    r.text = text;
    Ui().ShowMessage(r);
}

namespace {
QString profileAdvice(const QString& folder) {
    // An empty ProfileDir is ruled out first, since every string starts with the empty one.
    if (!Program().ProfileDir.isEmpty() && folder.toUpper().startsWith(Program().ProfileDir.toUpper()))
        return "\nIt's advisable to change the working directory "
               "from PROFILE to any special Cordavo working directory.\n"
               "(in Cordavo's menu 'Einstellungen' (engl.:'Settings')";
    return QString();
}
} // namespace

QString GetProgramDir() {
    return Program().ProgramFolder();
}

const BuildProfile& GetProgramProfile() {
    return Program().Profile();
}

QString GetWorkingDir() {
    ProgramContext& program = Program();
    if (program.ProfileDir.isEmpty()) program.ProfileDir = ExpandEnvVars("%USERPROFILE%/");

    const bool wts = program.IsSwitchSet(Switch::TerminalServer);
    // In terminal-server mode a cached program folder does not count as known, so the registry is
    // asked again.
    if (program.WorkDirCache.isEmpty() || (wts && program.WorkDirCache == GetProgramDir())) {
        // The default keeps %USERPROFILE% unexpanded in the registry; it is expanded on each
        // reading.
        const QString def = wts ? QStringLiteral("%USERPROFILE%/Cordavo/") : GetProgramDir();
        QString folder;
        // The older program opens the key creating it: a missing key is one without a usable value.
        if (!program.Profile().FirstInstallPrefix) Registry::CreateKey(kSettingsKey);
        // The else branch is left to a build with FirstInstallPrefix set, or to a key that could
        // not be created.
        if (Registry::KeyExists(kSettingsKey)) {
            const QString old = Registry::ReadString(kSettingsKey, kWorkDirValue);
            const QString expanded = ExpandEnvVars(old);
            // The empty check is needed because QDir takes an empty path as the current directory,
            // which would pass as existing.
            if (!expanded.isEmpty() && QDir(expanded).exists()) {
                folder = expanded;
            } else {
                Registry::WriteExpandString(kSettingsKey, kWorkDirValue, def);
                folder = ExpandEnvVars(Registry::ReadString(kSettingsKey, kWorkDirValue));
                QString text;
                if (!old.isEmpty())
                    text = ExpandEnvVars(old) + " does not exist!\n"; // shown as the folder it names
                text += "Cordavo sets working directory to " + folder + profileAdvice(folder);
                ShowStartupMessage(text);
            }
        } else {
            Registry::CreateKey(kSettingsKey);
            Registry::WriteExpandString(kSettingsKey, kWorkDirValue, def);
            folder = ExpandEnvVars(Registry::ReadString(kSettingsKey, kWorkDirValue));
            ShowStartupMessage("First Install (default): Cordavo sets working directory to " + folder +
                               profileAdvice(folder));
        }
        program.WorkDirCache = folder;
    }
    // Written only when it changes: long work on another thread reads it meanwhile.
    const QString withSlash = WithTrailingSlash(program.WorkDirCache);
    if (program.WorkDir != withSlash) program.WorkDir = withSlash;
    return program.WorkDirCache;
}

QString GetWorkDir() {
    GetWorkingDir();
    return Program().WorkDir;
}

void ResetWorkingDirCache() {
    Program().WorkDirCache.clear();
    Program().WorkDir.clear();
}

void ReloadWorkingDir() {
    ResetWorkingDirCache();
    GetWorkingDir();
}

void SetupPrivateDir() {
    // GetWorkingDir may only have named a default folder, so it is created here with any missing
    // parents.
    const QString dir = GetWorkingDir();
    QDir().mkpath(dir);
}

void SetIniLanguage(int language) {
    const QString file = Program().WorkDir + "ZDV.INI";
    if (!QFile::exists(file)) {
        QDir().mkdir(Program().WorkDir);
        const QString shipped = ResolvePath(GetProgramDir() + "ZDV.INI");
        // A copy takes the shipped file's modes: the user's settings are the user's alone.
        if (QFile::exists(shipped) && QFile::copy(shipped, file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    IniFile ini(file);
    // Any value other than 1 is stored as German: 2 gives 0.
    ini.WriteInteger("Properties", "LANGUAGE", language == 1 ? 1 : 0);
    if (ini.IsDirty()) ini.UpdateFile(); // an unchanged file of an older installation stays as it is
}

namespace {
// The trace tells what was done with a node's data: the owner's only, also a file left by an older start.
bool writeTrace(QIODevice::OpenMode mode, const QString& text) {
    if (Program().TraceLogFile.isEmpty()) return false;
    QFile f(Program().TraceLogFile);
    if (!f.open(QIODevice::WriteOnly | mode)) return false;
    // Restricted before the text is written, so that no line lands in a file others may read.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    const QByteArray line = text.toUtf8() + "\r\n";
    // Sizes are in UTF-8 bytes: "für" is 4 bytes, 6 with the line end. A short write or a failed
    // flush gives false.
    return f.write(line) == line.size() && f.flush();
}
} // namespace

bool StartTraceLog(const QString& file, const QString& firstLine) {
    // The name stays set even when the first write fails, so later TraceLine calls still try this
    // file.
    Program().TraceLogFile = file;
    return writeTrace(QIODevice::Truncate, firstLine);
}

bool TraceLine(const QString& text) {
    return writeTrace(QIODevice::Append, text);
}

} // namespace cordavo
