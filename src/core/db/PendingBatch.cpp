#include "core/db/PendingBatch.h"

#include "platform/files/DurableFiles.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace cordavo {

namespace {

constexpr const char* kMarkerSuffix = ".pending";
// Beside the target until the commit decides: the batch, its copy and the marker being written.
constexpr const char* kPartSuffix = ".part";
constexpr const char* kCopyPartSuffix = ".copy.part";
constexpr const char* kMarkerPartSuffix = ".pending.part";

QString Side(const QString& target, const char* suffix) {
    return target + QString::fromLatin1(suffix);
}

// Files and their folder synced side by side: the disk takes the flushes together instead of one after
// another. Every write and rename they stand for is done already, so their order does not matter. True when
// all succeeded.
bool SyncTogether(const QStringList& files, const QString& folder) {
    const qsizetype count = files.size() + 1; // the folder last
    std::vector<char> ok(size_t(count), 0);
    const auto sync = [&](qsizetype i) {
        ok[size_t(i)] = i < files.size() ? SyncFile(files[i]) : SyncFolder(folder);
    };
    std::vector<std::thread> threads;
    for (qsizetype i = 1; i < count; ++i) {
        try {
            threads.emplace_back(sync, i);
        } catch (const std::system_error&) {
            sync(i); // no thread to spare: one after another
        }
    }
    sync(0);
    for (std::thread& t : threads)
        t.join();
    return std::all_of(ok.begin(), ok.end(), [](char done) { return done != 0; });
}

qint64 DatabaseStamp(FolderDatabase& db) {
    return db.QueryValue(QStringLiteral("PRAGMA user_version")).toLongLong();
}

QString Folder(const QString& file) {
    return QFileInfo(file).absolutePath();
}

struct Marker {
    qint64 stamp = 0;
    QString copy;
    QStringList remove, create;
};

// A marker counts only when whole: every line complete and known, one stamp. What a crash left torn, empty or
// garbled reads as no marker, and its run is undone.
Marker ReadMarker(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError || !text.endsWith('\n')) return {};
    Marker m;
    int stamps = 0;
    for (const QByteArray& raw : text.chopped(1).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) return {};
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"stamp") {
            bool number = false;
            m.stamp = value.toLongLong(&number);
            if (!number || m.stamp <= 0) return {};
            ++stamps;
        } else if (key == u"copy")
            m.copy = value;
        else if (key == u"remove")
            m.remove << value;
        else if (key == u"create")
            m.create << value;
        else
            return {};
    }
    if (stamps != 1) return {};
    return m;
}

// Names in the marker are plain file names of the node folder: nothing outside it is touched.
QString InFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") return QString();
    return folder + u'/' + name;
}

void Finish(const QString& target, const QString& folder, const Marker& m) {
    const QString part = Side(target, kPartSuffix);
    const QString copyPart = Side(target, kCopyPartSuffix);
    bool renamed = false;
    if (QFileInfo::exists(part)) {
        if (!RenameOnto(part, target)) throw StoreError(QStringLiteral("Cannot replace %1").arg(target));
        renamed = true;
    }
    // The copy took its name before the commit, but a crash may have lost that rename.
    if (QFileInfo::exists(copyPart)) {
        const QString copy = InFolder(folder, m.copy);
        if (copy.isEmpty())
            QFile::remove(copyPart);
        else if (!RenameOnto(copyPart, copy))
            throw StoreError(QStringLiteral("Cannot replace %1").arg(copy));
        renamed = true;
    }
    // The new names stand on the disk before the marker that would redo them goes.
    if (renamed) SyncFolder(folder);
    for (const QString& name : m.remove)
        if (const QString f = InFolder(folder, name); !f.isEmpty()) QFile::remove(f);
    for (const QString& name : m.create) {
        if (const QString f = InFolder(folder, name); !f.isEmpty()) {
            QFile file(f);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
        }
    }
    QFile::remove(Side(target, kMarkerPartSuffix));
    QFile::remove(Side(target, kMarkerSuffix));
}

void Undo(const QString& target, const QString& folder, const Marker& m, bool keepCopy) {
    QFile::remove(Side(target, kPartSuffix));
    QFile::remove(Side(target, kCopyPartSuffix));
    if (!keepCopy)
        if (const QString copy = InFolder(folder, m.copy); !copy.isEmpty()) QFile::remove(copy);
    QFile::remove(Side(target, kMarkerPartSuffix));
    QFile::remove(Side(target, kMarkerSuffix));
}

} // namespace

PendingBatch::PendingBatch(QString target, QString copy)
    : target_(std::move(target)), copy_(std::move(copy)) {}

QString PendingBatch::Part() const {
    return Side(target_, kPartSuffix);
}

QString PendingBatch::CopyPart() const {
    return copy_.isEmpty() ? QString() : CopyPartOf(target_);
}

QString PendingBatch::CopyPartOf(const QString& target) {
    return Side(target, kCopyPartSuffix);
}

void PendingBatch::Prepare(FolderDatabase& db) {
    const qint64 old = DatabaseStamp(db);
    stamp_ = 0;
    while (stamp_ == 0 || stamp_ == old)
        stamp_ = QRandomGenerator::global()->bounded(1, 0x7fffffff);
    QByteArray text = "stamp=" + QByteArray::number(stamp_) + "\n";
    if (!copy_.isEmpty()) text += "copy=" + QFileInfo(copy_).fileName().toUtf8() + "\n";
    for (const QString& name : RemoveAfter)
        text += "remove=" + name.toUtf8() + "\n";
    for (const QString& name : CreateAfter)
        text += "create=" + name.toUtf8() + "\n";
    // Whole under its name, yet not synced: Seal syncs it with the batch, and until the commit any marker,
    // whole, torn or missing, undoes the run.
    const QString marker = Side(target_, kMarkerSuffix);
    QFile part(Side(target_, kMarkerPartSuffix));
    const bool ok = part.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    part.write(text) == text.size() && part.flush();
    part.close();
    if (!ok || !RenameOnto(part.fileName(), marker)) {
        QFile::remove(part.fileName());
        throw StoreError(QStringLiteral("Cannot write %1").arg(marker));
    }
}

void PendingBatch::Seal(FolderDatabase& db) {
    // The stamp goes into the transaction first (it commits only after the files are synced), so that the
    // transaction's journal, whole now, is synced beside them: the commit then finds its first sync done.
    db.Exec(QStringLiteral("PRAGMA user_version = %1").arg(stamp_));
    QStringList files{Side(target_, kMarkerSuffix), Part()};
    if (!copy_.isEmpty()) files << CopyPart();
    const QString journal = db.FilePath() + QStringLiteral("-journal");
    if (QFileInfo(journal).isFile()) files << journal;
    // Whole on the disk, the copy may take its name: a run undone after all still removes it.
    if (!SyncTogether(files, Folder(target_)) ||
        (!copy_.isEmpty() && !RenameOnto(CopyPart(), Folder(target_) + u'/' + QFileInfo(copy_).fileName())))
        throw StoreError(QStringLiteral("Cannot write %1 to the disk").arg(target_));
}

void PendingBatch::Complete() {
    Finish(target_, Folder(target_), ReadMarker(Side(target_, kMarkerSuffix)));
}

void PendingBatch::Discard(bool keepCopy) {
    Marker m = ReadMarker(Side(target_, kMarkerSuffix));
    if (m.copy.isEmpty() && !copy_.isEmpty()) m.copy = QFileInfo(copy_).fileName();
    Undo(target_, Folder(target_), m, keepCopy);
}

void RecoverPendingBatches(FolderDatabase& db) {
    if (!db.IsOpen() || db.IsReadOnly()) return;
    const QString folder = db.Folder();
    // Every target with something of an unfinished run beside it.
    QStringList targets;
    // One listing for the four kinds (spelled in any case, as a name filter matches).
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.amo?*")}, QDir::Files);
    for (const char* suffix : {kMarkerSuffix, kPartSuffix, kCopyPartSuffix, kMarkerPartSuffix}) {
        const QString end = QStringLiteral(".amo") + QString::fromLatin1(suffix);
        for (const QString& name : names)
            if (name.endsWith(end, Qt::CaseInsensitive))
                targets << folder + u'/' + name.chopped(end.size() - 4);
    }
    if (targets.isEmpty()) return;
    targets.removeDuplicates();
    // Holding the write lock, no other copy's generation is between its marker and its commit.
    Transaction tx(db);
    const qint64 stamp = DatabaseStamp(db);
    for (const QString& target : targets) {
        // Without a whole marker whose stamp the database holds, the run never reached its commit.
        const Marker m = ReadMarker(Side(target, kMarkerSuffix));
        if (m.stamp != 0 && m.stamp == stamp)
            Finish(target, folder, m);
        else
            Undo(target, folder, m, false);
    }
}

} // namespace cordavo
