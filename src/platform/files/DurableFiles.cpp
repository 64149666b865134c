/*
 * Stages new file contents beside their targets and makes them durable with fsync and rename. Add
 * hands out the part name, the caller writes and closes that file, and Finish syncs it by path and
 * moves it into place. Undo can then take the placed files away again, and the destructor removes
 * parts still staged.
 */
#include "platform/files/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cordavo {

namespace {

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

const char* const kPartSuffix = ".part";

} // namespace

bool SyncFile(const QString& path) {
    return syncPath(path, O_RDONLY);
}

bool SyncFolder(const QString& folder) {
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

void SyncFolderFiles(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        SyncFile(dir.filePath(name));
    SyncFolder(dir.path());
}

bool RenameOnto(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

StagedFiles::~StagedFiles() {
    for (const QString& target : targets_)
        QFile::remove(target + kPartSuffix);
}

QString StagedFiles::Add(const QString& target) {
    targets_ << target;
    QFile::remove(target + kPartSuffix);
    return target + kPartSuffix;
}

bool StagedFiles::Finish(QString& failed) {
    // Every part is synced before the first rename, so a part that is missing or cannot be flushed
    // stops the whole set with no target touched yet.
    for (const QString& target : targets_)
        if (!SyncFile(target + kPartSuffix)) {
            failed = target;
            return false;
        }
    QStringList placed;
    for (const QString& target : targets_) {
        if (!RenameOnto(target + kPartSuffix, target)) {
            failed = target;
            // With A placed and B failing, A is removed here, while B's part stays until the
            // destructor, since targets_ is kept.
            for (const QString& p : placed)
                QFile::remove(p);
            return false;
        }
        placed << target;
        SyncFolder(QFileInfo(target).absolutePath());
    }
    placed_ = placed;
    targets_.clear();
    return true;
}

void StagedFiles::Undo() {
    for (const QString& p : placed_)
        QFile::remove(p);
    placed_.clear();
}

} // namespace cordavo
