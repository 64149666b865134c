#pragma once
#include <QFile>
#include <QString>

namespace cordavo {

// The developers' debug log debug.log in the working directory: emptied when switched on, one line per call.
class DebugLogFile {
public:
    // Creates or empties fileName; false with errorText when it cannot be written.
    bool Open(const QString& fileName, QString& errorText);
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    // Appends text as one line; false when the log is closed or the write fails.
    bool WriteLine(const QString& text);

private:
    QFile file_;
};

} // namespace cordavo
