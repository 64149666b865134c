#pragma once
#include "core/base/BuildProfile.h"
#include "core/base/CommandResult.h"

#include <QString>

namespace cordavo {

// Board-number range and generation flag that a cordless version allows.
struct VersionLimits {
    int minBoard = 1;
    int maxBoard = 511;
    bool qmxV23OrHigher = false;
};
VersionLimits VersionLimitsFor(int qmxVers);

// Name of a board type for a cordless version; name stays unchanged when there is none, also for a type
// the program does not know (the older one stops at 6).
void BoardTypeName(int boardType, int qmxVersion, QString& name, const BuildProfile& build);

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
// Terminal-server mode (terminalServer): a user without a Data folder gets one, seeded from the program
// folder, and a backup of its catalogues. errorText receives the reason when it fails.
DataFolderSeed SeedUserDataFolder(bool terminalServer, QString& errorText);
// The FirstRun marker of the program folder restores the catalogues from a backup (or backs them up when
// there is none) and is deleted. False when there was no marker.
bool HandleFirstRunMarker();

// Replaces dest by a copy of source; the old dest survives a failed copy. False when it failed.
bool ReplaceFileByCopy(const QString& source, const QString& dest);

// Copies a database file whole. A destination that cannot be written completely is left untouched and the
// failure says why, for the caller to warn under its own caption; a file that cannot be opened fails with no
// text (nothing to tell).
CommandResult CopyDatabaseFile(const QString& destFile, const QString& sourceFile);

} // namespace cordavo
