#pragma once
#include <QString>

namespace cordavo {

// Session state of the main window that every part of the program reads.
extern QString CurrentDbPath; // folder of the current node database, empty when none
extern int CurrentDbNumber;   // n of Data/User<n>.DB
extern QString CurrentDbName; // display name from the catalogue
extern QString ProgramTitle;  // caption without a database
extern int QmxVersion;        // QMX_VERS of the current database
extern int MinBoardNumber;
extern int MaxBoardNumber;
extern bool QmxV23OrHigher;
extern bool JT6100Enabled;
// Copy of CurrentDbPath taken when the main window's tables were bound.
extern QString BoundDbPath;
// True once the shutdown save has run or is about to run; it must run once per process.
extern bool StateSaved;

// Board-number range and generation flag that a cordless version allows.
struct VersionLimits {
    int minBoard = 1;
    int maxBoard = 511;
    bool qmxV23OrHigher = false;
};
VersionLimits VersionLimitsFor(int qmxVers);
// Applies the limits of a database's GLOBAL record to the session (configFlags: CONFIG_FLAGS).
void ApplyVersionLimits(int qmxVers, int configFlags);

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
