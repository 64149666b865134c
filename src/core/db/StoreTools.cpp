#include "core/db/StoreTools.h"

#include "core/base/Translation.h"
#include "core/db/NodeStore.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace cordavo {

namespace {

void plainBox(const char* caption, const QString& text) {
    MessageRequest request;
    request.kind = MessageKind::Plain;
    request.caption = Translate(QString::fromUtf8(caption));
    request.text = text;
    Ui().ShowMessage(request);
}

// Opens the folder database of a folder; false when there is none or it cannot be opened.
bool openIfThere(FolderDatabase& db, const QString& folder, bool readOnly) {
    if (!FolderDatabase::Exists(folder)) return false;
    try {
        db.Open(folder, readOnly);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// Table with its primary key (the key is what an index file stood for).
bool tableWithKey(FolderDatabase& db, const QString& table) {
    if (!db.TableExists(table)) return false;
    try {
        return !db.ReadTableDef(table).primaryKey.isEmpty();
    } catch (const StoreError&) {
        return false;
    }
}

bool listDirs(const QString& folder, const QString& marker, const QString& file, QStringList& dirs,
              QStringList& names) {
    bool found = false;
    const QDir dir(ResolvePath(WithoutTrailingSlash(folder)));
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString upper = entry.fileName().toUpper();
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

QString CharRange(int first, int last, const QString& text) {
    if (text.isEmpty() || last < first || first >= text.size()) return {};
    first = qMax(first, 0);
    return text.mid(first, last - first + 1);
}

void SplitFileSpec(const QString& path, QString& folder, QString& name, QString& extension) {
    const int slash = int(path.lastIndexOf('/'));
    folder = slash < 0 ? QString() : path.left(slash + 1);
    const QString rest = path.mid(slash + 1);
    const int dot = int(rest.indexOf('.'));
    if (dot < 0) {
        name.clear();
        extension = rest;
        return;
    }
    name = rest.left(dot);
    extension = rest.mid(dot + 1);
}

bool IsDotOrDotDot(const QString& name) {
    return name == QLatin1String(".") || name == QLatin1String("..");
}

void ListDbFiles(const QString& folder, QStringList& list) {
    const QString root = ResolvePath(WithoutTrailingSlash(folder));
    QStringList folders{root};
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    for (const QString& f : folders) {
        FolderDatabase db;
        if (!openIfThere(db, f, true)) continue;
        for (const QString& table : db.ListTables())
            list << WithTrailingSlash(f) + table + QStringLiteral(".DB");
    }
}

void EnsureDirectory(const QString& folder) {
    const QString path = ResolvePath(WithoutTrailingSlash(folder));
    if (QFileInfo(path).isDir()) return;
    if (!QDir().mkpath(path)) throw IoError(("Cannot create folder " + path).toStdString());
}

bool CopyFileInBlocks(const QString& target, const QString& source) {
    QFile::remove(target);
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    constexpr qint64 kBlock = 2048;
    for (;;) {
        const QByteArray block = in.read(kBlock);
        if (out.write(block) != block.size() || !out.flush()) {
            plainBox(
                TrNoop("Hinweis"),
                Translate(
                    "Datenbank konnte nicht vollständig übertragen werden! Nicht genügend Speicherplatz!"));
            return false;
        }
        if (block.size() < kBlock) break;
    }
    return true;
}

QString MakeUniqueName(const QString& name, FolderDatabase& db, const QString& table,
                       const QString& keyField) {
    const QString tableName = db.ResolveTable(table);
    const FieldDef* field = nullptr;
    TableDef def;
    if (!tableName.isEmpty()) {
        def = db.ReadTableDef(tableName);
        field = def.Field(keyField);
    }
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
        if (base.size() > room) base = base.left(qMax(room, 0));
        candidate = base + QStringLiteral("_0") + next;
    }
    return candidate;
}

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
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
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

bool CopyTable(const QString& sourceFolder, const QString& sourceFile, const QString& targetFolder,
               bool overwrite, const QString& targetFile) {
    FolderDatabase source;
    if (!openIfThere(source, sourceFolder, true) || !source.TableExists(sourceFile)) {
        plainBox(TrNoop("Tabellen Kopieren"), Translate("Die zu Kopierende Tabelle ") +
                                                  WithTrailingSlash(sourceFolder) + sourceFile +
                                                  Translate(" existiert nicht!"));
        return false;
    }
    FolderDatabase target;
    if (!StoreFolderExists(targetFolder)) {
        plainBox(TrNoop("Tabellen Kopieren"),
                 Translate("Die Ziel DatenBasis ") + targetFolder + Translate(" existiert nicht!"));
        return false;
    }
    try {
        target.Open(targetFolder, FolderDatabase::Mode::Create);
        const QString name = FolderDatabase::TableName(targetFile.isEmpty() ? sourceFile : targetFile);
        if (target.TableExists(name) && !overwrite) return true;
        CopyTable(source, source.ResolveTable(sourceFile), target, name);
    } catch (const StoreError&) {
        // Like a file copy that fails: not reported, the caller checks the table.
    }
    return true;
}

bool DeleteTable(const QString& path) {
    const QString folder = QFileInfo(path).path();
    const QString table = FolderDatabase::TableName(QFileInfo(path).fileName());
    FolderDatabase db;
    if (!openIfThere(db, folder, false) || !db.TableExists(table)) {
        plainBox(TrNoop("Tabellen löschen"),
                 Translate("Die zu löschende Tabelle ") + path + Translate(" existiert nicht!"));
        return false;
    }
    try {
        db.DeleteTable(db.ResolveTable(table));
    } catch (const StoreError&) {
        return false;
    }
    return true;
}

QString CutTrailingBackslash(const QString& path) {
    return path.endsWith('/') ? path.left(path.size() - 1) : path;
}

bool CopyDirectory(const QString& source, const QString& target) {
    const QString from = ResolvePath(WithoutTrailingSlash(source));
    if (!QFileInfo(from).isDir()) {
        plainBox(TrNoop("Verzeichnis kopieren"),
                 Translate("Das Quellverzeichnis existiert nicht") + "\r\n" + source);
        return false;
    }
    const QString to = ResolvePath(WithoutTrailingSlash(target));
    if (!QDir().mkpath(to)) {
        plainBox(TrNoop("Verzeichnis kopieren"),
                 Translate("Das Zielverzeichnis konnte nicht angelegt werden") + "\r\n" + target);
        return false;
    }
    const QDir dir(from);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = file.fileName();
        if (name.endsWith(QLatin1String(".lock"), Qt::CaseInsensitive) ||
            name.contains(QLatin1String(".sqlite-")))
            continue;
        if (EqualsIgnoreCase(name, QString::fromLatin1(FolderDatabase::kFileName))) {
            try {
                CopyFolderDatabase(from, to);
            } catch (const StoreError&) {
            }
            continue;
        }
        QFile::remove(JoinPath(to, name));
        QFile::copy(file.filePath(), JoinPath(to, name));
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!CopyDirectory(sub.filePath(), JoinPath(to, sub.fileName()))) return false;
    return true;
}

int FieldTypeFromName(const QString& name) {
    static const char* const kNames[] = {
        "ftUnkown",  "ftString",     "ftSmallInt", "ftInteger",     "ftWord",  "ftBoolean",
        "ftFloat",   "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",  "ftDateTime",
        "ftBytes",   "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",  "ftGraphik",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor"};
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (EqualsIgnoreCase(name, QString::fromLatin1(kNames[i]))) return i;
    return 0;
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
    static const Core kCore[] = {{"User.db", "USER", false},
                                 {"User.px", "USER", true},
                                 {"Krmb.db", "KRMB", false},
                                 {"Krmb.px", "KRMB", true},
                                 {"Global.db", "GLOBAL", false}};
    for (const Core& c : kCore) {
        const QString table = QString::fromLatin1(c.table);
        const bool there = open && (c.key ? tableWithKey(db, table) : db.TableExists(table));
        if (!there)
            report << Translate("Tabelle") + " " + QString::fromLatin1(c.name) + " in USER" + number +
                          Translate(".db ist fehlerhaft oder fehlt");
    }
    return report.isEmpty();
}

bool CheckNetDatabase(const QString& folder, const QString& number, QStringList& report) {
    report << Translate("Gefundene Fehler Ausgabe =>>");
    const int header = int(report.size());
    QString dataFolder = WithTrailingSlash(ResolvePath(WithoutTrailingSlash(folder)));
    const QString tail = QStringLiteral("NET") + number + QStringLiteral(".db/");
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
        const QString n = members.FieldByName("NodeCount").AsString();
        const QString node = ResolvePath(dataFolder + QStringLiteral("USER") + n + QStringLiteral(".db"));
        if (QFileInfo(node).isDir()) {
            QStringList nodeReport;
            if (!CheckNodeDatabase(node, n, nodeReport)) report << nodeReport.join(QStringLiteral("\r\n"));
        } else {
            report << Translate("Der Knoten ") + " USER" + n + ".db " + Translate(" fehlt");
        }
    }
    return report.size() == header;
}

} // namespace cordavo
