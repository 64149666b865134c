/*
 * Cuts out what one run added to a log file, and writes result files so that a failed write leaves
 * the old file in place. RunLogMark has to be taken before the run, and its value goes to
 * RunLogSince afterwards.
 */
#include "core/views/CheckRunFiles.h"
#include "platform/files/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace cordavo {

namespace {

// A failed open or seek gives empty bytes, the same as nothing to read.
QByteArray ReadFrom(const QString& fileName, qint64 offset) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (offset > 0 && !f.seek(offset)) return {};
    return f.readAll();
}

} // namespace

qint64 RunLogMark(const QString& logFile) {
    const QFileInfo info(logFile);
    return info.exists() ? info.size() : 0;
}

QByteArray RunLogSince(const QString& logFile, qint64 mark) {
    const qint64 size = RunLogMark(logFile);
    if (size >= mark) return ReadFrom(logFile, mark);
    // Moved aside: the older part ends with this run's beginning.
    const QString older = logFile + ".1";
    // With mark 500 and an older file of 800 bytes, its last 300 bytes come first, then the whole
    // new log.
    const QByteArray before = QFileInfo(older).size() > mark ? ReadFrom(older, mark) : QByteArray();
    return before + ReadFrom(logFile, 0);
}

bool WriteBytesWhole(const QString& fileName, const QByteArray& bytes) {
    if (fileName.isEmpty()) return false;
    const QFileInfo info(fileName);
    if (info.isDir()) return false;
    // Written beside it and renamed over it: a reader sees the old file or the whole new one.
    QTemporaryFile temp(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    if (!temp.open()) return false;
    if (temp.write(bytes) != bytes.size() || !temp.flush()) return false;
    // QTemporaryFile creates its file for the owner alone, so the target's permissions, or these
    // for a new file, are set before the rename.
    const QFileDevice::Permissions usual =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    temp.setPermissions(info.exists() ? QFile::permissions(fileName) : usual);
    if (!RenameOnto(temp.fileName(), info.absoluteFilePath())) return false;
    // Switched off only after the rename, so each earlier return still deletes the temporary file.
    temp.setAutoRemove(false);
    return true;
}

bool WriteLinesWhole(const QString& fileName, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return WriteBytesWhole(fileName, bytes);
}

bool CanWriteFile(const QString& fileName) {
    if (fileName.trimmed().isEmpty()) return false;
    const QFileInfo info(fileName);
    if (info.exists()) return info.isFile() && info.isWritable();
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace cordavo
