#pragma once
#include "platform/store/FieldDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// Kinds of folder a table belongs to (the "in" word of a schema file).
namespace FolderKind {
inline constexpr const char* Node = "node";                   // node folder; shipped in Data/Empty/
inline constexpr const char* Network = "network";             // network folder; shipped in Data/Empty/ too
inline constexpr const char* NodeOnDemand = "node-on-demand"; // node folder, created when first needed
inline constexpr const char* Catalogue = "catalogue";         // Data/ of the working directory
inline constexpr const char* Program = "program";             // the program's Data/
inline constexpr const char* DbUpd = "dbupd";                 // DBUpd/ conversion metadata
inline constexpr const char* Temporary = "temporary"; // work tables made and dropped by their routines
} // namespace FolderKind

struct SchemaTable {
    TableDef def;
    QString folderKind;
    QString source; // file:line of the definition
    // Value a conversion gives the field in existing rows when it adds the field ("default=TEXT"), by field
    // name; fields without one stay blank.
    QHash<QString, QString> defaults;
};

// The definitions of every table, read from the readable schema files in data/schema/ (*.schema):
//
//   table USER in node
//     Rufnummer        Alpha 20      key
//     KRMB             Short
//     SD{1..24}        Short         # a numbered family: SD1 ... SD24
//     index SORTBRQPORTMASTER KRMB;Port;Master
//   end
//
// A field line is: name, type (Alpha, Number, Money, Short, Long, Logical, Date, Time, Timestamp, Memo, Blob,
// Autoinc, BCD, Bytes), the size for sized types, then the words "key" (part of the primary key, in line
// order), "required" and "default=TEXT" (the value a conversion writes into the field when it adds it to
// existing rows) as needed. "#" starts a comment.
class Schema {
public:
    // Reads every *.schema file of the folder in name order; raises StoreError naming file and line.
    static Schema LoadFolder(const QString& folder);
    void Parse(const QString& text, const QString& fileName);

    const QList<SchemaTable>& Tables() const { return tables_; }
    // Found without regard to case (also as "USER.DB"); nullptr when unknown.
    const SchemaTable* Find(const QString& table) const;
    QList<const SchemaTable*> TablesIn(const QStringList& folderKinds) const;

private:
    QList<SchemaTable> tables_;
};

class FolderDatabase;

// Fills a table from row files (tab-separated text, UTF-8): the first line names the fields, every further
// line is one row; an empty cell is blank (NULL); "\t", "\n", "\r" and "\\" stand for tab, line breaks and
// "\"; lines starting with "#" are comments (write "\#" for a value that starts with "#"). A row whose key
// another row already holds with the same values is skipped; with other values it raises StoreError naming
// file and line.
void LoadRowFile(FolderDatabase& db, const QString& table, const QString& file);

// Row files of a table in a folder: <TABLE>.tsv and <TABLE>.<part>.tsv (so several areas can add rows to
// one table without touching the same file), in name order.
QStringList RowFilesOf(const QString& rowsFolder, const QString& table);

// The conversion metadata of the node and network tables, from the schema: one Tabels row per table (Update
// true), one Fields row per field with its type name ("ftString", "ftSmallInt", ...), size, required flag
// and default, and one Types row per field (the type and size every existing field must have). Made with the
// DBUpd tables, so a conversion always brings a database to the shipped structure.
void FillConversionMetadata(FolderDatabase& db, const Schema& schema);
// The type name of a field type in the conversion metadata, and back (case-insensitive; false for a name
// that has no field type here, such as "ftWord" or "ftCursor").
QString ConversionTypeName(FieldType type);
bool FieldTypeFromConversionName(const QString& name, FieldType& type);

// Builds the database of targetFolder from the schema: every table of the given folder kinds, filled from
// the row files in rowsFolder (may be empty); with the kind dbupd also the conversion metadata. Written
// beside and moved into place when complete.
void BuildFolderDatabase(const Schema& schema, const QStringList& folderKinds, const QString& rowsFolder,
                         const QString& targetFolder);

} // namespace cordavo
