// First generation of a synthetic node (100 boards, 2,400 base stations, 10,000 subscribers) into a file,
// beside a baseline in the same run that only reads the same rows and writes the same number of bytes. The
// generation must stay within five times the baseline: the line printed at the end says whether it does, and
// the program fails (exit 1) when it does not or when a run failed.
#include "RatioReporter.h"
#include "core/app/MainSession.h"
#include "core/app/Switches.h"
#include "core/app/WorkingDir.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/Schema.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace cordavo;

namespace {

constexpr int kBoards = 100;
constexpr int kSubscribers = 10000;

// Answers every file choice with the target batch; everything else by rule.
class BenchUi : public RuleUserInterface {
public:
    QString target;
    QString ChooseFile(const FileRequest&) override { return target; }
};

struct Node {
    QTemporaryDir dir;
    QString folder;
    QString pristine; // the database before any generation; every run starts from a copy
    BenchUi ui;
    qint64 batchBytes = 0;

    Node() {
        qputenv("HOME", dir.filePath("home").toUtf8());
        SetProgramFolder(dir.filePath("program") + "/");
        SwitchSet = (1u << 8) | (1u << 9);
        GetWorkingDir();
        const QString schemaDir =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data/schema"));
        const Schema schema = Schema::LoadFolder(schemaDir);
        pristine = dir.filePath("pristine");
        BuildFolderDatabase(schema, {"node"}, QFileInfo(schemaDir).dir().filePath("rows"), pristine);
        FolderDatabase db(pristine);
        Transaction tx(db);
        db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0, VERQMXDB = '5.00', "
                "DECT_SYS = '1234', BRQ_REGNR = '7999', PIN_LAE = 4, NODE_NR = '1', BRQ_CONFIG = 1");
        db.Exec("INSERT INTO BRQNode (NodeNr, NodeName) VALUES (1, 'Shelf')");
        db.Exec("INSERT INTO USER (Rufnummer, Status) VALUES ('7999', 1)");
        QString sd;
        for (int i = 1; i <= 24; ++i)
            sd += QString(", SD%1").arg(i);
        for (int b = 1; b <= kBoards; ++b) {
            db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, SPREFIX, Status" + sd +
                        ") VALUES (?, 1, ?, ?, 5, ?, ?, 0" + QString(", 1").repeated(24) + ")",
                    {b, 1 + b / 10, 1 + b % 10, QString::number(100 + b), QString::number(600 + b)});
            for (int p = 0; p < 24; ++p)
                db.Exec("INSERT INTO BS (KRMB, Port, PNAME, Rufnummer, CHANGED) VALUES (?, ?, ?, ?, 1)",
                        {b, p, QString("Station %1-%2").arg(b).arg(p),
                         QString("%1%2").arg(100 + b).arg(p, 2, 10, QChar('0'))});
        }
        for (int i = 0; i < kSubscribers; ++i)
            db.Exec(
                "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, COS1, COS2, WABE, IPUI_N, Status) "
                "VALUES (?, ?, ?, 1, ?, 5, 6, '3', '1000000000000', 0)",
                {QString::number(20000 + i), 1 + i % kBoards, 88 + (i / kBoards) % 64,
                 QString("Teilnehmer %1").arg(i)});
        tx.Commit();

        // Templates of realistic size: a few command lines each, with the board and port placeholders the
        // value procedures fill.
        InitTemplatePathTable();
        SetTemplateContext(12, 7, 0, false);
        for (int k = 0; k < kTemplateCount; ++k)
            WriteFile(GetTemplateFile(k),
                      QString("/* template %1\r\nEINR-CMD%1:KRMB=1,PORT=2,TEXT=\"%2\";\r\n"
                              "AEND-CMD%1:PARAM=ABCDEFGHIJ,COUNT=12345;\r\n")
                          .arg(k)
                          .arg(QString("x").repeated(20))
                          .toUtf8());
        folder = dir.filePath("work/Data/User1.DB");
        ui.target = dir.filePath("batch.amo");
        InstallUserInterface(&ui);
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }

    void Reset() {
        QDir(folder).removeRecursively();
        CopyFolderDatabase(pristine, folder);
        CurrentDbPath = folder;
        CurrentDbName = "Bench";
    }
};

Node& TheNode() {
    static Node node;
    return node;
}

GenerationSections Sections() {
    GenerationSections s;
    s.GenerateBoards = [](TGenerationDriver& d, bool delta) {
        for (d.TableKRMB.First(); !d.TableKRMB.Eof(); d.TableKRMB.Next())
            GenerateBoard(d.GenerateParam, delta);
    };
    s.GenerateSubscribers = [](TGenerationDriver& d, bool) {
        for (d.TableUser.First(); !d.TableUser.Eof(); d.TableUser.Next())
            if (d.TableUser.FieldByName("Status").AsInteger() == 0)
                GenerateSubscriberCreate(d.GenerateParam, false);
    };
    s.GenerateActivation = [](TGenerationDriver& d, bool) {
        for (d.TableKRMB.First(); !d.TableKRMB.Eof(); d.TableKRMB.Next())
            SetRecordStatus(d.TableKRMB, 1);
    };
    return s;
}

} // namespace

static void BM_FirstGeneration(benchmark::State& state) {
    Node& node = TheNode();
    for (auto _ : state) {
        state.PauseTiming();
        node.Reset();
        TGenerationDriver driver;
        driver.OutputToPbx = false;
        driver.Sections = Sections();
        state.ResumeTiming();
        if (!driver.StartFirstGeneration()) {
            state.SkipWithError("generation failed");
            break;
        }
        node.batchBytes = QFileInfo(node.ui.target).size();
    }
    state.counters["bytes"] = double(node.batchBytes);
}
BENCHMARK(BM_FirstGeneration)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Reads the rows the generation reads (boards, base stations, subscribers) and writes as many bytes.
static void BM_ReadRowsWriteBytes(benchmark::State& state) {
    Node& node = TheNode();
    if (node.batchBytes == 0) {
        state.SkipWithError("run the generation first");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        node.Reset();
        state.ResumeTiming();
        FolderDatabase db(node.folder);
        QByteArray out;
        out.reserve(int(node.batchBytes));
        for (const char* table : {"GLOBAL", "KRMB", "BS", "USER"}) {
            RecordSet rs(db, table);
            rs.Open();
            const int fields = rs.FieldCount();
            for (rs.First(); !rs.Eof(); rs.Next())
                for (int f = 0; f < fields; ++f)
                    benchmark::DoNotOptimize(rs.Fields(f).AsString());
        }
        QFile file(node.ui.target + ".baseline");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray line = QByteArray("EINR-CMD:KRMB=1,PORT=2,TEXT=\"xxxxxxxxxxxxxxxxxxxx\";\r\n");
        for (qint64 written = 0; written < node.batchBytes; written += line.size())
            file.write(line.left(int(qMin<qint64>(line.size(), node.batchBytes - written))));
        file.close();
    }
}
BENCHMARK(BM_ReadRowsWriteBytes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto gen = reporter.perIteration.find("BM_FirstGeneration/iterations:5/real_time");
    const auto base = reporter.perIteration.find("BM_ReadRowsWriteBytes/iterations:5/real_time");
    if (gen == reporter.perIteration.end() || base == reporter.perIteration.end()) {
        if (reporter.failed) std::printf("first generation: ERROR, no ratio\n");
        return reporter.failed ? 1 : 0; // a filter may have left one out
    }
    const double ratio = gen->second / base->second;
    std::printf("first generation %.1f ms, baseline %.1f ms (%lld bytes): ratio %.2f (limit 5.00) %s\n",
                gen->second, base->second, static_cast<long long>(TheNode().batchBytes), ratio,
                ratio <= 5.0 ? "ok" : "ERROR: ABOVE LIMIT");
    // `make bench` runs the other benchmarks all the same and fails at the end.
    return ratio <= 5.0 && !reporter.failed ? 0 : 1;
}
