/*
 * Moves the program to another working directory, setting one up first when the chosen folder
 * holds no catalogue file. The choice repeats until a folder is usable, the user cancels or a
 * subfolder cannot be made. Only then is the language file carried over, the open database left
 * and the new path written to the program context, the registry and the batch path setting, in
 * that order.
 */
#include "core/app/WorkingFolder.h"

#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace cordavo {

namespace {
// folder is inside or equal to parent, compared without regard to case as the file names are.
bool isSameOrInside(const QString& folder, const QString& parent) {
    // Cleaning removes "." and ".." parts and doubled slashes, so different spellings of one
    // folder compare equal.
    const QString f = QDir::cleanPath(folder).toLower();
    const QString p = QDir::cleanPath(parent).toLower();
    // The slash after the parent keeps siblings apart: "c:/cordavo2" is not inside "c:/cordavo". A
    // root such as "c:/" keeps its slash when cleaned and gets no second one.
    return f == p || f.startsWith(p.endsWith('/') ? p : p + '/');
}

bool makeFolder(const QString& parent, const QString& name, QString& errorText) {
    const QString folder = ResolvePath(JoinPath(parent, name));
    // A folder that is already there counts as success, so a set-up can be repeated. mkdir makes
    // one level only, so parent has to exist.
    if (DirExists(folder) || QDir().mkdir(folder)) return true;
    errorText = "Could not create " + folder;
    return false;
}

// zdvlang.txt of the current working directory, else of the program folder, into folder.
bool copyLanguageFile(const QString& folder, QString& errorText) {
    QString source = ResolvePath(JoinPath(GetWorkingDir(), "zdvlang.txt"));
    if (!FileExists(source)) source = ResolvePath(GetProgramDir() + "zdvlang.txt");
    // Having no language file in either place is no error; the new directory then simply gets
    // none.
    if (!FileExists(source)) return true;
    const QString dest = ResolvePath(JoinPath(folder, "zdvlang.txt"));
    // Choosing the current directory again makes source and destination one file, which needs no
    // copy. The canonical path of a missing destination is empty and so differs from that of the
    // existing source.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath()) return true;
    if (ReplaceFileByCopy(source, dest)) return true;
    errorText = "Could not copy " + source + " to " + dest;
    return false;
}
} // namespace

// Tests only that the catalogue file is present under "data", not what it contains.
bool HoldsCatalogues(const QString& folder) {
    return FileExists(ResolvePath(JoinPath(JoinPath(folder, "data"), kCatalogueFile)));
}

// Puts the empty catalogues over whatever catalogue file the folder has, so call it only where
// HoldsCatalogues is false, as ChangeWorkingFolder does.
WorkingFolderSetUp SetUpWorkingFolder(const QString& folder, QString& errorText) {
    if (!makeFolder(folder, "prtkl", errorText) || !makeFolder(folder, "data", errorText))
        return WorkingFolderSetUp::CreateFailed;
    // The program's catalogue file holds the empty ZDV and NET tables and the translation table.
    const QString source = ResolvePath(ProgramDataDir() + kCatalogueFile);
    const QString dest = ResolvePath(JoinPath(ResolvePath(JoinPath(folder, "data")), kCatalogueFile));
    if (!ReplaceFileByCopy(source, dest) || !HoldsCatalogues(folder)) {
        errorText = "Could not copy " + source + " to " + dest;
        return WorkingFolderSetUp::CopyFailed;
    }
    return WorkingFolderSetUp::Done;
}

bool ChangeWorkingFolder(ProgramContext& program, const WorkingFolderChange& change, Feedback& fb) {
    if (!change.ChooseFolder) return false;
    const QString current = GetWorkingDir();
    const QString caption = Translate("Arbeitsverzeichnis einstellen");
    QString chosen;
    for (;;) {
        chosen = change.ChooseFolder(caption, current);
        if (chosen.isEmpty()) return false;
        // Compared and shown without the trailing slash, which is put back when the path is
        // stored.
        chosen = WithoutTrailingSlash(QDir::cleanPath(chosen));
        if (program.IsSwitchSet(Switch::TerminalServer) && isSameOrInside(chosen, program.ProgramFolder())) {
            fb.Inform(
                "WTS-Modus: Das Cordavo-Programmverzeichnis ist nicht als Arbeitsverzeichnis zugelassen.");
            continue;
        }
        if (HoldsCatalogues(chosen)) break;
        // Answering No leads back to the folder choice; only an empty choice cancels the command.
        if (!fb.AskYes(Translate("Soll ein neues Cordavo-Arbeitsverzeichnis eingerichtet werden?") + "\n" +
                           chosen,
                       true, MessageKind::Confirmation, false, QStringLiteral("NewWorkingFolder")))
            continue;
        QString error;
        const WorkingFolderSetUp result = SetUpWorkingFolder(chosen, error);
        if (result == WorkingFolderSetUp::Done) break;
        if (result == WorkingFolderSetUp::CreateFailed) {
            fb.Error(error, false);
            return false;
        }
        // After a failed copy the loop goes round again, so the user can pick another folder.
        fb.Error(Translate("Funktion fehlgeschlagen.") + "\n" + error, false);
    }

    // The language file first, so a failure leaves everything as it was.
    QString error;
    if (!copyLanguageFile(chosen, error)) {
        fb.Error(Translate("Funktion fehlgeschlagen.") + "\n" + error, false);
        return false;
    }
    if (change.LeaveDatabase) change.LeaveDatabase();

    program.WorkDirCache = WithTrailingSlash(chosen);
    program.WorkDir = program.WorkDirCache;
    Registry::WriteString(kSettingsKey, kWorkDirValue, program.WorkDirCache);
    if (!program.Settings().WriteString("SavePath", "Stapel", program.WorkDirCache)) return false;
    fb.Inform(Translate("Das neue Cordavo-Arbeitsverzeichnis ist") + ":\n" + chosen, false);
    return true;
}

} // namespace cordavo
