/*
 * Takes a write lock per table through a lock file and shares it among the TableLock handles of
 * the process. A process-wide map holds one descriptor and a holder count per lock file; the first
 * handle opens and locks the file, later ones raise the count, and the last Release closes the
 * descriptor. The lock file itself stays on disk.
 */
#include "platform/store/TableLock.h"

#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cordavo {

namespace {

struct Held {
    int fd = -1;
    int holders = 0;
};

// Guards the map and the counts in it.
QMutex lockMutex;
QHash<QString, Held>& Locks() {
    static QHash<QString, Held> locks;
    return locks;
}

QString LockFile(const QString& folder, const QString& table) {
    const QString dir = ResolvePath(WithoutTrailingSlash(folder));
    return ResolvePath(JoinPath(dir, FolderDatabase::TableName(table).toUpper() + QStringLiteral(".lock")));
}

// One key per lock file, however the folder was spelled.
QString LockKey(const QString& file) {
    QString dir = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    // The canonical path is empty when the folder does not exist; the absolute path then serves as
    // key.
    if (dir.isEmpty()) dir = QFileInfo(file).absolutePath();
    return JoinPath(dir, QFileInfo(file).fileName());
}

} // namespace

bool TableLock::TryAcquire(const QString& folder, const QString& table) {
    // Must come before the guard below, because Release locks the same non-recursive mutex.
    Release();
    const QString file = LockFile(folder, table);
    const QString key = LockKey(file);
    QMutexLocker guard(&lockMutex);
    auto it = Locks().find(key);
    if (it != Locks().end()) {
        ++it->holders;
        key_ = key;
        return true;
    }
    int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Open-file-description locks belong to this descriptor only: closing another descriptor of the same
    // file elsewhere in the process does not drop them, as classic record locks would.
    struct flock fl = {};
    // Start 0 with length 0 covers the whole file, however long it is.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    do {
        // Does not wait: a lock held elsewhere fails at once, and the loop repeats the call just
        // for signal interruptions.
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return false;
    }
    Locks().insert(key, Held{fd, 1});
    key_ = key;
    return true;
}

void TableLock::Release() {
    if (key_.isEmpty()) return;
    QMutexLocker guard(&lockMutex);
    auto it = Locks().find(key_);
    if (it != Locks().end() && --it->holders == 0) {
        ::close(it->fd); // drops the lock
        Locks().erase(it);
    }
    key_.clear();
}

int TableLock::HoldersInProcess(const QString& folder, const QString& table) {
    const QString key = LockKey(LockFile(folder, table));
    QMutexLocker guard(&lockMutex);
    // An unknown key yields a default Held, so the count is 0.
    return Locks().value(key).holders;
}

} // namespace cordavo
