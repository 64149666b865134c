/*
 * Prepares the files a batch run works with in the shared working directory, and guards them with
 * a lock between running copies. A run takes a BatchWorkLock and checks IsHeld() before it touches
 * the files, since the constructor reports failure only that way. For a macro run, WriteMacroBatch
 * copies the batch and appends directives that create an end marker, and WriteMacroCall writes the
 * one line naming that copy. CountMacroCommandLines follows the call file back to the copy and
 * counts its commands.
 */
#include "core/link/BatchWorkFiles.h"

#include "core/base/MessageBox.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchRunReport.h"
#include "platform/files/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

namespace cordavo {

namespace {

// Number of BatchWorkLock objects of this process that hold the lock; the lock file exists for all
// of them together.
int& LockDepth() {
    static int depth = 0;
    return depth;
}

std::unique_ptr<QLockFile>& ProcessLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// Batches may hold PINs: written whole, readable by the owner only.
bool WriteOwnerOnly(const QString& fileName, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves the former file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the first byte is written, so the content is at no time readable under wider
    // permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(bytes);
    // Also returns false when the write before it failed, so that result needs no check of its
    // own.
    return f.commit();
}

} // namespace

QString BatchWorkLock::LockFileName() {
    return GetWorkDir() + "zdvbatch.lck";
}

BatchWorkLock::BatchWorkLock() {
    // A second QLockFile on the same file would fail even inside this process, so a nested lock
    // only raises the count.
    if (LockDepth() > 0) {
        ++LockDepth();
        held_ = true;
        return;
    }
    auto lock = std::make_unique<QLockFile>(LockFileName());
    lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    if (!lock->tryLock(0)) {
        // A copy killed while writing its lock file leaves it without an owner to ask: once the file stays
        // unreadable for longer than any writer needs, it is nobody's.
        qint64 pid = 0;
        QString host, app;
        // Gives up on any other error, such as a directory without write permission, and when the
        // lock file names its owner. held_ is then still false.
        if (lock->error() != QLockFile::LockFailedError || lock->getLockInfo(&pid, &host, &app)) return;
        QThread::msleep(100);
        // The order matters: if the file has become readable during the wait, another copy has
        // just finished writing it and owns the lock, so it must not be removed.
        if (lock->getLockInfo(&pid, &host, &app) || !lock->removeStaleLockFile() || !lock->tryLock(0)) return;
    }
    // The process owns the lock file, not this object, so it stays locked until the last holder is
    // gone, in whatever order they are destroyed.
    ProcessLock() = std::move(lock);
    LockDepth() = 1;
    held_ = true;
}

BatchWorkLock::~BatchWorkLock() {
    // An object that failed to get the lock never raised the count and must not lower it.
    if (!held_) return;
    if (--LockDepth() == 0) ProcessLock().reset();
}

QString BatchWorkLock::BusyText() {
    return Translate("Ein anderes laufendes Programm führt gerade einen AMO-Stapel in diesem "
                     "Arbeitsverzeichnis aus. Bitte später erneut versuchen.");
}

void BatchWorkLock::ReportBusy() {
    ShowMsg(BusyText(), MessageKind::Error, BtnOk, false);
}

bool OpenRunLog(const QString& fileName, QFile& log) {
    constexpr qint64 kRunLogLimit = 4 * 1024 * 1024;
    // Checked only on opening, so a single run may grow the log past 4 MiB. A missing file has
    // size 0 and is not moved.
    if (QFileInfo(fileName).size() > kRunLogLimit) {
        const QString older = fileName + ".1";
        // QFile::rename does not overwrite, so the older log has to go first.
        QFile::remove(older);
        QFile::rename(fileName, older);
    }
    return OpenPrivateTextFile(fileName, FileAppend, log);
}

// Unlike CountBatchCommandLines this counts blank lines and comments too, and an "IF " behind
// leading blanks is counted as well.
int CountBatchCommands(const QString& fileName) {
    QStringList lines;
    if (!ReadTextLines(fileName, lines)) return -1;
    int count = 0;
    for (const QString& line : lines)
        if (!line.toUpper().startsWith("IF ")) ++count;
    return count;
}

QString QuoteMacroText(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // One pass over the source text, so an added backslash is not escaped again: a\b"c becomes
        // a\\b\"c.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

QString MacroPathArgument(const QString& path) {
    // Blanks inside a path leave it plain; only those at its ends need quotes, as the reader trims
    // the argument.
    const bool plain = !path.contains('"') && !path.contains('\\') && path == path.trimmed();
    return plain ? path : "\"" + QuoteMacroText(path) + "\"";
}

const QStringList& MacroDataSyncCodes() {
    static const QStringList codes = {"110", "120", "130", "150", "160", "170", "171", "172"};
    return codes;
}

bool WriteMacroBatch(const QString& sourceFile, const QString& targetFile, const QString& markerFile,
                     const QString& endComment, bool polling) {
    QStringList lines;
    if (!ReadTextLines(sourceFile, lines)) return false;
    QByteArray out;
    bool afterSyncLine = false;
    for (const QString& line : lines) {
        const bool dropped = afterSyncLine && line.isEmpty();
        // Reset before the test below, so just one empty line is dropped after a synchronising
        // line and a second one stays.
        afterSyncLine = false;
        if (dropped) continue;
        out += line.toUtf8() + "\r\n";
        if (!polling) continue;
        for (const QString& code : MacroDataSyncCodes())
            if (IsSyncStartCommand(line, code)) afterSyncLine = true;
    }
    // These directives must follow all batch lines, because the marker they create stands for the
    // end of the batch.
    out += "@define fp fname = \"" + QuoteMacroText(markerFile).toUtf8() + "\"\r\n";
    out += "FOPEN fp \"%fname\"\r\n";
    out += "FCLOSE fp\r\n";
    out += "// " + endComment.toUtf8();
    return WriteOwnerOnly(targetFile, out);
}

int CountMacroCommandLines(const QString& callFile) {
    QStringList call;
    if (!ReadTextLines(callFile, call) || call.isEmpty()) return 0;
    QString path = call.first().trimmed();
    if (!path.startsWith("MACRO ", Qt::CaseInsensitive)) return 0;
    path = path.mid(6).trimmed();
    // The size test keeps a lone double quote from counting as both the opening and the closing
    // one.
    if (path.startsWith('"') && path.endsWith('"') && path.size() >= 2) {
        QString plain;
        for (qsizetype i = 1; i + 1 < path.size(); ++i) {
            if (path[i] == '\\' && i + 2 < path.size()) ++i;
            plain += path[i];
        }
        path = plain;
    }
    QStringList lines;
    if (!ReadTextLines(path, lines)) return 0;
    return int(std::count_if(lines.cbegin(), lines.cend(), [](const QString& line) {
        const QString text = line.trimmed().toUpper();
        // Leaves out the three directives WriteMacroBatch appends; its end comment already fails
        // IsBatchCommandLine.
        return IsBatchCommandLine(line) && !text.startsWith('@') && !text.startsWith("FOPEN ") &&
               !text.startsWith("FCLOSE ");
    }));
}

bool WriteMacroCall(const QString& targetFile, const QString& macroFile) {
    return WriteOwnerOnly(targetFile, "MACRO " + MacroPathArgument(macroFile).toUtf8() + "\r\n");
}

} // namespace cordavo
