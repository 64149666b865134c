/*
 * Looks after the catalogue file in the working directory's data folder: seeding it from the
 * program folder, backing it up and restoring it. It also copies database files and answers two
 * look-ups by QMX version. Both ways of copying write a temporary file first and put it in place
 * of the destination only once it is complete.
 */
#include "core/base/MainSession.h"

#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace cordavo {

bool ReplaceFileByCopy(const QString& source, const QString& dest) {
    if (!QFile::exists(source)) return false;
    const QString tmp = dest + ".part";
    // QFile::copy does not overwrite, so a ".part" file left by an interrupted copy would make
    // this one fail.
    QFile::remove(tmp);
    if (!QFile::copy(source, tmp)) return false;
    if (!RenameOnto(tmp, dest)) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

VersionLimits VersionLimitsFor(int qmxVers) {
    // Version 4 is taken out of the upper range and shares 127 with version 2, while 3, 5 and 7
    // get 511. Versions below 2 also get 127 but with the flag false.
    if (qmxVers >= 3 && qmxVers != 4) return {1, 511, true};
    if (qmxVers == 2 || qmxVers == 4) return {1, 127, true};
    return {1, 127, false};
}

// Leaves name untouched when there is no name for the type, so the caller's preset text stays.
void BoardTypeName(int boardType, int qmxVersion, QString& name, const BuildProfile& build) {
    if (qmxVersion < 1 || boardType > build.HighestBoardType) return;
    if (qmxVersion == 1) {
        if (boardType == 2)
            name = "X200";
        else if (boardType == 3)
            name = "X300";
        return;
    }
    static const char* const names[] = {"BRQ16-X200", "BRQ16-X300", "BRQ24",  "VBRQ",
                                        "TVQBRQ",     "KRMB",       "KLXKRMB"};
    // The list starts at type 2: type 7 gives names[5], "KRMB". The upper bound of 8 keeps the
    // index within the seven entries.
    if (boardType >= 2 && boardType <= 8) name = names[boardType - 2];
}

QString WorkDataDir() {
    // The slash is added after resolving, since callers append file names directly.
    return ResolvePath(JoinPath(GetWorkingDir(), "Data")) + "/";
}
QString ProgramDataDir() {
    return ResolvePath(JoinPath(GetProgramDir(), "Data")) + "/";
}

bool SaveDBZdvNet() {
    const QString data = WorkDataDir();
    const QString backup = ResolvePath(data + kCatalogueBackupDir);
    if (!QDir(backup).exists()) QDir().mkdir(backup);
    ReplaceFileByCopy(ResolvePath(data + kCatalogueFile), JoinPath(backup, kCatalogueFile));
    return true;
}

bool RestoreDBZdvNet() {
    TraceLine("TFormMain23.RestoreDBZdvNet");
    QString source = ResolvePath(WorkDataDir() + kCatalogueBackupDir);
    // The user's own backup comes first, then the one in the program folder; with neither there is
    // nothing to restore and that is no failure.
    if (!QDir(source).exists()) source = ResolvePath(ProgramDataDir() + kCatalogueBackupDir);
    if (!QDir(source).exists()) return true;
    const QString data = WithoutTrailingSlash(WorkDataDir());
    const QString from = ResolvePath(JoinPath(source, kCatalogueFile));
    ReplaceFileByCopy(from, JoinPath(data, kCatalogueFile));
    TraceLine("CopyFile " + source + "/" + kCatalogueFile + " to " + data + " done");
    return true;
}

DataFolderSeed SeedUserDataFolder(bool terminalServer, QString& errorText) {
    const QString data = WithoutTrailingSlash(WorkDataDir());
    // Only terminal server mode seeds, and an existing data folder is left alone so that a user's
    // catalogues are not replaced by empty ones.
    if (!terminalServer || PathExists(data)) return DataFolderSeed::NotNeeded;
    if (!QDir().mkdir(data)) {
        errorText = "Could not create " + data;
        return DataFolderSeed::CreateFailed;
    }
    // The program's Data database holds the empty catalogues and the translation table in one file.
    const QString source = ResolvePath(ProgramDataDir() + kCatalogueFile);
    if (!ReplaceFileByCopy(source, JoinPath(data, kCatalogueFile))) {
        errorText = "Could not copy " + GetProgramDir() + "data";
        return DataFolderSeed::CopyFailed;
    }
    // Makes a first backup of the fresh catalogue for RestoreDBZdvNet to find.
    SaveDBZdvNet();
    return DataFolderSeed::Seeded;
}

bool HandleFirstRunMarker() {
    const QString marker = ResolvePath(GetProgramDir() + "FirstRun");
    if (!QFile::exists(marker)) return false;
    const QString rel = QString(kCatalogueBackupDir) + "/" + kCatalogueFile;
    // A backup in either folder is restored over the working catalogue; otherwise the present
    // catalogue becomes the first backup.
    if (FileExists(WorkDataDir() + rel) || FileExists(ProgramDataDir() + rel))
        RestoreDBZdvNet();
    else
        SaveDBZdvNet();
    // Removing the marker keeps the next call from restoring or saving again.
    QFile::remove(marker);
    return true;
}

CommandResult CopyDatabaseFile(const QString& destFile, const QString& sourceFile) {
    QFile in(sourceFile);
    if (!in.open(QIODevice::ReadOnly)) return CommandResult::Failure(QString());
    // QSaveFile replaces the destination only on commit, so a failed copy leaves the old database
    // file as it was.
    QSaveFile out(destFile);
    if (!out.open(QIODevice::WriteOnly)) return CommandResult::Failure(QString());
    constexpr qint64 kBlock = 2048;
    QByteArray block;
    bool complete = true;
    do {
        // A block shorter than 2048 bytes ends the loop. 5000 bytes are read as 2048, 2048 and
        // 904; 4096 bytes need a third, empty read, which writes nothing.
        block = in.read(kBlock);
        if (block.size() > 0 && out.write(block) != block.size()) {
            complete = false;
            break;
        }
    } while (block.size() == kBlock);
    // A read error also gives a short block and looks like the end of the file, so it has to be
    // ruled out before the commit.
    if (complete && in.error() != QFileDevice::NoError) complete = false;
    if (complete && out.commit()) return {};
    out.cancelWriting();
    return CommandResult::Failure(
        Translate("Datenbank konnte nicht vollständig übertragen werden! Nicht genügend Speicherplatz!"));
}

} // namespace cordavo
