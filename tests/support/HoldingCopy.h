#pragma once
#include <QProcess>
#include <QString>

namespace cordavo::test {

// Another running copy (child_globallock) that holds node locks, driven line by line ("open <folder>",
// "release", "probe <folder>", "exit"). Header-only: the helper's folder is the test's CORDAVO_TEST_BIN_DIR.
class HoldingCopy {
public:
    HoldingCopy() {
        process_.setProgram(QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_globallock"));
        process_.start();
        process_.waitForStarted(10000);
    }
    ~HoldingCopy() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }
    HoldingCopy(const HoldingCopy&) = delete;
    HoldingCopy& operator=(const HoldingCopy&) = delete;
    QString Ask(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
};

} // namespace cordavo::test
