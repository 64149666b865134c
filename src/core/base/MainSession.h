#pragma once
#include <QString>

namespace cordavo {

// Board-number range and generation flag that a cordless version allows.
struct VersionLimits {
    int minBoard = 1;
    int maxBoard = 511;
    bool qmxV23OrHigher = false;
};
VersionLimits VersionLimitsFor(int qmxVers);

// Name of a board type for a cordless version; name stays unchanged when there is none.
void BoardTypeName(int boardType, int qmxVersion, QString& name);

// The catalogue database (ZDV and NET) of a Data folder, and the backup folder beside them.
inline constexpr const char* kCatalogueFile = "tables.sqlite";
inline constexpr const char* kCatalogueBackupDir = "SavZdvDB";

// Data/ of the working directory and of the program folder, with a trailing '/'.
QString WorkDataDir();
QString ProgramDataDir();

// Copies the catalogues of the working directory into Data/SavZdvDB. Copy failures are ignored.
bool SaveDBZdvNet();
// Restores the catalogues from the working directory's backup, else from the program folder's.
bool RestoreDBZdvNet();

enum class DataFolderSeed { NotNeeded, Seeded, CreateFailed, CopyFailed };
// Terminal-server mode: a user without a Data folder gets one, seeded from the program folder, and a backup
// of its catalogues. errorText receives the reason when it fails.
DataFolderSeed SeedUserDataFolder(QString& errorText);
// The FirstRun marker of the program folder restores the catalogues from a backup (or backs them up when
// there is none) and is deleted. False when there was no marker.
bool HandleFirstRunMarker();

// Replaces dest by a copy of source; the old dest survives a failed copy. False when it failed.
bool ReplaceFileByCopy(const QString& source, const QString& dest);

// Copies a database file whole; a destination that cannot be written completely is reported and left
// untouched.
bool CopyDatabaseFile(const QString& destFile, const QString& sourceFile);

} // namespace cordavo
