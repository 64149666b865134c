/*
 * Turns schema text into table definitions held in memory and builds SQLite folder databases from
 * them. LoadFolder passes each schema text to Parse, which adds to one shared table list; Find and
 * TablesIn hand out pointers into that list. BuildFolderDatabase creates the tables of the wanted
 * kinds in a work folder inside one transaction, adds conversion metadata and row files, and then
 * moves the finished database to its target. Broken input raises StoreError, which ends the whole
 * build.
 */
#include "platform/store/Schema.h"

#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace cordavo {

namespace {

// Parse refuses a folder kind that is not in this list, so a new FolderKind constant must be added
// here before a schema can use it.
const QStringList& KnownKinds() {
    static const QStringList kinds{FolderKind::Node,      FolderKind::Network, FolderKind::NodeOnDemand,
                                   FolderKind::Catalogue, FolderKind::Program, FolderKind::DbUpd,
                                   FolderKind::Temporary};
    return kinds;
}

// Callers rely on this not returning: Parse, for one, uses its current table right after the check
// for null. The two-argument arg() fills both places in one pass, so a "%2" inside the first text
// is not replaced.
[[noreturn]] void SyntaxError(const QString& where, const QString& what) {
    throw StoreError(QStringLiteral("%1: %2").arg(where, what));
}

// "SD{1..24}" -> SD1 ... SD24; other names unchanged.
QStringList ExpandName(const QString& name, const QString& where) {
    // The first group is greedy, so with two ranges in a name only the last one is expanded and
    // the other stays in the name as written.
    static const QRegularExpression re(QStringLiteral("^(.*)\\{(\\d+)\\.\\.(\\d+)\\}(.*)$"));
    QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) return {name};
    const int from = m.captured(2).toInt(), to = m.captured(3).toInt();
    // Both ends count, so a difference of 99 still allows 100 names, and {3..3} gives one.
    if (to < from || to - from > 99) SyntaxError(where, QStringLiteral("bad range in %1").arg(name));
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << m.captured(1) + QString::number(i) + m.captured(4);
    return names;
}

// Works in one pass from left to right, so an escaped backslash followed by t gives a backslash
// and a t, not a tab. A backslash before another character just drops out ("\#" gives "#"), and
// one at the very end of the cell is kept.
QString Unescape(const QString& cell) {
    if (!cell.contains(QLatin1Char('\\'))) return cell;
    QString out;
    out.reserve(cell.size());
    for (int i = 0; i < cell.size(); ++i) {
        QChar c = cell[i];
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            QChar n = cell[++i];
            if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

Schema Schema::LoadFolder(const QString& folder) {
    Schema schema;
    QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.schema")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) throw StoreError(QStringLiteral("No schema files in %1").arg(folder));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("Cannot read %1").arg(f.fileName()));
        // All files feed the same table list, so a table name repeated in another file is refused
        // as well.
        schema.Parse(QString::fromUtf8(f.readAll()), name);
    }
    return schema;
}

void Schema::Parse(const QString& text, const QString& fileName) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Points into tables_ and is null between tables. It stays usable because the next append can
    // only come after "end" has cleared it.
    SchemaTable* current = nullptr;
    for (int n = 0; n < lines.size(); ++n) {
        const QString where = QStringLiteral("%1:%2").arg(fileName).arg(n + 1);
        QString line = lines[n];
        // The cut is made before the line is split into words, so no value, not even a default,
        // can contain "#".
        int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) line.truncate(hash);
        // simplified() also turns tabs into spaces and drops a trailing carriage return, so files
        // with Windows line ends read the same.
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        const QString head = words[0];
        if (head == QLatin1String("table")) {
            if (current) SyntaxError(where, QStringLiteral("\"end\" missing before a new table"));
            if (words.size() != 4 || words[2] != QLatin1String("in"))
                SyntaxError(where, QStringLiteral("expected: table NAME in FOLDER-KIND"));
            if (!IsValidIdentifier(words[1]))
                SyntaxError(where, QStringLiteral("bad table name %1").arg(words[1]));
            if (Find(words[1])) SyntaxError(where, QStringLiteral("table %1 defined twice").arg(words[1]));
            if (!KnownKinds().contains(words[3]))
                SyntaxError(where, QStringLiteral("unknown folder kind %1").arg(words[3]));
            SchemaTable t;
            t.def.name = words[1];
            t.folderKind = words[3];
            t.source = where;
            tables_.append(t);
            current = &tables_.last();
            continue;
        }
        if (!current) SyntaxError(where, QStringLiteral("line outside a table"));
        if (head == QLatin1String("end")) {
            if (current->def.fields.isEmpty()) SyntaxError(where, QStringLiteral("table without fields"));
            current = nullptr;
            continue;
        }
        // "table", "end" and "index" are tested before the line is taken as a field, in exactly
        // this spelling, so no field can be declared under these names.
        if (head == QLatin1String("index")) {
            if (words.size() < 3 || words.size() > 4 ||
                (words.size() == 4 && words[3] != QLatin1String("unique")))
                SyntaxError(where, QStringLiteral("expected: index NAME FIELD;FIELD [unique]"));
            IndexDef index;
            index.name = words[1];
            index.fields = words[2].split(QLatin1Char(';'), Qt::SkipEmptyParts);
            index.unique = words.size() == 4;
            // An index can only name fields declared above it in the table. Each name is replaced
            // by the spelling of the field's own definition.
            for (QString& f : index.fields) {
                int i = current->def.FieldIndex(f);
                if (i < 0)
                    SyntaxError(where, QStringLiteral("index field %1 is not a field of the table").arg(f));
                f = current->def.fields[i].name;
            }
            current->def.indexes << index;
            continue;
        }
        FieldType type;
        if (words.size() < 2 || !FieldTypeFromName(words[1], type))
            SyntaxError(where, QStringLiteral("expected: FIELD TYPE [SIZE] [key] [required]"));
        int next = 2;
        int size = 0;
        if (FieldTypeHasSize(type)) {
            bool ok = false;
            // value(2) gives an empty string when the word is missing, which fails the conversion
            // and so reports the missing size.
            size = words.value(2).toInt(&ok);
            if (!ok || size <= 0) SyntaxError(where, QStringLiteral("type %1 needs a size").arg(words[1]));
            next = 3;
        }
        bool key = false, required = false;
        QString defaultText;
        bool hasDefault = false;
        // Flags start behind the size if there is one: for "Rufnummer Alpha 20 key" next is 3, for
        // "KRMB Short" it is 2. A size after a type that takes none therefore ends up here as an
        // unknown word.
        for (int w = next; w < words.size(); ++w) {
            if (words[w] == QLatin1String("key"))
                key = true;
            else if (words[w] == QLatin1String("required"))
                required = true;
            else if (words[w].startsWith(QLatin1String("default="))) {
                defaultText = words[w].mid(8);
                // Kept apart from the text, so that "default=" with nothing behind it still counts
                // as a default, an empty one.
                hasDefault = true;
            } else
                SyntaxError(where, QStringLiteral("unknown word %1").arg(words[w]));
        }
        // Type, size, flags and default apply to each name of a numbered family; with "key", all
        // its names join the primary key in number order.
        for (const QString& name : ExpandName(head, where)) {
            if (!IsValidIdentifier(name)) SyntaxError(where, QStringLiteral("bad field name %1").arg(name));
            if (current->def.FieldIndex(name) >= 0)
                SyntaxError(where, QStringLiteral("field %1 defined twice").arg(name));
            current->def.fields << FieldDef{name, type, size, required};
            if (hasDefault) current->defaults.insert(name, defaultText);
            if (key) current->def.primaryKey << name;
        }
    }
    if (current) SyntaxError(fileName, QStringLiteral("table %1 has no \"end\"").arg(current->def.name));
}

// The pointer leads into tables_, so it must not be kept across a later Parse, which may move the
// entries.
const SchemaTable* Schema::Find(const QString& table) const {
    const QString name = FolderDatabase::TableName(table);
    for (const SchemaTable& t : tables_)
        if (t.def.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QList<const SchemaTable*> Schema::TablesIn(const QStringList& folderKinds) const {
    QList<const SchemaTable*> list;
    for (const SchemaTable& t : tables_)
        if (folderKinds.contains(t.folderKind)) list << &t;
    return list;
}

QStringList RowFilesOf(const QString& rowsFolder, const QString& table) {
    if (rowsFolder.isEmpty()) return {};
    QDir dir(rowsFolder);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        // The base name ends at the first dot, so USER.tsv and USER.extra.tsv both belong to USER.
        const QString base = name.left(name.indexOf(QLatin1Char('.')));
        if (base.compare(table, Qt::CaseInsensitive) == 0) files << dir.filePath(name);
    }
    return files;
}

// Opens no transaction of its own, so rows posted before a failing line are undone only if the
// caller holds one, as BuildFolderDatabase does.
void LoadRowFile(FolderDatabase& db, const QString& table, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw StoreError(QStringLiteral("Cannot read %1").arg(file));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    RecordSet rs(db, table);
    rs.Open();
    const TableDef& def = rs.Definition();
    QList<Field> fields;
    QList<int> keyPositions;
    bool haveHeader = false;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Only a fully empty line is skipped; one made of tabs alone is a row of empty cells.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QString where = QStringLiteral("%1:%2").arg(QFileInfo(file).fileName()).arg(n + 1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (!haveHeader) {
            for (const QString& name : cells) {
                Field field = rs.FindField(name.trimmed());
                if (!field.IsValid())
                    SyntaxError(where, QStringLiteral("%1 is no field of %2").arg(name, table));
                fields << field;
            }
            // Finds the column of each key field in the order of the primary key, because FindKey
            // gets its values by position. With the key A, B and a header of B, A the positions
            // are 1, 0.
            for (const QString& k : def.primaryKey) {
                int pos = -1;
                for (int i = 0; i < fields.size(); ++i)
                    if (fields[i].Name().compare(k, Qt::CaseInsensitive) == 0) pos = i;
                if (pos < 0) SyntaxError(where, QStringLiteral("key field %1 missing").arg(k));
                keyPositions << pos;
            }
            haveHeader = true;
            continue;
        }
        if (cells.size() != fields.size())
            SyntaxError(where, QStringLiteral("%1 cells, %2 fields").arg(cells.size()).arg(fields.size()));
        QStringList values;
        // Unescaped only after the split, so an escaped tab cannot break a cell in two.
        for (const QString& c : cells)
            values << Unescape(c);
        if (!keyPositions.isEmpty()) {
            QVariantList key;
            for (int p : keyPositions)
                key << values[p];
            // A hit makes the found row current, so the same field handles now read its values.
            // Without a primary key this check is left out and each line is appended.
            if (rs.FindKey(key)) {
                for (int i = 0; i < fields.size(); ++i) {
                    // Compared as text, so a cell must be spelled exactly as AsString gives the
                    // stored value.
                    if (fields[i].AsString() != values[i])
                        SyntaxError(where,
                                    QStringLiteral("key already holds a row with other values (%1: \"%2\")")
                                        .arg(fields[i].Name(), fields[i].AsString()));
                }
                continue;
            }
        }
        try {
            rs.Append();
            for (int i = 0; i < fields.size(); ++i)
                fields[i].SetAsString(values[i]);
            rs.Post();
        } catch (const StoreError& e) {
            // Drops the half-filled row before the error is raised again with file and line.
            rs.Cancel();
            SyntaxError(where, e.Message());
        }
    }
}

QString ConversionTypeName(FieldType type) {
    switch (type) {
    case FieldType::Alpha:
        return QStringLiteral("ftString");
    case FieldType::Number:
        return QStringLiteral("ftFloat");
    case FieldType::Money:
        return QStringLiteral("ftCurrency");
    case FieldType::Short:
        return QStringLiteral("ftSmallInt");
    case FieldType::Long:
        return QStringLiteral("ftInteger");
    case FieldType::Logical:
        return QStringLiteral("ftBoolean");
    case FieldType::Date:
        return QStringLiteral("ftDate");
    case FieldType::Time:
        return QStringLiteral("ftTime");
    case FieldType::Timestamp:
        return QStringLiteral("ftDateTime");
    case FieldType::Memo:
        return QStringLiteral("ftMemo");
    case FieldType::Blob:
        return QStringLiteral("ftBlob");
    case FieldType::Autoinc:
        return QStringLiteral("ftAutoInc");
    case FieldType::BCD:
        return QStringLiteral("ftBCD");
    case FieldType::Bytes:
        return QStringLiteral("ftBytes");
    }
    return QStringLiteral("ftUnkown");
}

// Tries each type against ConversionTypeName, so the two directions cannot drift apart, but a new
// type must be added to this list too. On false, type is left unchanged.
bool FieldTypeFromConversionName(const QString& name, FieldType& type) {
    for (FieldType t :
         {FieldType::Alpha, FieldType::Number, FieldType::Money, FieldType::Short, FieldType::Long,
          FieldType::Logical, FieldType::Date, FieldType::Time, FieldType::Timestamp, FieldType::Memo,
          FieldType::Blob, FieldType::Autoinc, FieldType::BCD, FieldType::Bytes}) {
        if (ConversionTypeName(t).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            type = t;
            return true;
        }
    }
    return false;
}

// The three metadata tables must already exist in db, as they are opened here and not created.
void FillConversionMetadata(FolderDatabase& db, const Schema& schema) {
    RecordSet tables(db, QStringLiteral("Tabels"));
    RecordSet fields(db, QStringLiteral("Fields"));
    RecordSet types(db, QStringLiteral("Types"));
    tables.Open();
    fields.Open();
    types.Open();
    for (const SchemaTable* t : schema.TablesIn({FolderKind::Node, FolderKind::Network})) {
        tables.Append();
        tables.FieldByName("Tbl_Name").SetAsString(t->def.name);
        tables.FieldByName("Update").SetAsBoolean(true);
        tables.Post();
        // Read only after Post, from the stored row, since this code never sets it; the Fields
        // rows refer to their table by this number.
        const qint64 tbl = tables.FieldByName("Tbl").AsInteger();
        for (const FieldDef& f : t->def.fields) {
            fields.Append();
            fields.FieldByName("tbl").SetAsInteger(tbl);
            fields.FieldByName("FieldName").SetAsString(f.name);
            fields.FieldByName("DataType").SetAsString(ConversionTypeName(f.type));
            fields.FieldByName("Size").SetAsInteger(f.size);
            fields.FieldByName("Required").SetAsInteger(f.required ? 1 : 0);
            if (t->defaults.contains(f.name))
                fields.FieldByName("Default").SetAsString(t->defaults.value(f.name));
            fields.Post();
            types.Append();
            types.FieldByName("Tabelle").SetAsString(t->def.name + QStringLiteral(".db"));
            types.FieldByName("Feld").SetAsString(f.name);
            types.FieldByName("FieldLength").SetAsInteger(f.size);
            types.FieldByName("NewDataType").SetAsString(ConversionTypeName(f.type));
            types.Post();
        }
    }
}

void BuildFolderDatabase(const Schema& schema, const QStringList& folderKinds, const QString& rowsFolder,
                         const QString& targetFolder) {
    const QString dir = WithoutTrailingSlash(targetFolder);
    // The slash is removed first so that the work folder lies beside the target and not in it:
    // "Node/" gives "Node.build-4711" for process 4711. Being a neighbour, it allows the finished
    // file to be moved by a rename.
    const QString work = dir + QStringLiteral(".build-%1").arg(QCoreApplication::applicationPid());
    QDir(work).removeRecursively();
    try {
        FolderDatabase db(work, FolderDatabase::Mode::Create);
        // Covers tables, metadata and rows together.
        Transaction tx(db);
        for (const SchemaTable* t : schema.TablesIn(folderKinds))
            db.CreateTable(t->def);
        // Must follow the creation of the tables, because it writes into the ones of the dbupd
        // kind.
        if (folderKinds.contains(QLatin1String(FolderKind::DbUpd))) FillConversionMetadata(db, schema);
        for (const SchemaTable* t : schema.TablesIn(folderKinds))
            for (const QString& file : RowFilesOf(rowsFolder, t->def.name))
                LoadRowFile(db, t->def.name, file);
        tx.Commit();
        // Closed before the move, so that this handle no longer uses the file when it is renamed.
        db.Close();
        if (!QDir().mkpath(dir)) throw StoreError(QStringLiteral("Cannot create folder %1").arg(dir));
        const QString target = JoinPath(dir, QString::fromLatin1(FolderDatabase::kFileName));
        // SQLite finds a journal by the database's file name, so one left from the old database
        // could be played back into the new one.
        QFile::remove(target + QStringLiteral("-journal"));
        const QString built = JoinPath(work, QString::fromLatin1(FolderDatabase::kFileName));
        if (!RenameOnto(built, target)) throw StoreError(QStringLiteral("Cannot write %1").arg(target));
    } catch (...) {
        // db and tx belong to the try block and are already destroyed here, so they no longer hold
        // files in the work folder.
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
}

} // namespace cordavo
