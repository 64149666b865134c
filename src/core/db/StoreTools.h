#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace cordavo {

class FolderDatabase;

// File, folder and table tools that loading, merging, converting and backing up databases rest on. Paths
// use '/'; a table is a table of a folder database, named as a file ("USER.DB") or plainly ("USER").

// Raised by EnsureDirectory.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool EqualsIgnoreCase(const QString& a, const QString& b);
// Characters first to last (0-based, both included); empty for an empty text or last < first.
QString CharRange(int first, int last, const QString& text);
// folder: up to and including the last '/' (empty when none); name: the rest up to its first '.';
// extension: the rest after that '.' (a name without '.' leaves name empty and puts all into extension).
void SplitFileSpec(const QString& path, QString& folder, QString& name, QString& extension);
bool IsDotOrDotDot(const QString& name);
// Appends folder + table + ".DB" for every table of every folder database at or below folder.
void ListDbFiles(const QString& folder, QStringList& list);
// Creates the folder when missing; raises IoError when it cannot.
void EnsureDirectory(const QString& folder);
// Copies source to target in blocks of 2048 bytes, replacing target; a short write reports "not enough
// space" and gives false.
bool CopyFileInBlocks(const QString& target, const QString& source);
// name when the key field of the table does not hold it, else the next of name_0, name_01, name_02, ...
// that is free, each looked up cut to the field's width and kept within it.
QString MakeUniqueName(const QString& name, FolderDatabase& db, const QString& table,
                       const QString& keyField);
// The first value from start on that no row of the table holds in the field.
int FirstFreeNumberFrom(int start, FolderDatabase& db, const QString& table, const QString& field);
// Deletes the folder with everything in it; false only when it does not exist.
bool RemoveDirectoryTree(const QString& folder);
// Node folders (User<n>.DB with user.dat) of a folder: folder names into dirs, line 1 of user.dat into names.
bool ListNodeDirs(const QString& folder, QStringList& dirs, QStringList& names);
// Network folders (Net<n>.DB with net.dat) likewise, line 1 of net.dat into names.
bool ListNetDirs(const QString& folder, QStringList& dirs, QStringList& names);
// The decimal digits of the text in order ("user12.db" -> "12").
QString DigitsOf(const QString& text);
// Copies a table of one folder database into another (as targetFile, default the same name). An existing
// target table is replaced only with overwrite. A missing source table or target folder database is
// reported ("Tabellen Kopieren") and gives false.
bool CopyTable(const QString& sourceFolder, const QString& sourceFile, const QString& targetFolder,
               bool overwrite, const QString& targetFile = QString());
// Deletes the table a path folder/TABLE.DB names; a missing one is reported ("Tabellen löschen"), false.
bool DeleteTable(const QString& path);
QString CutTrailingBackslash(const QString& path);
// Copies every file and, recursively, every subfolder of source into target (created when missing). A
// missing source or a target that cannot be made is reported ("Verzeichnis kopieren") and gives false.
bool CopyDirectory(const QString& source, const QString& target);
// Code of a field-type name ("ftString" 1 ... "ftCursor" 22), without regard to case; 0 when unknown.
int FieldTypeFromName(const QString& name);
// Core tables of a node folder: USER and KRMB with their primary keys, GLOBAL. Each missing one adds
// "Tabelle <table> in USER<number>.db ist fehlerhaft oder fehlt" to report (emptied first).
bool CheckNodeDatabase(const QString& folder, const QString& number, QStringList& report);
// Core tables of a network folder and every member node. Raises StoreError when NETNODE cannot be read.
bool CheckNetDatabase(const QString& folder, const QString& number, QStringList& report);

} // namespace cordavo
