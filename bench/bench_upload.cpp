// A whole configuration upload of a node with 100 boards and 10,000 subscribers, as the run window starts
// it: RunNodeUpload through the link component and our link server to the PBX simulator (on a thread of its
// own, answering on a loopback port), with its answers kept in the protocol files and the node replaced from
// its staged copy. Beside it, in the same run and taken in turn with it, a plain POSIX socket client sends
// the same commands straight to the same simulator, reads the same answers and writes the boards, subscribers
// and base stations of their records into a copy of the node in one transaction. Both log on before their
// clock starts (the log-on holds fixed pauses); every product run starts from the same node. Limits: the
// upload takes at most four times the plain client, and 10,000 subscribers at most six times 2,000. On a
// machine loaded by other builds the medians came out at 1.6x to 2.5x and 2.8x to 3.0x; they were 3.45x and
// 1.85x while the link session still searched the whole of a long answer again for its prompts at every
// piece and the read-back answers were checked line by line with patterns. "--once": one upload only, for a
// profiler.
#include "BenchRatio.h"
#include "PlainSocket.h"
#include "UploadNode.h"
#include "core/app/NodeUpload.h"
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>
#include <unistd.h>

using namespace cordavo;

namespace {

constexpr int kBoards = 100;
constexpr double kLimit = 4.0;
constexpr double kGrowthLimit = 6.0;
constexpr int kPairs = 5;

// The simulator answers on a thread of its own, so either side may wait on its socket in this one.
class SimulatorThread {
public:
    explicit SimulatorThread(int perBoard) {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this, perBoard] {
                sim_ = std::make_unique<test::PbxSimulator>();
                sim_->AddAccount("bench", "bench");
                sim_->SetLanguage(test::PbxLanguage::German);
                bench::SeedLargeNode(*sim_, kBoards, perBoard);
                port_ = sim_->Start() ? sim_->Port() : 0;
            },
            Qt::BlockingQueuedConnection);
    }
    ~SimulatorThread() {
        QMetaObject::invokeMethod(
            &context_, [this] { sim_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    quint16 Port() const { return port_; }
    QStringList ReceivedLines() const { return sim_->ReceivedLines(); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<test::PbxSimulator> sim_;
    quint16 port_ = 0;
};

// Reads until the buffer holds the prompt or ends with a parameter question ("\r\nTAG ?"); what came up to
// and with it is appended to answers.
bool ReadAnswer(int fd, std::string& buffer, std::string& answers) {
    char chunk[65536];
    for (;;) {
        const size_t prompt = buffer.find("\r\n<");
        if (prompt != std::string::npos ||
            (buffer.size() >= 2 && buffer.compare(buffer.size() - 2, 2, " ?") == 0)) {
            const size_t end = prompt != std::string::npos ? prompt + 3 : buffer.size();
            answers.append(buffer, 0, end);
            buffer.erase(0, end);
            return true;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, size_t(n));
    }
}

// One node size: its simulator, the node the product uploads into (reset from its start state before each
// run), the program's link to it and the plain client's connection, both logged on once.
struct Side {
    int perBoard;
    SimulatorThread sim;
    QString name, node, start, plain;
    TLinkora link;
    int fd = -1;
    std::string buffer;
    QStringList commands; // what the product sent in its first run: the plain client sends the same

    Side(int perBoard, const QTemporaryDir& dir, const QString& hostFile)
        : perBoard(perBoard), sim(perBoard), name(QStringLiteral("SIM%1").arg(perBoard)) {
        node = Program().WorkDir + QStringLiteral("Data/Upload%1.DB").arg(perBoard);
        start = dir.filePath(QStringLiteral("start%1").arg(perBoard));
        plain = dir.filePath(QStringLiteral("plain%1").arg(perBoard));
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), start);
        FolderDatabase(start).Exec(
            QStringLiteral("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, PIN_ART = 1, CONN_NAME = ?"),
            {name});
        linkserver::SaveLinkHost(hostFile, {name, "127.0.0.1", sim.Port(), "bench", {}}, "bench");
    }
    ~Side() {
        if (fd >= 0) ::close(fd);
        link.ReleaseSession();
        link.CloseConnection();
    }
    bool LogOn() {
        link.SetActive(true);
        link.SetConnectionName(name);
        if (!link.HoldSession() || !link.IsLoggedOn()) return false;
        fd = bench::ConnectAndLogOn(sim.Port(), "bench", "bench", buffer);
        return fd >= 0;
    }
};

int SubscriberCount(const QString& folder) {
    return FolderDatabase(folder, FolderDatabase::Mode::ReadOnly)
        .QueryValue(QStringLiteral("SELECT count(*) FROM USER WHERE Port >= 88"))
        .toInt();
}

// One upload of the whole configuration into the node; its seconds.
double UploadOnce(Side& side, std::string& error) {
    QDir(side.node).removeRecursively();
    CopyFolderDatabase(side.start, side.node);
    const qsizetype before = side.sim.ReceivedLines().size();
    NodeUploadRequest request;
    request.NodeFolder = side.node;
    request.Link = &side.link;
    request.UploadType = kUploadConfiguration;
    Feedback fb;
    QElapsedTimer clock;
    clock.start();
    const NodeUploadOutcome out = RunNodeUpload(request, fb);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!out.Ok()) {
        error = "the upload failed: " + out.Error.toStdString();
        return -1.0;
    }
    if (SubscriberCount(side.node) != kBoards * side.perBoard) {
        error = "the upload did not store every subscriber";
        return -1.0;
    }
    if (side.commands.isEmpty()) side.commands = side.sim.ReceivedLines().mid(before);
    return seconds;
}

// The plain client: the product's commands, line by line, their answers' records into a fresh copy of the
// node in one transaction; its seconds.
double PlainOnce(Side& side, std::string& error) {
    QDir(side.plain).removeRecursively();
    CopyFolderDatabase(side.start, side.plain);
    std::vector<std::string> lines;
    for (const QString& command : std::as_const(side.commands))
        lines.push_back(command.toStdString() + "\r\n");
    QElapsedTimer clock;
    clock.start();
    std::string answers;
    for (const std::string& line : lines)
        if (!bench::SendAll(side.fd, line) || !ReadAnswer(side.fd, side.buffer, answers)) {
            error = "an answer of the plain client was not completed";
            return -1.0;
        }
    bench::PlainRecords records;
    for (const QString& line : QString::fromLatin1(answers).split(QStringLiteral("\r\n"))) {
        QStringList* kind = line.startsWith(QLatin1String("*CI"))   ? &records.boards
                            : line.startsWith(QLatin1String("*LI")) ? &records.ports
                            : line.startsWith(QLatin1String("*FD")) ? &records.names
                            : line.startsWith(QLatin1String("*PE")) ? &records.pins
                                                                    : nullptr;
        if (kind) *kind << line;
    }
    const bool ok = bench::InsertPlainRows(FolderDatabase::FileIn(side.plain), records);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!ok || SubscriberCount(side.plain) != kBoards * side.perBoard) {
        error = "the plain client did not store every subscriber";
        return -1.0;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Keys, the host file and the program's working folder of this run stay in a folder of its own.
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    Program().WorkDirCache = dir.filePath(QStringLiteral("work"));
    Program().WorkDir = WithTrailingSlash(Program().WorkDirCache);
    QDir().mkpath(Program().WorkDir + QStringLiteral("Data"));
    QDir().mkpath(GetProtocolDir());
    const QString hostFile = dir.filePath(QStringLiteral("LinkHosts.ini"));

    Side large(100, dir, hostFile), small(20, dir, hostFile);
    linkserver::RegisterLinkServer(
        {hostFile,
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../bin/Data/LinkDialect.ini")});
    if (!large.LogOn() || !small.LogOn()) {
        std::fprintf(stderr, "bench_upload: no log-on at the PBX simulator\n");
        return 1;
    }
    if (argc > 1 && std::string(argv[1]) == "--once") {
        std::string error;
        const double seconds = UploadOnce(large, error);
        std::printf("one upload: %.1f ms %s\n", seconds * 1e3, error.c_str());
        return seconds < 0 ? 1 : 0;
    }
    auto upload = [](Side& side) { return [&side](std::string& error) { return UploadOnce(side, error); }; };
    auto plain = [](Side& side) { return [&side](std::string& error) { return PlainOnce(side, error); }; };
    const bool fast = bench::CheckInTurn("upload of 100 boards and 10,000 subscribers against a plain client",
                                         bench::TimeInTurn(upload(large), plain(large), kPairs), kLimit);
    const bool grows =
        bench::CheckInTurn("upload of 10,000 subscribers against 2,000",
                           bench::TimeInTurn(upload(large), upload(small), kPairs), kGrowthLimit);
    return fast && grows ? 0 : 1;
}
