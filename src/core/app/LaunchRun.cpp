#include "core/app/LaunchRun.h"

#include "core/app/LaunchFile.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NetAdmin.h"
#include "core/db/NodeSession.h"
#include "platform/files/Paths.h"
#include "platform/os/Process.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "platform/ui/RuleUserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cordavo {

namespace {

// The path with every link of its existing part resolved, so that two names of one file compare equal.
QString canonicalPath(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (info.exists()) return info.canonicalFilePath();
    const QString parent = info.dir().exists() ? info.dir().canonicalPath() : canonicalPath(info.path());
    return JoinPath(parent, info.fileName());
}

bool isInside(const QString& path, const QString& folder) {
    const QString root = canonicalPath(WithoutTrailingSlash(folder));
    return !root.isEmpty() && (path == root || path.startsWith(WithTrailingSlash(root)));
}

} // namespace

QString LaunchTargetRefusal(const QString& target, const QString& launchFile, bool folderAllowed) {
    const QString path = canonicalPath(target);
    if (!folderAllowed && QFileInfo(path).isDir()) return "the target is a folder: " + target;
    const QString work = GetWorkDir();
    for (const char* store : {"Data", "DBUpd", "SavZdvDB"})
        if (isInside(path, work + QLatin1String(store)))
            return "the target lies inside the database store: " + target;
    // The open files' names are resolved already; the program's own files may not exist yet.
    if (!QFileInfo(path).isDir())
        for (const QString& file : OpenFilesOfThisProcess())
            if (file == path) return "the target is a file the program holds open: " + target;
    QStringList held;
    held << launchFile << work + "ZDV.INI" << work + "zdv.log" << work + "zdv.tmp" << Program().TraceLogFile;
    for (const QString& file : held)
        if (!file.isEmpty() && canonicalPath(file) == path)
            return "the target is a file the program holds open: " + target;
    return {};
}

namespace {

// Answers by rule; a file to save into is the run's target (FileName of the launch file, a file or a folder)
// or else the name the program proposes, as a person accepting the proposal would. A target that may not be
// written is refused as a person cancelling would, and the reason kept for the run's verdict.
class LaunchRunInterface : public RuleUserInterface {
public:
    QString SaveTarget;
    QString LaunchFile;
    QString Refusal;
    QString ChooseFile(const FileRequest& request) override {
        if (request.mode != FileRequest::Mode::Save) return RuleUserInterface::ChooseFile(request);
        const QString folder =
            request.directory.isEmpty() ? GetWorkDir() : WithTrailingSlash(request.directory);
        QString path = folder + request.fileName;
        if (!SaveTarget.isEmpty()) {
            const QString target = QFileInfo(SaveTarget).isRelative() ? folder + SaveTarget : SaveTarget;
            path = QFileInfo(target).isDir() ? WithTrailingSlash(target) + request.fileName : target;
        }
        const QString refusal = LaunchTargetRefusal(path, LaunchFile);
        if (!refusal.isEmpty()) {
            if (Refusal.isEmpty()) Refusal = refusal;
            ShowMessage({MessageKind::Error, request.caption, refusal, BtnOk, BtnOk, {}, 0});
            return {};
        }
        ShowMessage({MessageKind::Plain, request.caption, path, BtnOk, BtnOk, {}, 0});
        return path;
    }
};

// Puts the rule-answering interface in place for the run and the previous one back afterwards; the user's
// saved folders stay as they were meanwhile.
class RunInterface {
public:
    explicit RunInterface(QStringList& messages) : previous_(&Ui()) {
        Program().Settings().KeepSavedFolders(true);
        rules_.SetSink([&messages](const QString& line) {
            messages << line;
            TraceLine("Launch: " + line);
        });
        InstallUserInterface(&rules_);
    }
    ~RunInterface() {
        InstallUserInterface(previous_);
        Program().Settings().KeepSavedFolders(false);
    }
    void SetSaveTarget(const QString& target, const QString& launchFile) {
        rules_.SaveTarget = target;
        rules_.LaunchFile = launchFile;
    }
    QString Refusal() const { return rules_.Refusal; }

private:
    LaunchRunInterface rules_;
    UserInterface* previous_;
};

// Message of the run: a German fragment, translated, and an untranslated detail (a name from the file).
void report(const char* germanFragment, const QString& detail = QString()) {
    const QString fragment = QString::fromUtf8(germanFragment);
    const QString shown = Program().LanguageIndex != 0 ? Translate(fragment) : fragment;
    ShowMsg(detail.isEmpty() ? shown : shown + ": " + detail, MessageKind::Error, BtnOk, false);
}

void fail(LaunchRunResult& result, LaunchExit exit, const QString& why) {
    result.exit = exit;
    result.failure = why;
}

bool placeMainWindow(const QString& position, const LaunchRunHooks& hooks) {
    if (position.isEmpty()) {
        if (hooks.HideMainWindow) hooks.HideMainWindow();
        return true;
    }
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d+)x(-?\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(position);
    bool topOk = false, leftOk = false;
    const int top = m.hasMatch() ? m.captured(1).toInt(&topOk) : 0;
    const int left = m.hasMatch() ? m.captured(2).toInt(&leftOk) : 0;
    if (!topOk || !leftOk) {
        // A broken position must not end the run before its command; the window stays out of sight.
        report(TrNoop("Ungültige Fensterposition in der Startdatei"), position);
        if (hooks.HideMainWindow) hooks.HideMainWindow();
        return false;
    }
    if (hooks.PlaceMainWindow) hooks.PlaceMainWindow(top, left);
    return true;
}

// The catalogue of the store when it is what cannot be read (then no node can be opened), else empty.
QString unreadableCatalogue() {
    const QString data = WorkDataDir();
    if (!QFileInfo::exists(FolderDatabase::FileIn(data))) return {};
    try {
        FolderDatabase catalogue(data, FolderDatabase::Mode::ReadOnly);
        catalogue.QueryValue(QStringLiteral("SELECT count(*) FROM ZDV"));
        return {};
    } catch (const StoreError&) {
        return FolderDatabase::FileIn(data);
    }
}

bool makeCurrent(const QString& databaseName, const LaunchRunHooks& hooks, LaunchRunResult& result) {
    const bool current = hooks.OpenNodeDatabase && hooks.OpenNodeDatabase(databaseName) && CurrentNode();
    if (!current) {
        report(TrNoop("Die Datenbank der Anlage konnte nicht geöffnet werden"), databaseName);
        const QString catalogue = unreadableCatalogue();
        fail(result, LaunchExit::NoDatabase,
             catalogue.isEmpty() ? "the node database could not be opened: " + databaseName
                                 : "the database catalogue cannot be read: " + catalogue);
        return false;
    }
    // The copy holding the node may be writing it and the work files of its run: nothing is done on it.
    if (CurrentNode()->ReadOnly()) {
        report(TrNoop("Die Anlage ist in einem anderen laufenden Programm geöffnet; der Befehl wird nicht "
                      "ausgeführt"),
               databaseName);
        fail(result, LaunchExit::NodeHeldElsewhere, "another running copy holds the node: " + databaseName);
        return false;
    }
    return true;
}

// A GENERATE without a known Type (and no upgrade) asks for nothing this program can do.
bool generationType(const QString& type, bool& first, LaunchRunResult& result) {
    if (type == "First" || type == "Delta") {
        first = type == "First";
        return true;
    }
    report(TrNoop("Unbekannte Generierungsart in der Startdatei"), type);
    fail(result, LaunchExit::CommandFailed, "unknown generation type in the launch file: " + type);
    return false;
}

// messagesBefore: how many messages the run had before the generation; the last one it added says why it
// failed.
void generated(bool done, LaunchRunResult& result, qsizetype messagesBefore) {
    if (done) {
        result.exit = LaunchExit::Done;
        return;
    }
    QString why = "the generation did not complete: " + result.command;
    if (result.messages.size() > messagesBefore) why += ": " + result.messages.last().simplified();
    fail(result, LaunchExit::CommandFailed, why);
}

void runNetworkGenerate(const TLaunchXMLFile& file, const LaunchRunHooks& hooks, LaunchRunResult& result) {
    QString netName, databaseName, upgrade, type, fileName, wabe;
    file.GetNetDatabaseName(netName);
    file.GetDatabaseName(databaseName);
    file.GetArgument("Upgrade", upgrade);
    file.GetArgument("Type", type);
    file.GetArgument("FileName", fileName);
    // The starting build's answer to the dial-plan question; without one the lines are written.
    file.GetArgument("WabeCommands", wabe);
    bool first = true;
    if (upgrade == "True")
        Program().AddSwitch(Switch::NetUpgradeRun);
    else if (!generationType(type, first, result))
        return;
    if (!hooks.GenerateNetwork) {
        report(TrNoop("Die Netzgenerierung ist in diesem Programm nicht verfügbar."));
        fail(result, LaunchExit::CommandFailed, "network generation is not available in this program");
        return;
    }
    result.command = QStringLiteral("GENERATE Net ") + (first ? "First" : "Delta");
    const qsizetype before = result.messages.size();
    generated(hooks.GenerateNetwork(netName, databaseName, first, fileName, wabe != "False"), result, before);
}

void runSingleGenerate(const TLaunchXMLFile& file, const LaunchRunHooks& hooks, LaunchRunResult& result) {
    QString databaseName, upgrade, type, v3ToV7;
    file.GetDatabaseName(databaseName);
    file.GetArgument("Upgrade", upgrade);
    file.GetArgument("Type", type);
    // Only the newer program writes the loadware change after an upgrade's first generation.
    if (Program().Profile().ReadsV3ToV7) file.GetArgument("v3ToV7", v3ToV7);
    if (upgrade == "True") Program().AddSwitch(Switch::SingleUpgradeRun);
    if (!makeCurrent(databaseName, hooks, result)) return;
    // A failed count leaves the flag false; it only guides questions of the generation.
    CurrentNode()->UpdateNodeGenerated();
    bool first = true;
    if (upgrade != "True" && !generationType(type, first, result)) return;
    if (!hooks.Generate) {
        report(TrNoop("Die Generierung ist in diesem Programm nicht verfügbar."));
        fail(result, LaunchExit::CommandFailed, "generation is not available in this program");
        return;
    }
    result.command = QStringLiteral("GENERATE ") + (first ? "First" : "Delta");
    const qsizetype before = result.messages.size();
    generated(hooks.Generate(first, upgrade == "True" && v3ToV7 == "True"), result, before);
}

void runOpenDialog(const TLaunchXMLFile& file, const LaunchRunHooks& hooks, LaunchRunResult& result) {
    QString databaseName, dialogName;
    file.GetDatabaseName(databaseName);
    file.GetArgument("Name", dialogName);
    if (!makeCurrent(databaseName, hooks, result)) return;
    if (hooks.OpenDialog && hooks.OpenDialog(dialogName)) {
        result.command = "OPEN_DIALOG " + dialogName;
        result.exit = LaunchExit::Done;
    } else {
        report(TrNoop("Dieser Dialog ist in diesem Programm nicht verfügbar"), dialogName);
        fail(result, LaunchExit::CommandFailed,
             "this dialog is not available in this program: " + dialogName);
    }
}

// The network named by NETDATABASENAME: every member due now is read back, one after another.
void runNetworkUpload(const TLaunchXMLFile& file, const LaunchRunHooks& hooks, LaunchRunResult& result) {
    QString netName;
    file.GetNetDatabaseName(netName);
    QString netDir;
    try {
        netDir = netName.isEmpty() ? QString() : CatalogueNetFolder(netName);
    } catch (const StoreError&) {
    }
    if (netDir.isEmpty() || !FolderDatabase::Exists(netDir)) {
        report(TrNoop("Netzdatenbank nicht gefunden"), netName);
        fail(result, LaunchExit::NoDatabase, "the network could not be opened: " + netName);
        return;
    }
    result.command = "UPLOAD " + netName;
    const NetUploadRunOutcome out = hooks.UploadNetwork(netDir);
    for (const QString& line : out.Lines) {
        result.messages << line;
        TraceLine("Launch: " + line);
    }
    if (out.Ok) {
        result.exit = LaunchExit::Done;
        return;
    }
    fail(result, LaunchExit::CommandFailed,
         QStringLiteral("the network upload did not read back %1 of %2 members: ")
                 .arg(out.Failed)
                 .arg(out.Failed + out.Uploaded) +
             (out.FailedNames.isEmpty() ? netName : out.FailedNames.join(", ")));
}

} // namespace

bool IsPlainLaunchFileName(const QString& name) {
    if (name.trimmed().isEmpty() || name == "." || name == "..") return false;
    return !name.contains('/') && !name.contains('\\') && !name.contains(':') && !name.contains(QChar(0));
}

LaunchRunResult RunLaunchFile(const QStringList& arguments, const LaunchRunHooks& hooks,
                              const QStringList& startMessages) {
    LaunchRunResult result;
    if (!Program().IsSwitchSet(Switch::SilentMode)) return result;
    result.ran = true;
    result.messages = startMessages;
    {
        RunInterface rules(result.messages);
        QString fileName;
        GetSwitchValue(arguments, "/SilentMode", fileName);
        TLaunchXMLFile file;
        if (fileName.isEmpty()) {
            report(TrNoop("Keine Startdatei angegeben."));
            fail(result, LaunchExit::NoLaunchFile, "no launch file given");
        } else if (!IsPlainLaunchFileName(fileName)) {
            // Only a file the sibling build wrote into the shared working directory is run.
            report(TrNoop("Die Startdatei muss ein Dateiname im Arbeitsverzeichnis sein"), fileName);
            fail(result, LaunchExit::NoLaunchFile,
                 "the launch file must be a file name in the working directory: " + fileName);
        } else if (!file.LoadFromFile(GetWorkDir() + fileName)) {
            if (file.LoadState() == TLaunchXMLFile::Load::Malformed) {
                report(TrNoop("Die Startdatei ist fehlerhaft"), fileName);
                fail(result, LaunchExit::MalformedLaunchFile, "the launch file is malformed: " + fileName);
            } else {
                report(TrNoop("Die Startdatei fehlt oder ist nicht lesbar"), fileName);
                fail(result, LaunchExit::NoLaunchFile,
                     "the launch file is missing or unreadable: " + fileName);
            }
        } else {
            result.loaded = true;
            QString position, command, target;
            file.GetArgument("FileName", target);
            rules.SetSaveTarget(target, GetWorkDir() + fileName);
            file.GetMainFormPosition(position);
            file.GetCommandName(command);
            placeMainWindow(position, hooks);
            QString net;
            file.GetArgument("Net", net);
            // A target named in full is judged before anything runs; a relative one once its folder is known.
            const QString refusal = QFileInfo(target).isAbsolute() && command == "GENERATE"
                                        ? LaunchTargetRefusal(target, GetWorkDir() + fileName, true)
                                        : QString();
            if (!refusal.isEmpty()) {
                report(TrNoop("Das Ziel der Startdatei darf nicht beschrieben werden"), target);
                fail(result, LaunchExit::CommandFailed, refusal);
            } else if (command == "GENERATE" && net == "True")
                runNetworkGenerate(file, hooks, result);
            else if (command == "GENERATE")
                runSingleGenerate(file, hooks, result);
            else if (command == "OPEN_DIALOG")
                runOpenDialog(file, hooks, result);
            else if (command == "UPLOAD" && hooks.UploadNetwork)
                runNetworkUpload(file, hooks, result);
            else {
                report(TrNoop("Unbekannter Befehl in der Startdatei"), command);
                fail(result, LaunchExit::CommandFailed, "unknown command in the launch file: " + command);
            }
            if (!rules.Refusal().isEmpty()) fail(result, LaunchExit::CommandFailed, rules.Refusal());
        }
        TraceLine("Launch: run ended" + (result.command.isEmpty() ? QString() : ": " + result.command) +
                  QStringLiteral(", exit status %1").arg(int(result.exit)));
    }
    // The starting build waits for this process without a time limit: close in every case.
    if (hooks.CloseMainWindow) hooks.CloseMainWindow();
    return result;
}

QString LaunchExitLine(const LaunchRunResult& result) {
    if (!result.ran) return QStringLiteral("the launch file was not run");
    if (result.exit == LaunchExit::Done) return QString();
    QString line = result.failure.isEmpty() ? QStringLiteral("the run failed") : result.failure;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    // A name from the launch file may be of any length: the line stays readable.
    constexpr qsizetype kLongest = 300;
    if (line.size() > kLongest) line = line.left(kLongest - 1) + QChar(0x2026);
    return line;
}

} // namespace cordavo
