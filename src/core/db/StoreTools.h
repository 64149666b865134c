#pragma once
#include "core/base/CommandResult.h"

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
// Creates the folder when missing; raises IoError when it cannot.
void EnsureDirectory(const QString& folder);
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
// Copies every file and, recursively, every subfolder of source into target, replacing files; folder
// databases are copied as snapshots, lock and journal files not at all. Fails with the reason when source is
// missing, target cannot be made or a file cannot be copied (those are named). A target that did not exist
// appears whole or not at all; one that existed keeps what could be copied into it.
CommandResult CopyDirectory(const QString& source, const QString& target);
// Core tables of a node folder: USER and KRMB with their primary keys, GLOBAL. Each missing one adds
// "Tabelle <table> in USER<number>.db ist fehlerhaft oder fehlt" to report (emptied first).
bool CheckNodeDatabase(const QString& folder, const QString& number, QStringList& report);
// Core tables of a network folder and every member node. Raises StoreError when NETNODE cannot be read.
bool CheckNetDatabase(const QString& folder, const QString& number, QStringList& report);

} // namespace cordavo
