// The unattended first generation of a large synthetic node (100 boards, 2,400 base stations, 10,000 and
// 50,000 subscribers) on the shipped templates, into a file, measured twice:
// - inside this process, through the program's own driver and sections, beside a baseline that only reads
//   the same rows and writes as many bytes, and syncs its file to the disk once, the two in turn, the median
//   of the pairs' ratios. Limits, from repeated runs with margin: 10,000 subscribers within 4x its baseline
//   (2.7x to 3.2x in pairs on a quiet machine), 50,000 within 6x the time of 10,000 (3.2x to 4.5x for 3.4
//   times the lines; quadratic time gave 30x).
// - as a user runs it: the whole program started unattended with a launch file ("cordavo7 /SilentMode"),
//   from its start to its exit, against a plain C program on the SQLite C API that reads the same rows,
//   writes the batch's bytes into as many files and makes the syncs the generation needs at its end; the
//   two in turn, the median of the pairs' ratios. Limits: 3x for 10,000 subscribers, 2.5x for 50,000. And a
//   delta of one changed subscriber after the first generation, against the program's fixed cost (started,
//   the node opened, nothing to do, ended), within 1.3x for both sizes.
// The older program (cordavo3) generates a node of its own generation (QMX V3.0) of 10,000 subscribers the
// same way inside this process, on its own catalogue and placeholder rules, within the limit of cordavo7.
// Each batch's content is checked (line count, a few exact lines, no placeholder left; the delta holds the
// changed subscriber and creates none). CORDAVO_BENCH_KEEP=1 keeps the folder of the run for other tools.
#include "BenchRatio.h"
#include "WholeProcess.h"
#include "core/app/LaunchFile.h"
#include "core/app/LaunchRun.h"
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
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
        // Kept for a look with other tools when asked.
        if (qEnvironmentVariableIsSet("CORDAVO_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "benchmark folder: %s\n", qPrintable(dir.path()));
        }
        qputenv("HOME", dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("home/.config").toUtf8());
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        // A working directory of its own, which the program started below finds too.
        QDir().mkpath(dir.filePath("work/Data"));
        Registry::WriteString(kSettingsKey, kWorkDirValue, dir.filePath("work"));
        GetWorkingDir();
        FolderDatabase program(Program().ProgramFolder() + "Data", FolderDatabase::Mode::ReadOnly);
        FolderDatabase catalogue(Program().WorkDir + "Data", FolderDatabase::Mode::Create);
        CopyTable(program, "ZDV", catalogue);
        CopyTable(program, "NET", catalogue);
        // Batches go into a file.
        QFile ini(Program().WorkDir + "ZDV.INI");
        if (ini.open(QIODevice::WriteOnly)) ini.write("[Properties]\r\nOUTPUT=1\r\n");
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

    // The node's number and name in the catalogue.
    int number = 0;
    QString name;

    // cordless: the node's QMX_VERS, 7 for cordavo7, 5 for cordavo3.
    explicit Node(int subscribers, int cordless = 7) {
        Environment& env = Env();
        number = subscribers / 1000 + (cordless == 7 ? 0 : 100);
        name = QString("Bench%1").arg(number);
        pristine = env.dir.filePath(QString("pristine%1").arg(number));
        folder = Program().WorkDir + QString("Data/User%1.DB").arg(number);
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), pristine);
        FolderDatabase db(pristine);
        Transaction tx(db);
        db.Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = 12, AMO_LANG = 0, VERQMXDB = '5.00', "
                "DECT_SYS = '1234', BRQ_REGNR = '7999', PIN_LAE = 4, NODE_NR = '1', BRQ_CONFIG = 1, "
                "MDC_Global_Switch = 0",
                {cordless});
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
        QFile user(pristine + "/user.dat");
        if (user.open(QIODevice::WriteOnly)) user.write((name + "\n \nBench\n").toUtf8());
        FolderDatabase catalogue(Program().WorkDir + "Data");
        catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)", {name, number});
    }

    void Reset() { ResetFrom(pristine); }
    // The copy is settled on the disk before a run, as a user's node is: otherwise the run's first sync of
    // the database pays for writing out the whole fresh copy.
    void ResetFrom(const QString& source) {
        QDir(folder).removeRecursively();
        CopyFolderDatabase(source, folder);
        QFile::copy(source + "/user.dat", folder + "/user.dat");
        SyncFolderFiles(folder);
        SyncFolder(folder);
    }
};

Node& NodeOf(int subscribers, int cordless = 7) {
    static std::map<std::pair<int, int>, std::unique_ptr<Node>> nodes;
    auto& node = nodes[{subscribers, cordless}];
    if (!node) node = std::make_unique<Node>(subscribers, cordless);
    return *node;
}

// The command lines of a shipped template.
int TemplateCommandLines(const QString& relative) {
    QFile f(QStringLiteral(CORDAVO_PROGRAM_DIR "/STAPEL/") + relative);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    int lines = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        lines += !line.trimmed().isEmpty() && !line.startsWith("/*") ? 1 : 0;
    return lines;
}

// Empty when the batch is what the node must give, else what is wrong. cordavo3 writes no loadware change of
// the board types it does not know.
std::string CheckBatch(const QByteArray& batch, int subscribers, bool older = false) {
    const auto has = [&batch](const QByteArray& text) { return batch.contains("\r\n" + text); };
    if (batch.contains('$')) return "a placeholder is left in the batch";
    if (!has("EINR-QBRQ:LTG=1,LTU=11,EBT=1,BRQ=700,RUFNU=20000,TYP=M7385-X,PORTS=216;\r\n"))
        return "the last board's command is missing";
    if (!has("EINR-QTLN:RUFNU=200000,") || !batch.contains(",PORT=88,NAME=\"Teilnehmer 0\","))
        return "the first subscriber's command is missing";
    const QByteArray last = QByteArray::number(200000 + subscribers - 1);
    if (!has("EINR-QTLN:RUFNU=" + last + ",")) return "the last subscriber's command is missing";
    const qsizetype lines = batch.count('\n');
    const int fixed =
        older ? kFixedLines - TemplateCommandLines("UV70/V70/Deutsch/BRQULWChange.zdv") : kFixedLines;
    const qsizetype expected = fixed + qsizetype(kMasterLines) * qMin(subscribers, kBoards * 64) +
                               qsizetype(kSlaveLines) * qMax(0, subscribers - kBoards * 64);
    if (lines != expected) return QString("%1 lines, %2 expected").arg(lines).arg(expected).toStdString();
    return {};
}

// One first generation of the node through the driver, the time it took in seconds when asked for; empty
// when its batch is right, else what went wrong.
std::string GenerateInProcess(Node& node, int subscribers, double* seconds, bool older = false) {
    // cordavo3 runs in a context of its own program, on the same folders.
    std::unique_ptr<ProgramScope> olderProgram;
    if (older) {
        const QString programFolder = Program().ProgramFolder();
        olderProgram = std::make_unique<ProgramScope>(BuildProfile::OlderBuild());
        Program().SetSwitchWord(0);
        Program().SetProgramFolder(programFolder);
        GetWorkingDir();
    }
    node.Reset();
    NodeSession session(Program(), 1, "Bench", node.folder);
    TGenerationDriver driver(session);
    driver.OutputToPbx = false;
    driver.Sections = NodeGenerationSections();
    // Nobody watches: the batch goes into the target, every question takes its default.
    GenerationRequest request;
    request.ChooseFile = [](const FileRequest&) { return Env().ui.target; };
    request.Switches = GenerationSwitchesOf(Program());
    bool done = false;
    const double took = bench::Seconds([&] { done = driver.StartFirstGeneration(request); });
    if (seconds) *seconds = took;
    if (!done) return "generation failed: " + request.Fb.Texts().join(" | ").toStdString();
    QFile f(Env().ui.target);
    f.open(QIODevice::ReadOnly);
    node.batch = f.readAll();
    node.batchBytes = node.batch.size();
    return CheckBatch(node.batch, subscribers, older);
}

// Reads every field of the rows the generation reads (global, boards, base stations, subscribers) and writes
// as many bytes as the batch of the same node; its seconds, or negative with error set.
double ReadRowsWriteBytes(int subscribers, std::string& error) {
    Node& node = NodeOf(subscribers);
    // The batch's size is learnt from a generation of its own when none ran yet.
    if (node.batchBytes == 0) {
        error = GenerateInProcess(node, subscribers, nullptr);
        if (!error.empty()) return -1.0;
    }
    node.Reset();
    return bench::Seconds([&] {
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
    });
}

// One first generation in this process (cordavo3's of a node of its own generation when older); its
// seconds, or negative with error set.
double FirstGeneration(int subscribers, bool older, std::string& error) {
    Node& node = older ? NodeOf(subscribers, 5) : NodeOf(subscribers);
    double seconds = 0;
    error = GenerateInProcess(node, subscribers, &seconds, older);
    return error.empty() ? seconds : -1.0;
}

// One side timed in this process: its seconds, or negative with error set. The first generation and its
// floor run in turn, pair by pair: the fastest of each side's repeated runs came from different phases of a
// machine whose speed drifts (4.5x once, 2.7x to 3.7x else).
using Timed = std::function<double(std::string&)>;

Timed Generation(int subscribers, bool older = false) {
    return [=](std::string& error) { return FirstGeneration(subscribers, older, error); };
}

Timed Floor(int subscribers) {
    return [=](std::string& error) { return ReadRowsWriteBytes(subscribers, error); };
}

bool InProcessInTurn(const char* what, int pairs, double limit, const Timed& product, const Timed& floor) {
    return bench::CheckInTurn(what, bench::TimeInTurn(product, floor, pairs), limit);
}

// --- The whole program, started unattended as a sibling build or a script starts it ---

// Syncs to the disk that a first generation into a file needs at its end: the node-folder batch, its
// time-stamped copy and the chosen file, each before the commit, the commit's journal and database, and the
// node folder with the batch's new name. (The program makes more: it syncs its journal and batches while they
// grow, so that the disk takes them during the run.)
constexpr int kGenerationSyncs = 6;
// The files the batch is written into: the node-folder batch, its copy and the chosen file.
constexpr int kBatchFiles = 3;

QString Program7() {
    return QStringLiteral(CORDAVO_PROGRAM_DIR "/cordavo7");
}

QStringList ProgramEnvironment() {
    const QString home = Env().dir.filePath("home");
    return {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"};
}

// A launch file in the working directory: a generation of the node into target, or a command that opens
// the node and finds nothing to do.
QString WriteLaunch(const Node& node, const QString& kind, const QString& target) {
    const QString name = kind + QString::number(node.number) + ".xml";
    TLaunchXMLFile launch;
    launch.SetDatabaseName(node.name);
    if (kind == "Open") {
        // A dialog this program does not have: the node is opened and the run ends.
        launch.SetCommandName("OPEN_DIALOG");
        launch.AddArgument("Name", "NOTHING");
    } else {
        launch.SetCommandName("GENERATE");
        launch.AddArgument("Type", kind);
        launch.AddArgument("Net", "False");
        launch.AddArgument("FileName", target);
    }
    launch.SaveToFile(Program().WorkDir + name);
    return name;
}

bench::Command ProgramRun(const QString& launchFile, const QString& log) {
    return {{Program7(), "/SilentMode", launchFile, "/NOINFO"}, ProgramEnvironment(), log};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first generation of the whole program against the plain C program reading the same rows and writing
// as many bytes into as many files with as many syncs; true when within the limit.
bool WholeFirstGeneration(int subscribers, int runs, double limit) {
    Node& node = NodeOf(subscribers);
    const QString target = Env().dir.filePath(QString("first%1.amo").arg(subscribers));
    const QString launch = WriteLaunch(node, "First", target);
    bench::Side product{"cordavo7", [&node] { node.Reset(); },
                        ProgramRun(launch, Env().dir.filePath("program.log")), 0,
                        [&] { return CheckBatch(ReadAll(target), subscribers); }};
    // The plain side needs the batch's size: one run of the program first.
    product.prepare();
    int status = -1;
    if (bench::RunTimed(product.command, status) < 0 || status != 0) {
        std::printf("whole first generation, %d subscribers: ERROR the program failed (see %s)\n",
                    subscribers, qPrintable(product.command.log));
        return false;
    }
    const qint64 bytes = QFileInfo(target).size();
    QStringList plainArguments{QStringLiteral(PLAIN_GENERATION), FolderDatabase::FileIn(node.folder),
                               QString::number(bytes), QString::number(kGenerationSyncs)};
    for (int f = 0; f < kBatchFiles; ++f)
        plainArguments << Env().dir.filePath(QString("plain%1.amo").arg(f));
    bench::Side plain{"plain C program",
                      [&node] { node.Reset(); },
                      {plainArguments, {}, Env().dir.filePath("plain.log")},
                      0,
                      {}};
    const bench::PairTimes times = bench::RunInTurn(product, plain, runs);
    const std::string what = "whole first generation, " + std::to_string(subscribers) +
                             " subscribers, against the plain C program";
    return bench::CheckInTurn(what.c_str(), times, limit);
}

// A delta of one changed subscriber after a first generation against the program's fixed cost: started, the
// node opened, nothing to do, ended.
bool WholeDelta(int subscribers, int runs, double limit) {
    Node& node = NodeOf(subscribers);
    const QString first = Env().dir.filePath(QString("first%1.amo").arg(subscribers));
    node.Reset();
    int status = -1;
    if (bench::RunTimed(ProgramRun(WriteLaunch(node, "First", first), Env().dir.filePath("program.log")),
                        status) < 0 ||
        status != 0) {
        std::printf("whole delta, %d subscribers: ERROR the first generation failed\n", subscribers);
        return false;
    }
    const QString generated = Env().dir.filePath(QString("generated%1").arg(subscribers));
    QDir(generated).removeRecursively();
    CopyFolderDatabase(node.folder, generated);
    QFile::copy(node.folder + "/user.dat", generated + "/user.dat");
    const QString target = Env().dir.filePath(QString("delta%1.amo").arg(subscribers));
    const QString changed = QString::number(200000 + subscribers / 2);
    bench::Side delta{"cordavo7 delta",
                      [&] {
                          node.ResetFrom(generated);
                          FolderDatabase db(node.folder);
                          db.Exec("UPDATE USER SET Name = 'Geaendert', Status = 2 WHERE Rufnummer = ?",
                                  {changed});
                      },
                      ProgramRun(WriteLaunch(node, "Delta", target), Env().dir.filePath("delta.log")), 0,
                      [&]() -> std::string {
                          const QByteArray batch = ReadAll(target);
                          if (!batch.contains("RUFNU=" + changed.toUtf8()) || !batch.contains("Geaendert"))
                              return "the changed subscriber is not in the delta batch";
                          if (batch.contains("EINR-QTLN")) return "the delta batch creates subscribers";
                          return {};
                      }};
    bench::Side fixed{"cordavo7 fixed cost",
                      [&] { node.ResetFrom(generated); },
                      ProgramRun(WriteLaunch(node, "Open", QString()), Env().dir.filePath("open.log")),
                      int(LaunchExit::CommandFailed),
                      {}};
    const bench::PairTimes times = bench::RunInTurn(delta, fixed, runs);
    const std::string what = "whole delta of one changed subscriber, " + std::to_string(subscribers) +
                             " subscribers, against the program's fixed cost";
    return bench::CheckInTurn(what.c_str(), times, limit);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program().SetSwitchWord(0);
    Env();
    bool ok = InProcessInTurn("first generation, 10,000 subscribers, against reading and writing as much", 9,
                              4.0, Generation(10000), Floor(10000));
    ok = InProcessInTurn("cordavo3 first generation, 10,000 subscribers, against reading and writing as much",
                         9, 4.0, Generation(10000, true), Floor(10000)) &&
         ok;
    ok = InProcessInTurn("first generation, 50,000 against 10,000 subscribers", 3, 6.0, Generation(50000),
                         Generation(10000)) &&
         ok;
    // Medians of enough pairs that one run disturbed by the machine does not decide: a delta run is short.
    ok = WholeFirstGeneration(10000, 11, 3.0) && ok;
    ok = WholeFirstGeneration(50000, 5, 2.5) && ok;
    ok = WholeDelta(10000, 21, 1.3) && ok;
    ok = WholeDelta(50000, 21, 1.3) && ok;
    return ok ? 0 : 1;
}
