/*
 * Finds, creates, copies and sets aside the folders of node and network databases, and cleans up
 * after a creation that was cut short. CreateDatabase takes a free number, builds the folder under
 * an unfinished name carrying its process id, checks it and syncs it to the disk, then posts the
 * catalogue row and renames the folder. RecoverUnfinishedFolders relies on that order: a leftover
 * node folder with a row is whole and can take its final name, one without a row is removed. The
 * cleanup leaves folders alone while their builder still runs.
 */
#include "core/db/NodeStore.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/StoreTools.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include "platform/store/Query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace cordavo {

namespace {

// Files of a folder that belong to the running copy, never to the data: lock files, the journal, temporary
// copies of the database file.
bool isTransientFile(const QString& name) {
    // The dash matters: tables.sqlite-journal is passed over, while tables.sqlite itself does not
    // match and is copied.
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".lock")) || lower.contains(QLatin1String(".sqlite-")) ||
           lower.contains(QLatin1String(".copy-"));
}

} // namespace

QString EmptyTemplatesDir() {
    return WithTrailingSlash(ResolvePath(ProgramDataDir() + QStringLiteral("Empty")));
}

QString NodeFolderPath(int number) {
    return ResolvePath(WorkDataDir() + QStringLiteral("User%1.DB").arg(number));
}

QString NetFolderPath(int number) {
    return ResolvePath(WorkDataDir() + QStringLiteral("Net%1.DB").arg(number));
}

bool StoreFolderExists(const QString& folder) {
    return !folder.isEmpty() && DirExists(WithoutTrailingSlash(folder));
}

TablePresence TableInFolder(const QString& folder, const QString& table) {
    if (!StoreFolderExists(folder)) return TablePresence::Missing;
    const QString file = FolderDatabase::FileIn(folder);
    const QFileInfo info(file);
    if (!info.exists()) return TablePresence::Missing;
    // Missing is answered only when the folder or the file is not there, or when the database
    // opened and lacks the table. A file that exists but cannot be read must not look like an
    // absent table to the caller.
    if (!info.isFile() || !info.isReadable()) return TablePresence::Unreadable;
    try {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        return db.TableExists(table) ? TablePresence::Present : TablePresence::Missing;
    } catch (const StoreError&) {
        return TablePresence::Unreadable;
    }
}

bool QuarantineFolder(const QString& folder, QString& target) {
    target.clear();
    const QString source = ResolvePath(WithoutTrailingSlash(folder));
    if (!QFileInfo(source).isDir()) return false;
    const QString quarantine = WorkDataDir() + QString::fromLatin1(kQuarantineDir);
    if (!QDir().mkpath(quarantine)) return false;
    const QString name = QFileInfo(source).fileName();
    QString candidate = JoinPath(quarantine, name);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Tries the plain name, then the name with the time stamp, then a counter behind the stamp:
    // User5.DB, User5.DB.stamp, User5.DB.stamp-1. The counter is left off while k is 0, the first
    // pass through the body.
    for (int k = 0; QFileInfo::exists(candidate); ++k)
        candidate = JoinPath(quarantine, name + "." + stamp + (k ? QStringLiteral("-%1").arg(k) : QString()));
    if (!QDir().rename(source, candidate)) return false;
    target = candidate;
    return true;
}

bool WriteUserDat(const QString& nodeFolder, const QString& name, const QString& note) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // The text goes to a temporary file and takes the name user.dat only in commit; a failure
    // before that leaves an existing user.dat as it was.
    QSaveFile file(ResolvePath(JoinPath(WithoutTrailingSlash(nodeFolder), QStringLiteral("user.dat"))));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << name << "\n"
        << " \n"
        << note << "\n"
        << "Datum : " << locale.toString(now.date(), QLocale::ShortFormat) << "\n"
        << "Zeit  : " << locale.toString(now.time(), QLocale::ShortFormat) << "\n";
    // The stream buffers on its own; without the flush, commit could put a shortened file in
    // place.
    out.flush();
    return file.commit();
}

QString FirstLineOf(const QString& file) {
    QFile f(ResolvePath(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

int NextFreeDbNumber(FolderDatabase& catalogue, const QString& table) {
    const QString countField = table.compare(QLatin1String(kNetCatalogueTable), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("NET_COUNT")
                                   : QStringLiteral("DB_COUNT");
    const bool net = countField == QLatin1String("NET_COUNT");
    const QString tableName = FolderDatabase::TableName(table);
    // Gaps are filled again: with 1, 2 and 4 in use the answer is 3. A folder without a row blocks
    // its number just as a row without a folder does. Nothing is reserved, so the answer holds
    // only until someone else takes the number.
    for (int n = 1;; ++n) {
        if (StoreFolderExists(net ? NetFolderPath(n) : NodeFolderPath(n))) continue;
        const QVariant taken = catalogue.QueryValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                                        .arg(QuoteIdentifier(tableName), countField),
                                                    {n});
        if (taken.toInt() == 0) return n;
    }
}

QStringList MakeDirAndCopyFiles(const QString& dest, const QString& source) {
    const QString target = ResolvePath(WithoutTrailingSlash(dest));
    // mkpath reports success for a folder that exists, so this test is what keeps a copy from
    // being mixed into one.
    if (QFileInfo::exists(target)) throw StoreError(QStringLiteral("Folder %1 exists already").arg(target));
    if (!QDir().mkpath(target)) throw StoreError(QStringLiteral("Cannot create folder %1").arg(target));
    const QString from = ResolvePath(WithoutTrailingSlash(source));
    // With System: a broken link or a special file is a file that cannot be copied, not one to pass over.
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList failed;
    for (const QFileInfo& file : files) {
        if (isTransientFile(file.fileName())) continue;
        if (file.fileName().compare(QLatin1String(FolderDatabase::kFileName), Qt::CaseInsensitive) == 0) {
            // The database goes through CopyFolderDatabase, not the plain file copy below, since
            // its journal is left out. A failure is only noted, and the remaining files are still
            // copied.
            try {
                CopyFolderDatabase(from, target);
            } catch (const StoreError&) {
                failed << file.fileName();
            }
            continue;
        }
        if (!QFile::copy(file.filePath(), JoinPath(target, file.fileName()))) failed << file.fileName();
    }
    return failed;
}

void EnsureBrqNodeAndBsTables(const QString& nodeFolder) {
    FolderDatabase node(nodeFolder);
    if (node.TableExists(QStringLiteral("BRQNode")) && node.TableExists(QStringLiteral("BS"))) return;
    FolderDatabase empty(EmptyTemplatesDir(), FolderDatabase::Mode::ReadOnly);
    // Each table is tested again, so one the node has already keeps its rows.
    for (const char* table : {"BRQNode", "BS"})
        if (!node.TableExists(QString::fromLatin1(table))) CopyTable(empty, QString::fromLatin1(table), node);
}

namespace {

// Every table of the source is in the new folder, its core tables with their keys, user.dat is there and
// the node belongs to no network.
bool newNodeIsComplete(const QString& folder, int number, const QString& source) {
    QStringList report;
    if (!CheckNodeDatabase(folder, QString::number(number), report)) return false;
    if (!FileExists(JoinPath(folder, QStringLiteral("user.dat")))) return false;
    FolderDatabase made(folder, FolderDatabase::Mode::ReadOnly);
    FolderDatabase from(source, FolderDatabase::Mode::ReadOnly);
    for (const QString& table : from.ListTables())
        if (!made.TableExists(table)) return false;
    // Both NULL and an empty NETZ mean no network; a count of 0 also covers a GLOBAL without rows.
    return made.QueryValue(
                   QStringLiteral("SELECT count(*) FROM GLOBAL WHERE NETZ IS NOT NULL AND NETZ <> ''"))
               .toInt() == 0;
}

} // namespace

bool CreateDatabase(bool fromTemplate, QString& numberText, const QString& sourceName, const QString& newName,
                    Feedback& fb) {
    numberText.clear();
    FolderDatabase catalogue;
    int number = 0;
    QString dest, part;
    try {
        catalogue.Open(WorkDataDir());
        RecordSet zdv(catalogue, QString::fromLatin1(kCatalogueTable));
        zdv.Open();
        if (zdv.Locate(QStringLiteral("DB_NAME"), newName.left(kMaxDbNameLength))) {
            fb.Error(Translate("Eine Datenbank mit dem Namen ") + "\"" + newName + "\"" +
                         Translate(" existiert bereits."),
                     false);
            return false;
        }
        QString source;
        QString note;
        if (fromTemplate) {
            source = WithoutTrailingSlash(EmptyTemplatesDir());
            note = QStringLiteral("Datenbank wurde neu angelegt");
        } else {
            if (!zdv.Locate(QStringLiteral("DB_NAME"), sourceName)) return false;
            source = NodeFolderPath(int(zdv.FieldByName("DB_COUNT").AsInteger()));
            note = QStringLiteral("Datenbank ist eine Kopie der Datenbank") + " " + sourceName;
        }
        if (!FolderDatabase::Exists(source)) return false;

        // The new folder is built and checked under a name of its own; then the catalogue row is committed
        // and the folder renamed. A kill leaves no new node or a whole one (RecoverUnfinishedFolders).
        number = NextFreeDbNumber(catalogue);
        dest = NodeFolderPath(number);
        part = UnfinishedFolderName(dest);
        // A leftover under this same process id would make MakeDirAndCopyFiles refuse the folder.
        RemoveDirectoryTree(part);
        // A copy lacking a file (the journal, a flag file) would lose what the source holds.
        if (!MakeDirAndCopyFiles(part, source).isEmpty()) throw StoreError(QStringLiteral("incomplete copy"));
        {
            // A copy of a networked node brings its NETZ along, and newNodeIsComplete fails unless
            // it is blanked. The block ends this connection before the checks and the sync.
            FolderDatabase node(part);
            node.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = NULL"));
        }
        if (!WriteUserDat(part, newName, note)) throw StoreError(QStringLiteral("user.dat not written"));
        if (!newNodeIsComplete(part, number, source)) throw StoreError(QStringLiteral("incomplete copy"));
        // Must come before the row is posted: after a power failure the row is taken as proof that
        // the folder is whole.
        SyncFolderToDisk(part);
        // Copying takes time in which another program may have created a node. This run does not
        // block its own number, as its folder has the unfinished name and its row is not posted
        // yet.
        if (NextFreeDbNumber(catalogue) != number) throw StoreError(QStringLiteral("number taken meanwhile"));

        zdv.Append();
        zdv.FieldByName("DB_NAME").SetAsString(newName);
        zdv.FieldByName("DB_COUNT").SetAsInteger(number);
        zdv.Post();
        if (!QDir().rename(part, dest)) {
            // The row is already stored, so it is taken back by hand; the throw then leads to the
            // removal of part.
            catalogue.Exec(QStringLiteral("DELETE FROM ZDV WHERE DB_COUNT = ?"), {number});
            throw StoreError(QStringLiteral("Cannot rename %1").arg(part));
        }
    } catch (const std::exception&) {
        // Nothing half-made stays behind.
        if (!part.isEmpty()) RemoveDirectoryTree(part);
        return false;
    }
    numberText = QString::number(number);
    SaveDBZdvNet();
    return true;
}

namespace {

const QString kUnfinishedMark = QStringLiteral(".part-");

// The process that built a folder under an unfinished name is still running.
bool builderRunning(const QString& name) {
    // For User5.DB.part-1234 the text behind the last mark is 1234. A tail that is no positive
    // number counts as an abandoned folder; 0 and negative values must not reach kill, where they
    // address process groups.
    bool ok = false;
    const qint64 pid = name.mid(name.lastIndexOf(kUnfinishedMark) + kUnfinishedMark.size()).toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
    // another user, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Unfinished folders in parent (whose builders are gone), by name.
QStringList unfinishedIn(const QString& parent) {
    QStringList left;
    const QDir dir(ResolvePath(WithoutTrailingSlash(parent)));
    // This process's own unfinished folders are skipped too, since its id is running.
    for (const QString& name : dir.entryList({QStringLiteral("*") + kUnfinishedMark + QStringLiteral("*")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!builderRunning(name)) left << dir.filePath(name);
    return left;
}

} // namespace

QString UnfinishedFolderName(const QString& folder) {
    // The trailing slash goes first, so that the mark extends the folder's name instead of naming
    // something inside it: User5.DB/ becomes User5.DB.part-1234, beside the final folder.
    return WithoutTrailingSlash(folder) + kUnfinishedMark +
           QString::number(QCoreApplication::applicationPid());
}

void RemoveUnfinishedFolders(const QString& parent) {
    // Asks no catalogue: a folder whose row was committed goes as well, unlike in
    // RecoverUnfinishedFolders.
    for (const QString& folder : unfinishedIn(parent))
        QDir(folder).removeRecursively();
}

void RecoverUnfinishedFolders(const QString& dataFolder) {
    const QStringList left = unfinishedIn(dataFolder);
    if (left.isEmpty()) return;
    QSet<int> rows;
    try {
        FolderDatabase catalogue(dataFolder, FolderDatabase::Mode::ReadOnly);
        Query q(catalogue, QStringLiteral("SELECT DB_COUNT FROM ZDV"));
        for (q.Open(); !q.Eof(); q.Next())
            rows.insert(int(q.Fields(0).AsInteger()));
    } catch (const StoreError&) {
        return; // without the catalogue nothing can be told apart
    }
    for (const QString& folder : left) {
        const QString name = folder.left(folder.lastIndexOf(kUnfinishedMark));
        const QString base = QFileInfo(name).fileName();
        bool ok = false;
        // For User12.DB the length is 9, and 9 - 7 leaves 2 characters from position 4, the 12;
        // the 7 is User plus .DB. Another name, such as Net3.DB, leaves ok false and its folder is
        // removed.
        const int number = base.startsWith(QLatin1String("User"), Qt::CaseInsensitive)
                               ? base.mid(4, base.size() - 7).toInt(&ok)
                               : 0;
        // A row for it: the copy was whole and committed, only the rename is missing.
        if (ok && base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) && rows.contains(number) &&
            !QFileInfo::exists(name) && QDir().rename(folder, name))
            continue;
        QDir(folder).removeRecursively();
    }
}

void SyncFolderToDisk(const QString& folder) {
    SyncFolderFiles(ResolvePath(WithoutTrailingSlash(folder)));
}

} // namespace cordavo
