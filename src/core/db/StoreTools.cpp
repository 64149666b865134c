/*
 * Names, lists, copies, deletes and checks the folders and tables of folder databases. Node and
 * network folders are listed by one shared scan that differs only in name marker and data file.
 * Copying walks the tree recursively and gathers failures instead of stopping at the first, so the
 * caller gets them all in one error. The network check runs the node check for each member whose
 * folder exists and adds its findings to its own report.
 */
#include "core/db/StoreTools.h"

#include "core/base/Translation.h"
#include "core/db/NodeStore.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cordavo {

namespace {

// Opens the folder database of a folder; false when there is none or it cannot be opened.
bool openIfThere(FolderDatabase& db, const QString& folder, bool readOnly) {
    if (!FolderDatabase::Exists(folder)) return false;
    try {
        db.Open(folder, readOnly);
        return true;
    } catch (const StoreError&) {
        return false; // the checks report its tables as faulty or missing
    }
}

// Table with its primary key (the key is what an index file stood for).
bool tableWithKey(FolderDatabase& db, const QString& table) {
    if (!db.TableExists(table)) return false;
    try {
        // A table without a primary key fails here although it exists, which is why the node check
        // asks for table and key separately.
        return !db.ReadTableDef(table).primaryKey.isEmpty();
    } catch (const StoreError&) {
        return false; // reported as a faulty table by the check
    }
}

// dirs and names grow in step, so entry i of one belongs to entry i of the other as long as they
// come in with equal length. Neither is cleared, and the result speaks only of this folder, not of
// what the lists already held.
bool listDirs(const QString& folder, const QString& marker, const QString& file, QStringList& dirs,
              QStringList& names) {
    bool found = false;
    const QDir dir(ResolvePath(WithoutTrailingSlash(folder)));
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString upper = entry.fileName().toUpper();
        // The name is compared in upper case, so marker must be given in upper case. With "USER",
        // the folder "User12.db" passes and "Net3.db" does not.
        if (!upper.startsWith(marker) || !upper.contains(QLatin1String(".DB"))) continue;
        const QString dat = ResolvePath(JoinPath(entry.filePath(), file));
        if (!QFileInfo(dat).isFile()) continue;
        names << FirstLineOf(dat);
        dirs << entry.fileName();
        found = true;
    }
    return found;
}

} // namespace

bool EqualsIgnoreCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void EnsureDirectory(const QString& folder) {
    const QString path = ResolvePath(WithoutTrailingSlash(folder));
    if (QFileInfo(path).isDir()) return;
    if (!QDir().mkpath(path)) throw IoError(("Cannot create folder " + path).toStdString());
}

// The first collision appends "_0", later ones count up behind it: "Anna" taken gives "Anna_0",
// then "Anna_01", "Anna_02" and, after "Anna_09", "Anna_010". When the text behind the first "_0"
// is not a number, counting starts at 1 and that text is replaced.
QString MakeUniqueName(const QString& name, FolderDatabase& db, const QString& table,
                       const QString& keyField) {
    const QString tableName = db.ResolveTable(table);
    const FieldDef* field = nullptr;
    TableDef def;
    if (!tableName.isEmpty()) {
        def = db.ReadTableDef(tableName);
        field = def.Field(keyField);
    }
    // Width 0 stands for no known limit: the table or field was not found, or the field is not
    // Alpha. Lookups are then uncut and the shortening below works with 30 characters.
    const int width = field && field->type == FieldType::Alpha && field->size > 0 ? field->size : 0;
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                            .arg(QuoteIdentifier(tableName.isEmpty() ? table : tableName),
                                 QuoteIdentifier(field ? field->name : keyField));
    auto taken = [&](const QString& candidate) {
        return db.QueryValue(sql, {width ? candidate.left(width) : candidate}).toInt() > 0;
    };
    QString candidate = name;
    while (taken(candidate)) {
        const int mark = int(candidate.indexOf(QLatin1String("_0")));
        if (mark < 0) {
            candidate += QStringLiteral("_0");
            continue;
        }
        bool ok = false;
        int counter = candidate.mid(mark + 2).toInt(&ok);
        if (!ok || counter < 0) counter = 0;
        QString base = candidate.left(mark);
        const QString next = QString::number(counter + 1);
        // Keep the whole candidate within the field, or the cut lookup would find the same name forever.
        const int room = (width ? width : 30) - 2 - int(next.size());
        // With a width of 10, "Meierhofer" taken becomes "Meierhofer_0", whose cut lookup finds
        // "Meierhofer" again. Then next is "1", room is 10 - 2 - 1 = 7, and the candidate becomes
        // "Meierho_01", exactly 10 characters.
        if (base.size() > room) base = base.left(qMax(room, 0));
        candidate = base + QStringLiteral("_0") + next;
    }
    return candidate;
}

// Gaps are filled: with 1, 2 and 4 stored, a start of 1 gives 3. Nothing is reserved, so the
// caller must store the number before asking again or it gets the same one.
int FirstFreeNumberFrom(int start, FolderDatabase& db, const QString& table, const QString& field) {
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                            .arg(QuoteIdentifier(FolderDatabase::TableName(table)), QuoteIdentifier(field));
    int n = start;
    while (db.QueryValue(sql, {n}).toInt() > 0)
        ++n;
    return n;
}

bool RemoveDirectoryTree(const QString& folder) {
    const QString path = ResolvePath(WithoutTrailingSlash(folder));
    // QDir takes an empty path as the current directory, so an empty path must not reach the
    // recursive delete.
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    // A file that cannot be deleted does not change the result; true means that the folder was
    // there.
    QDir(path).removeRecursively();
    return true;
}

bool ListNodeDirs(const QString& folder, QStringList& dirs, QStringList& names) {
    return listDirs(folder, QStringLiteral("USER"), QStringLiteral("user.dat"), dirs, names);
}

bool ListNetDirs(const QString& folder, QStringList& dirs, QStringList& names) {
    return listDirs(folder, QStringLiteral("NET"), QStringLiteral("net.dat"), dirs, names);
}

QString DigitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

namespace {

bool isTransient(const QString& name) {
    // The second test catches the side files SQLite keeps beside a database, such as
    // "x.sqlite-wal" or "x.sqlite-journal". They belong to the state of the source at this moment,
    // not to the copy.
    return name.endsWith(QLatin1String(".lock"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String(".sqlite-"));
}

// Copies the tree of from into to (which exists); the files that could not be copied go into failed.
void copyTree(const QString& from, const QString& to, QStringList& failed) {
    const QDir dir(from);
    // With System: a broken link or a special file is a file that cannot be copied, not one to pass over.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = file.fileName();
        if (isTransient(name)) continue;
        if (EqualsIgnoreCase(name, QString::fromLatin1(FolderDatabase::kFileName))) {
            try {
                // The database goes over by folder through its own copy routine, not byte by byte,
                // because it may be in use while the tree is copied.
                CopyFolderDatabase(from, to);
            } catch (const StoreError&) {
                failed << file.filePath();
            }
            continue;
        }
        const QString dest = JoinPath(to, name);
        // QFile::copy refuses a destination that exists, so replacing a file means removing the
        // old one first.
        QFile::remove(dest);
        if (!QFile::copy(file.filePath(), dest)) failed << file.filePath();
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dest = JoinPath(to, sub.fileName());
        // A subfolder that cannot be made is named once and its contents are skipped; its siblings
        // are still copied.
        if (!QDir().mkpath(dest)) {
            failed << sub.filePath();
            continue;
        }
        copyTree(sub.filePath(), dest, failed);
    }
}

} // namespace

CommandResult CopyDirectory(const QString& source, const QString& target) {
    return Attempt([&] {
        const QString from = ResolvePath(WithoutTrailingSlash(source));
        if (!QFileInfo(from).isDir())
            throw CommandError(Translate("Das Quellverzeichnis existiert nicht") + "\r\n" + source);
        const QString to = ResolvePath(WithoutTrailingSlash(target));
        // A new target is built beside its place and put there whole.
        const bool existed = QFileInfo(to).isDir();
        // The temporary folder lies beside the target, so the final rename stays within one parent
        // folder. The milliseconds in its name keep it apart from one left by an earlier run.
        const QString building =
            existed ? to
                    : to + QStringLiteral(".copy-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        if (!QDir().mkpath(building))
            throw CommandError(Translate("Das Zielverzeichnis konnte nicht angelegt werden") + "\r\n" +
                               target);
        QStringList failed;
        copyTree(from, building, failed);
        // The rename is tried only when no file failed, because the tests short-circuit; a partial
        // copy therefore never takes the place of a new target.
        if (!failed.isEmpty() || (!existed && !QDir().rename(building, to))) {
            // Only the temporary folder is removed. When the target existed, building is the
            // target itself and holds files from before.
            if (!existed) QDir(building).removeRecursively();
            // No failed file at this point means that the rename failed, so the target itself is
            // named.
            if (failed.isEmpty()) failed << to;
            throw CommandError(Translate("Diese Dateien konnten nicht kopiert werden:") + "\r\n" +
                               failed.join(QStringLiteral("\r\n")));
        }
    });
}

bool CheckNodeDatabase(const QString& folder, const QString& number, QStringList& report) {
    report.clear();
    FolderDatabase db;
    const bool open = openIfThere(db, folder, true);
    struct Core {
        const char* name;
        const char* table;
        bool key;
    };
    // Table and key are separate entries: a KRMB without a primary key reports only Krmb.px, a
    // missing KRMB reports both Krmb.db and Krmb.px.
    static const Core kCore[] = {{"User.db", "USER", false},
                                 {"User.px", "USER", true},
                                 {"Krmb.db", "KRMB", false},
                                 {"Krmb.px", "KRMB", true},
                                 {"Global.db", "GLOBAL", false}};
    for (const Core& c : kCore) {
        const QString table = QString::fromLatin1(c.table);
        // open is tested first, so a database that was not opened is not asked for tables; all
        // five entries are then reported.
        const bool there = open && (c.key ? tableWithKey(db, table) : db.TableExists(table));
        if (!there)
            report << Translate("Tabelle") + " " + QString::fromLatin1(c.name) + " in USER" + number +
                          Translate(".db ist fehlerhaft oder fehlt");
    }
    return report.isEmpty();
}

bool CheckNetDatabase(const QString& folder, const QString& number, QStringList& report) {
    report << Translate("Gefundene Fehler Ausgabe =>>");
    // The report is not emptied here. The size after the heading is the mark, so lines from the
    // caller do not make the result false.
    const int header = int(report.size());
    QString dataFolder = WithTrailingSlash(ResolvePath(WithoutTrailingSlash(folder)));
    const QString tail = QStringLiteral("NET") + number + QStringLiteral(".db/");
    // Both branches lead to the folder that holds the network folder: for number 3,
    // "/data/NET3.db/" loses "NET3.db/" and leaves "/data/". The member nodes are looked for
    // there.
    if (dataFolder.endsWith(tail, Qt::CaseInsensitive))
        dataFolder.chop(tail.size());
    else
        dataFolder = WithTrailingSlash(QFileInfo(WithoutTrailingSlash(dataFolder)).path());

    FolderDatabase db;
    const bool open = openIfThere(db, folder, true);
    for (const char* table : {"NetGlob.db", "NetNode.db", "Quer.db", "NodeTab.db"}) {
        const QString name = QString::fromLatin1(table);
        if (!open || !db.TableExists(name))
            report << Translate("Tabelle ") + name + " in NET" + number +
                          Translate(".db ist fehlerhaft oder fehlt");
    }
    if (!open) db.Open(folder, true); // raises: the network has no readable tables at all
    RecordSet members(db, QStringLiteral("NETNODE"));
    members.Open();
    for (members.First(); !members.Eof(); members.Next()) {
        // NodeCount is used as the number of the member node: a value of 12 leads to the folder
        // USER12.db.
        const QString n = members.FieldByName("NodeCount").AsString();
        const QString node = ResolvePath(dataFolder + QStringLiteral("USER") + n + QStringLiteral(".db"));
        if (QFileInfo(node).isDir()) {
            // A list of its own is needed because CheckNodeDatabase empties the one it is given.
            // Its lines are joined into one entry of the network report.
            QStringList nodeReport;
            if (!CheckNodeDatabase(node, n, nodeReport)) report << nodeReport.join(QStringLiteral("\r\n"));
        } else {
            report << Translate("Der Knoten ") + " USER" + n + ".db " + Translate(" fehlt");
        }
    }
    return report.size() == header;
}

} // namespace cordavo
