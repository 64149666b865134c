// A batch of 10,000 short commands through the program's batch execution (the link component and our link
// server, as the batch runner sends a batch) to the PBX simulator (a separate process on a loopback port),
// beside a plain POSIX socket client doing the same log-on and line-by-line exchange with the same simulator
// in the same run. The program's side writes the answers into a run log file as the batch runner does. Both
// check every answer and log on before their clock starts (the program's log-on holds
// fixed pauses): what is compared is the rate of lines. The run goes on the link thread while the main thread
// waits in its event loop, as the batch runner's does. Each side runs five times and its fastest run counts
// (one run's ratio swung from 1.1x to 2.2x on a machine loaded by other builds, where most of either side's
// time is the kernel's). Limit, from repeated runs with margin: the batch execution takes at most 1.4x the
// plain client's time. The aim is 1.25x, 80% of its rate. With the link's own work from an answer to the next
// line at about 5,900 instructions (it was 8,900), twenty runs gave 0.76x to 1.29x, median 1.02x, one of them
// above 1.25x and five above 1.2x (thirteen of them on a quiet machine: 0.97x to 1.29x, median 1.04x);
// twenty runs of the build before, taken in turn with them, gave 0.75x to 1.45x, median 1.23x, seven
// above 1.25x. What is left is timing more than work: either side's fastest of five runs still swings from
// 290 ms to 500 ms between runs of the program on a quiet machine, some 35 to 50 us per line against the same
// simulator.
#include "BenchRatio.h"
#include "PlainSocket.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <string>
#include <unistd.h>

using namespace cordavo;

namespace {

constexpr int kLines = 10000;
const QString kCommand = "EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=1;";
quint16 g_port = 0;
QString g_logFile;

void BM_BatchExecution(benchmark::State& state) {
    QString batch;
    for (int i = 0; i < kLines; ++i)
        batch += kCommand + "\r\n";
    for (auto _ : state) {
        // The log-on (with its fixed pauses) is held outside the timed part: the lines' rate is measured.
        state.PauseTiming();
        TLinkora link;
        link.SetActive(true);
        link.SetConnectionName("SIM");
        if (!link.HoldSession() || !link.IsLoggedOn()) {
            state.SkipWithError("no log-on");
            break;
        }
        state.ResumeTiming();
        QTextStream input(&batch, QIODevice::ReadOnly);
        // The answers go into a log file, opened as the batch runner opens its run log.
        QFile logFile;
        if (!OpenRunLog(g_logFile, logFile)) {
            state.SkipWithError("no run log");
            break;
        }
        QTextStream log(&logFile);
        QStringList commands, answers;
        quint8 result = 99;
        int sync = 0;
        // As the batch runner does: the run goes on the link thread while this thread waits in its loop.
        RunOnLinkThread([&] {
            link.ExecuteBatch(WriteProtocolStart, WriteProtocolEnd, ClassifyReply, result, input, log,
                              &commands, &answers, false, false, "130", sync);
        });
        state.PauseTiming();
        link.ReleaseSession();
        link.CloseConnection();
        state.ResumeTiming();
        if (result != 0 || commands.size() != kLines) {
            state.SkipWithError(
                qPrintable(QString("class %1 after %2 lines").arg(result).arg(commands.size())));
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchExecution)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosixSocketClient(benchmark::State& state) {
    const std::string line = kCommand.toStdString() + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::string buffer, answer;
        const int fd = bench::ConnectAndLogOn(g_port, "bench", "bench", buffer);
        bool ok = fd >= 0;
        state.ResumeTiming();
        for (int i = 0; ok && i < kLines; ++i)
            ok = bench::SendAll(fd, line) && bench::ReadUntil(fd, buffer, "\r\n<", &answer) &&
                 answer.find("DURCHGEFUEHRT") != std::string::npos;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            state.SkipWithError("no log-on or an answer was not completed");
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PosixSocketClient)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->UseRealTime();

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

    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    sim.kill();
    sim.waitForFinished(3000);
    reporter.Check("10,000 lines through the batch execution against a plain socket client",
                   "BM_BatchExecution", "BM_PosixSocketClient", 1.4);
    return reporter.failed ? 1 : 0;
}
