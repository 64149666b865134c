// The unattended first generation of a large synthetic node (100 boards, 2,400 base stations, 10,000 and
// 50,000 subscribers) through the program's own driver and sections on the shipped templates, into a file.
// Beside it in the same run, a baseline that only reads the same rows and writes as many bytes, and syncs its
// file to the disk once, as the generation must sync its batch before the commit. Each batch's content is
// checked (line count, a few exact lines, no placeholder left). Limits, from repeated runs with margin: the
// generation of 10,000 subscribers within 4x its baseline (2.4x to 2.6x on a quiet machine, 80 to 85 ms
// against 32 to 33 ms; 2.5x to 2.7x while the machine ran a third slower, 3.05x in one run of twelve that a
// busy host slowed; the aim is 3x), 50,000 within 6x the time of 10,000 (3.6x to 4.0x for 3.4 times the
// lines; quadratic time gave 30x).
#include "BenchRatio.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <unistd.h>

using namespace cordavo;

namespace {

constexpr int kBoards = 100;
constexpr int kStationsPerBoard = 24;
// Lines of the batch: those of the boards and the node, and those of each master and each slave.
constexpr int kFixedLines = 7011;
constexpr int kMasterLines = 5;
constexpr int kSlaveLines = 3;

// Answers the batch file prompt with the target; everything else by rule.
class BenchUi : public RuleUserInterface {
public:
    QString target;
    QString ChooseFile(const FileRequest&) override { return target; }
};

struct Environment {
    QTemporaryDir dir;
    BenchUi ui;
    Environment() {
        qputenv("HOME", dir.filePath("home").toUtf8());
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        GetWorkingDir();
        ui.target = dir.filePath("batch.amo");
        InstallUserInterface(&ui);
    }
};

Environment& Env() {
    static Environment env;
    return env;
}

// One synthetic node per subscriber count, built once; every run starts from a copy of it.
struct Node {
    QString pristine;
    QString folder;
    QByteArray batch; // of the last generation
    qint64 batchBytes = 0;

    explicit Node(int subscribers) {
        Environment& env = Env();
        pristine = env.dir.filePath(QString("pristine%1").arg(subscribers));
        folder = Program().WorkDir + QString("Data/User%1.DB").arg(subscribers);
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), pristine);
        FolderDatabase db(pristine);
        Transaction tx(db);
        db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0, VERQMXDB = '5.00', "
                "DECT_SYS = '1234', BRQ_REGNR = '7999', PIN_LAE = 4, NODE_NR = '1', BRQ_CONFIG = 1, "
                "MDC_Global_Switch = 0");
        db.Exec("INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
        db.Exec("INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
        QString sd;
        for (int i = 1; i <= kStationsPerBoard; ++i)
            sd += QString(", SD%1").arg(i);
        for (int b = 1; b <= kBoards; ++b) {
            db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, VV_Anz, Status" + sd +
                        ") VALUES (?, 1, ?, ?, 5, ?, ?, 4, 0" + QString(", 1").repeated(kStationsPerBoard) +
                        ")",
                    {b, 1 + b / 10, 1 + b % 10, QString::number(100 + b), QString::number(600 + b)});
            for (int p = 0; p < kStationsPerBoard; ++p)
                db.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (?, ?, ?, ?, 1)",
                        {b, p, QString("Station %1-%2").arg(b).arg(p),
                         QString("%1%2").arg(100 + b).arg(p, 2, 10, QChar('0'))});
        }
        // A master on each of the 64 subscriber ports (88 to 151) of every board, the others slaves on them.
        for (int i = 0; i < subscribers; ++i) {
            const bool master = i < kBoards * 64;
            db.Exec(
                "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, COS1, COS2, WABE, IPUI_N, "
                "Status) VALUES (?, ?, ?, ?, ?, ?, 5, 6, '3', '1000000000000', 0)",
                {QString::number(200000 + i), 1 + i % kBoards, 88 + (i / kBoards) % 64, master ? 1 : 0,
                 QString("Teilnehmer %1").arg(i), 10000000 + i});
        }
        tx.Commit();
    }

    void Reset() {
        QDir(folder).removeRecursively();
        CopyFolderDatabase(pristine, folder);
    }
};

Node& NodeOf(int subscribers) {
    static std::map<int, std::unique_ptr<Node>> nodes;
    auto& node = nodes[subscribers];
    if (!node) node = std::make_unique<Node>(subscribers);
    return *node;
}

// Empty when the batch is what the node must give, else what is wrong.
std::string CheckBatch(const QByteArray& batch, int subscribers) {
    const auto has = [&batch](const QByteArray& text) { return batch.contains("\r\n" + text); };
    if (batch.contains('$')) return "a placeholder is left in the batch";
    if (!has("EINR-QBRQ:LTG=1,LTU=11,EBT=1,BRQ=700,RUFNU=20000,TYP=M7385-X,PORTS=216;\r\n"))
        return "the last board's command is missing";
    if (!has("EINR-QTLN:RUFNU=200000,") || !batch.contains(",PORT=88,NAME=\"Teilnehmer 0\","))
        return "the first subscriber's command is missing";
    const QByteArray last = QByteArray::number(200000 + subscribers - 1);
    if (!has("EINR-QTLN:RUFNU=" + last + ",")) return "the last subscriber's command is missing";
    const qsizetype lines = batch.count('\n');
    const qsizetype expected = kFixedLines + qsizetype(kMasterLines) * qMin(subscribers, kBoards * 64) +
                               qsizetype(kSlaveLines) * qMax(0, subscribers - kBoards * 64);
    if (lines != expected) return QString("%1 lines, %2 expected").arg(lines).arg(expected).toStdString();
    return {};
}

void BM_FirstGeneration(benchmark::State& state) {
    const int subscribers = int(state.range(0));
    Node& node = NodeOf(subscribers);
    for (auto _ : state) {
        state.PauseTiming();
        node.Reset();
        NodeSession session(Program(), 1, "Bench", node.folder);
        TGenerationDriver driver(session);
        driver.OutputToPbx = false;
        driver.Sections = NodeGenerationSections();
        // Nobody watches: the batch goes into the target, every question takes its default.
        GenerationRequest request;
        request.ChooseFile = [](const FileRequest&) { return Env().ui.target; };
        request.Switches = GenerationSwitchesOf(Program());
        state.ResumeTiming();
        if (!driver.StartFirstGeneration(request)) {
            state.SkipWithError(qPrintable("generation failed: " + request.Fb.Texts().join(" | ")));
            break;
        }
        state.PauseTiming();
        QFile f(Env().ui.target);
        f.open(QIODevice::ReadOnly);
        node.batch = f.readAll();
        node.batchBytes = node.batch.size();
        const std::string wrong = CheckBatch(node.batch, subscribers);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = double(node.batch.count('\n'));
}
BENCHMARK(BM_FirstGeneration)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstGeneration)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads every field of the rows the generation reads (global, boards, base stations, subscribers) and writes
// as many bytes as the batch of the same node.
void BM_ReadRowsWriteBytes(benchmark::State& state) {
    Node& node = NodeOf(int(state.range(0)));
    if (node.batchBytes == 0) {
        state.SkipWithError("run the generation first");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        node.Reset();
        state.ResumeTiming();
        FolderDatabase db(node.folder);
        for (const char* table : {"GLOBAL", "KRMB", "BS", "USER"}) {
            RecordSet rs(db, table);
            rs.Open();
            const int fields = rs.FieldCount();
            for (rs.First(); !rs.Eof(); rs.Next())
                for (int f = 0; f < fields; ++f)
                    benchmark::DoNotOptimize(rs.Fields(f).AsString());
        }
        QFile file(Env().ui.target + ".baseline");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray line = QByteArray("EINR-CMD:KRMB=1,PORT=2,TEXT=\"xxxxxxxxxxxxxxxxxxxx\";\r\n");
        for (qint64 written = 0; written < node.batchBytes; written += line.size())
            file.write(line.left(int(qMin<qint64>(line.size(), node.batchBytes - written))));
        // On the disk, as the generation's batch must be before its commit.
        file.flush();
        ::fsync(file.handle());
        file.close();
    }
}
// Short: more runs keep its noise out of the ratio.
BENCHMARK(BM_ReadRowsWriteBytes)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program().SetSwitchWord(0);
    Env();
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("first generation, 10,000 subscribers, against reading and writing as much",
                   "BM_FirstGeneration/10000", "BM_ReadRowsWriteBytes/10000", 4.0);
    reporter.Check("first generation, 50,000 against 10,000 subscribers", "BM_FirstGeneration/50000",
                   "BM_FirstGeneration/10000", 6.0);
    return reporter.failed ? 1 : 0;
}
