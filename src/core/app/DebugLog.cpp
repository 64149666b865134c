#include "core/app/DebugLog.h"

namespace cordavo {

bool DebugLogFile::Open(const QString& fileName, QString& errorText) {
    Close();
    file_.setFileName(fileName);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return true;
    errorText = fileName + ": " + file_.errorString();
    return false;
}

void DebugLogFile::Close() {
    if (file_.isOpen()) file_.close();
}

bool DebugLogFile::WriteLine(const QString& text) {
    if (!file_.isOpen()) return false;
    const QByteArray line = text.toUtf8() + '\n';
    // Flushed at once: the log is read while the program runs, and after a crash.
    return file_.write(line) == line.size() && file_.flush();
}

} // namespace cordavo
