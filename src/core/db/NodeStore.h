#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace cordavo {

class Feedback;
class FolderDatabase;

// The store of node and network databases under Data/ of the working directory:
//
//   Data/tables.sqlite      the catalogues ZDV (node databases) and NET (networks)
//   Data/User<n>.DB/        node database n: tables.sqlite, user.dat, DELTA.ZDV, flag files
//   Data/Net<n>.DB/         network database n: tables.sqlite, net.dat
//   Data/Quarantine/        folders housekeeping took out of the store (never deleted on a guess)
//
// Folder names are compared without regard to case; new folders get the spelling above.

inline constexpr const char* kCatalogueTable = "ZDV";
inline constexpr const char* kNetCatalogueTable = "NET";
inline constexpr const char* kQuarantineDir = "Quarantine";
inline constexpr int kMaxDbNameLength = 30;
// Node folder paths longer than this cannot be opened by the older tools that share the store.
inline constexpr int kMaxNodePathLength = 72;

// --- Record Status ---------------------------------------------------------------------------------------
// 0 or blank: never generated; 1: in step with the PBX; 2..16383: generated with pending change bits;
// 16384 and above (bit 14): deleted, removal in the PBX pending.
inline constexpr int kStatusNew = 0;
inline constexpr int kStatusGenerated = 1;
inline constexpr int kStatusDeleted = 16384;
// The condition every query on live rows carries.
inline constexpr const char* kLiveRowCondition = "(Status < 16384 OR Status IS NULL)";

// --- Folders ----------------------------------------------------------------------------------------------
// Data/Empty/ of the program folder (Data/ of the working directory is WorkDataDir of the main session).
QString EmptyTemplatesDir();
// Folder of node / network database n as it exists on disk (any case), else in the canonical spelling;
// without trailing '/'.
QString NodeFolderPath(int number);
QString NetFolderPath(int number);

// Is there a folder of that path, in any spelling?
bool StoreFolderExists(const QString& folder);
// What a folder holds of a table: the one check housekeeping decides on. Unreadable (the database file is
// there but cannot be read: locked, damaged) is never taken for missing.
enum class TablePresence { Present, Missing, Unreadable };
TablePresence TableInFolder(const QString& folder, const QString& table);

// Moves a folder of the store into Data/Quarantine/ (a new name when one is taken) instead of deleting it;
// target receives where it went. False when it could not be moved (the folder stays where it was).
bool QuarantineFolder(const QString& folder, QString& target);

// --- Text files of a node folder
// ---------------------------------------------------------------------------- Writes user.dat: name, a line
// with one blank, the note, "Datum : " date, "Zeit  : " time.
bool WriteUserDat(const QString& nodeFolder, const QString& name, const QString& note);
// Line 1 of a text file (user.dat, net.dat), empty when it cannot be read.
QString FirstLineOf(const QString& file);

// --- Creating node databases
// -------------------------------------------------------------------------------- The smallest n >= 1 for
// which neither the folder Data/User<n>.DB exists nor a row of the catalogue table (ZDV: DB_COUNT) holds n.
// Raises StoreError when the catalogue cannot be read.
int NextFreeDbNumber(FolderDatabase& catalogue, const QString& table = QString::fromLatin1(kCatalogueTable));

// Creates the folder dest (an existing one raises StoreError) and copies every file of source into it,
// without subfolders; the names of the files that could not be copied are returned (the caller decides).
// The folder database is copied as one consistent snapshot; lock and journal files are not copied.
QStringList MakeDirAndCopyFiles(const QString& dest, const QString& source);

// Adds BRQNode and BS from the empty templates when the node folder lacks them.
void EnsureBrqNodeAndBsTables(const QString& nodeFolder);

// Creates node database newName from the empty templates (fromTemplate) or as a copy of node database
// sourceName; numberText receives n (the caller opens it). The new node belongs to no network.
// The new folder is checked table by table and must hold every file of the source; on any failure the
// half-made folder and its catalogue row are removed and the result is false. An existing name is refused
// (fb is told) and nothing changes.
bool CreateDatabase(bool fromTemplate, QString& numberText, const QString& sourceName, const QString& newName,
                    Feedback& fb);

} // namespace cordavo
