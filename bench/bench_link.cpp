// Short commands through our link server to the PBX simulator (a separate process on a loopback port),
// beside the round trips of a plain socket client against the same simulator in the same run. Both report
// items_per_second: commands per second.
#include "core/link/LinkoraControl.h"
#include "linkserver/LinkServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace cordavo;

namespace {

constexpr int kCommands = 10000;
const QString kCommand = "EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=1;";
quint16 g_port = 0;

bool ReadUntil(QTcpSocket& socket, QByteArray& buffer, const QByteArray& end) {
    while (!buffer.contains(end)) {
        if (!socket.waitForReadyRead(5000)) return false;
        buffer += socket.readAll();
    }
    buffer.remove(0, buffer.indexOf(end) + end.size());
    return true;
}

} // namespace

static void BM_LinkServerSend(benchmark::State& state) {
    TLinkoraControl control;
    if (control.Bind() != 0 || control.Open("SIM") != 1 || (control.Logon(), control.ConnStatus()) < 8) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    for (auto _ : state) {
        const QString answer = control.Send(kCommand);
        if (!answer.endsWith("DURCHGEFUEHRT;")) {
            state.SkipWithError(qPrintable("unexpected answer: " + answer));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    control.Logoff();
    control.CloseAndUnbind();
}
BENCHMARK(BM_LinkServerSend)->Iterations(kCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PlainSocketRoundTrip(benchmark::State& state) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", g_port);
    QByteArray buffer;
    if (!socket.waitForConnected(5000) || !ReadUntil(socket, buffer, "USERNAME:")) {
        state.SkipWithError("no connection to the simulator");
        return;
    }
    socket.write("bench\r\n");
    ReadUntil(socket, buffer, "PASSWORD:");
    socket.write("bench\r\n");
    if (!ReadUntil(socket, buffer, "\r\n<")) {
        state.SkipWithError("no log-on");
        return;
    }
    const QByteArray line = kCommand.toLatin1() + "\r\n";
    for (auto _ : state) {
        socket.write(line);
        if (!ReadUntil(socket, buffer, "\r\n<")) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSocketRoundTrip)->Iterations(kCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    linkserver::SaveLinkHost(hostFile, {"SIM", "127.0.0.1", g_port, "bench", {}}, "bench");
    linkserver::RegisterLinkServer(
        {hostFile,
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../bin/Data/LinkDialect.ini")});

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.kill();
    sim.waitForFinished(3000);
    return 0;
}
