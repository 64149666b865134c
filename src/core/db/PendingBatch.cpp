#include "core/db/PendingBatch.h"

#include "platform/store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cordavo {

namespace {

constexpr const char* kMarkerSuffix = ".pending";

bool SyncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolder(const QString& folder) {
    return SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

qint64 DatabaseStamp(FolderDatabase& db) {
    return db.QueryValue(QStringLiteral("PRAGMA user_version")).toLongLong();
}

QString Folder(const QString& file) {
    return QFileInfo(file).absolutePath();
}

bool RenameOnto(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct Marker {
    qint64 stamp = 0;
    QString copy;
    QStringList remove, create;
};

Marker ReadMarker(const QString& file) {
    Marker m;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QString key = line.section(u'=', 0, 0);
        const QString value = line.section(u'=', 1);
        if (key == u"stamp")
            m.stamp = value.toLongLong();
        else if (key == u"copy")
            m.copy = value;
        else if (key == u"remove")
            m.remove << value;
        else if (key == u"create")
            m.create << value;
    }
    return m;
}

// Names in the marker are plain file names of the node folder: nothing outside it is touched.
QString InFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") return QString();
    return folder + u'/' + name;
}

void Finish(const QString& target, const QString& folder, const Marker& m) {
    const QString part = target + QStringLiteral(".part");
    if (QFileInfo::exists(part)) {
        if (!RenameOnto(part, target)) throw StoreError(QStringLiteral("Cannot replace %1").arg(target));
        SyncFolder(folder);
    }
    for (const QString& name : m.remove)
        if (const QString f = InFolder(folder, name); !f.isEmpty()) QFile::remove(f);
    for (const QString& name : m.create) {
        if (const QString f = InFolder(folder, name); !f.isEmpty()) {
            QFile file(f);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
        }
    }
    QFile::remove(target + QString::fromLatin1(kMarkerSuffix));
}

void Undo(const QString& target, const QString& folder, const Marker& m, bool keepCopy) {
    QFile::remove(target + QStringLiteral(".part"));
    if (!keepCopy)
        if (const QString copy = InFolder(folder, m.copy); !copy.isEmpty()) QFile::remove(copy);
    QFile::remove(target + QString::fromLatin1(kMarkerSuffix));
}

} // namespace

PendingBatch::PendingBatch(QString target, QString copy)
    : target_(std::move(target)), copy_(std::move(copy)) {}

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
    QSaveFile marker(target_ + QString::fromLatin1(kMarkerSuffix));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(text) != text.size() || !marker.commit() ||
        !SyncFolder(Folder(target_)))
        throw StoreError(QStringLiteral("Cannot write %1").arg(marker.fileName()));
}

void PendingBatch::Seal(FolderDatabase& db) {
    // Both files first, then their folder once (twice when the copy lies elsewhere).
    const QString folder = Folder(target_);
    const bool copyElsewhere = !copy_.isEmpty() && Folder(copy_) != folder;
    if (!SyncPath(Part(), O_RDONLY) || (!copy_.isEmpty() && !SyncPath(copy_, O_RDONLY)) ||
        !SyncFolder(folder) || (copyElsewhere && !SyncFolder(Folder(copy_))))
        throw StoreError(QStringLiteral("Cannot write %1 to the disk").arg(target_));
    db.Exec(QStringLiteral("PRAGMA user_version = %1").arg(stamp_));
}

void PendingBatch::Complete() {
    Finish(target_, Folder(target_), ReadMarker(target_ + QString::fromLatin1(kMarkerSuffix)));
}

void PendingBatch::Discard(bool keepCopy) {
    Marker m = ReadMarker(target_ + QString::fromLatin1(kMarkerSuffix));
    if (m.copy.isEmpty() && !copy_.isEmpty()) m.copy = QFileInfo(copy_).fileName();
    Undo(target_, Folder(target_), m, keepCopy);
}

void RecoverPendingBatches(FolderDatabase& db) {
    if (!db.IsOpen() || db.IsReadOnly()) return;
    const QString folder = db.Folder();
    QDir dir(folder);
    const QStringList markers =
        dir.entryList({QStringLiteral("*.amo") + QString::fromLatin1(kMarkerSuffix)}, QDir::Files);
    const QStringList parts = dir.entryList({QStringLiteral("*.amo.part")}, QDir::Files);
    if (markers.isEmpty() && parts.isEmpty()) return;
    // Holding the write lock, no other copy's generation is between its marker and its commit.
    Transaction tx(db);
    const qint64 stamp = DatabaseStamp(db);
    for (const QString& name : markers) {
        const QString target = folder + u'/' + name.chopped(int(qstrlen(kMarkerSuffix)));
        const Marker m = ReadMarker(folder + u'/' + name);
        if (m.stamp != 0 && m.stamp == stamp)
            Finish(target, folder, m);
        else
            Undo(target, folder, m, false);
    }
    // A batch without a marker never reached the end of its run.
    for (const QString& name : parts)
        if (!QFileInfo::exists(folder + u'/' + name.chopped(5) + QString::fromLatin1(kMarkerSuffix)))
            QFile::remove(folder + u'/' + name);
}

} // namespace cordavo
