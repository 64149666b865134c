// A batch of 10,000 short commands through the program's batch execution (the link component and our link
// server, as the batch runner sends a batch) to the PBX simulator (a separate process on a loopback port),
// beside a plain POSIX socket client doing the same log-on and line-by-line exchange with the same simulator
// in the same run. The program's side writes the answers into a run log file as the batch runner does. Both
// check every answer and log on before their clock starts (the program's log-on holds fixed pauses): what is
// compared is the rate of lines. The run goes on the link thread while the main thread waits in its event
// loop, as the batch runner's does. The two sides run in turn, pair by pair, and the median of the pairs'
// ratios counts: either side's time swings from 290 ms to 500 ms between runs of this program on a quiet
// machine (most of it is the kernel's), which the fastest of each side's repeated runs did not even out.
// Limit, from repeated runs with margin: the batch execution takes at most 1.4x the plain client's time. The
// aim is 1.25x, 80% of its rate; with the link's own work from an answer to the next line at about 5,900
// instructions, twenty runs of the fastest-run design gave 0.76x to 1.29x, median 1.02x.
#include "BenchRatio.h"
#include "PlainSocket.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <string>
#include <unistd.h>

using namespace cordavo;

namespace {

constexpr int kLines = 10000;
constexpr int kPairs = 9;
constexpr double kLimit = 1.4;
const QString kCommand = "EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=1;";
quint16 g_port = 0;
QString g_logFile;

// One run of the batch through the batch execution; its seconds from the first line to the last answer, or
// negative with error set.
double BatchExecutionOnce(std::string& error) {
    static const QString batch = [] {
        QString text;
        for (int i = 0; i < kLines; ++i)
            text += kCommand + "\r\n";
        return text;
    }();
    // The log-on (with its fixed pauses) is held outside the timed part: the lines' rate is measured.
    TLinkora link;
    link.SetActive(true);
    link.SetConnectionName("SIM");
    if (!link.HoldSession() || !link.IsLoggedOn()) {
        error = "the batch execution could not log on";
        return -1.0;
    }
    QElapsedTimer clock;
    clock.start();
    QString text = batch; // shared, not copied: the stream only reads
    QTextStream input(&text, QIODevice::ReadOnly);
    // The answers go into a log file, opened as the batch runner opens its run log.
    QFile logFile;
    if (!OpenRunLog(g_logFile, logFile)) {
        error = "no run log";
        return -1.0;
    }
    QTextStream log(&logFile);
    QStringList commands, answers;
    quint8 result = 99;
    int sync = 0;
    // As the batch runner does: the run goes on the link thread while this thread waits in its loop.
    RunOnLinkThread([&] {
        link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyReply, result, input, log, &commands,
                          &answers, false, false, "130", sync);
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    link.ReleaseSession();
    link.CloseConnection();
    if (result != 0 || commands.size() != kLines) {
        error = QString("the batch execution ended with class %1 after %2 lines")
                    .arg(result)
                    .arg(commands.size())
                    .toStdString();
        return -1.0;
    }
    return seconds;
}

// One run of the same lines through a plain socket client; its seconds after the log-on.
double PlainClientOnce(std::string& error) {
    static const std::string line = kCommand.toStdString() + "\r\n";
    std::string buffer, answer;
    const int fd = bench::ConnectAndLogOn(g_port, "bench", "bench", buffer);
    bool ok = fd >= 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; ok && i < kLines; ++i)
        ok = bench::SendAll(fd, line) && bench::ReadUntil(fd, buffer, "\r\n<", &answer) &&
             answer.find("DURCHGEFUEHRT") != std::string::npos;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (fd >= 0) ::close(fd);
    if (!ok) {
        error = "the plain client could not log on or an answer was not completed";
        return -1.0;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Keys and the host file of this run stay in a folder of its own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    const QString simulator =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../tests/bin/child_pbxsim");
    QProcess sim;
    sim.start(simulator, {"--user", "bench", "--password", "bench"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_link: cannot start the PBX simulator %s\n", qPrintable(simulator));
        return 1;
    }
    g_port = quint16(QString::fromLatin1(sim.readLine()).section(' ', 1).trimmed().toUInt());

    const QString hostFile = config.path() + "/LinkHosts.ini";
    g_logFile = config.path() + "/zdv.log";
    linkserver::SaveLinkHost(hostFile, {"SIM", "127.0.0.1", g_port, "bench", {}}, "bench");
    linkserver::RegisterLinkServer(
        {hostFile,
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../bin/Data/LinkDialect.ini")});

    const bench::PairTimes times = bench::TimeInTurn(BatchExecutionOnce, PlainClientOnce, kPairs);
    sim.kill();
    sim.waitForFinished(3000);
    return bench::CheckInTurn("10,000 lines through the batch execution against a plain socket client", times,
                              kLimit)
               ? 0
               : 1;
}
