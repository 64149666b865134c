// The bulk creation of one run (127 subscribers on one board, from the node's default template, random PINs)
// through the program's own run, beside a plain loop that stores the same rows, each in a transaction of its
// own as each subscriber of the run is. Every run starts from a copy of the same node and is checked (127
// rows on 127 master ports, 127 different cordless PINs). Limit: the run within 5x the plain loop (3.1x to
// 3.3x in repeated runs; 5.2x to 8.3x while every record set opened per subscriber read its table's definition
// and prepared its statements anew).
#include "BenchRatio.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/subscribers/SubscriberBulk.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace cordavo;

namespace {

constexpr int kRun = kMaxBulkCount;
constexpr int kBoard = 1;

struct Environment {
    QTemporaryDir dir;
    RuleUserInterface ui;
    QString pristine;
    QString folder;

    Environment() {
        qputenv("HOME", dir.filePath("home").toUtf8());
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        GetWorkingDir();
        InstallUserInterface(&ui);
        pristine = dir.filePath("pristine");
        folder = Program().WorkDir + "Data/User1.DB";
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), pristine);
        FolderDatabase db(pristine);
        {
            Transaction tx(db);
            db.Exec("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, AMO_LANG = 0, BRQ_REGNR = '7999', "
                    "PIN_LAE = 4, BRQ_CONFIG = 1, MDC_Global_Switch = 0, TAPRO = '3', COS1 = '5', COS2 = '6', "
                    "LCOSS1 = '7', LCOSS2 = '8', LCOSD1 = '9', LCOSD2 = '10', WABE = '3', VBZ = '4', Status = 1");
            db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
                    "VALUES (?, 1, 1, 1, 5, 216, '20', '3999', 1)",
                    {kBoard});
            tx.Commit();
        }
        CreateUserTemplIfNotExist(db);
        FillWithDefaultTemplateIfEmpty(db);
    }

    void Reset() {
        QDir(folder).removeRecursively();
        CopyFolderDatabase(pristine, folder);
    }

    QStringList Numbers() const {
        QStringList numbers;
        for (int i = 0; i < kRun; ++i)
            numbers << QString::number(500100 + i);
        return numbers;
    }
};

Environment& Env() {
    static Environment env;
    return env;
}

// Empty when the run left what it must, else what is wrong.
std::string CheckNode(const QString& folder) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    const int rows = db.QueryValue("SELECT COUNT(*) FROM USER WHERE KRMB = ? AND Rufnummer BETWEEN '500100' AND "
                                   "'500226' AND Master = 1",
                                   {kBoard})
                         .toInt();
    if (rows != kRun) return QString("%1 rows, %2 expected").arg(rows).arg(kRun).toStdString();
    const int ports = db.QueryValue("SELECT COUNT(DISTINCT Port) FROM USER WHERE KRMB = ? AND Rufnummer BETWEEN "
                                    "'500100' AND '500226'",
                                    {kBoard})
                          .toInt();
    const int pins = db.QueryValue("SELECT COUNT(DISTINCT QMX_PIN) FROM USER").toInt();
    const int all = db.QueryValue("SELECT COUNT(*) FROM USER WHERE QMX_PIN IS NOT NULL").toInt();
    if (ports != kRun || pins != all) return "ports or PINs repeat";
    return {};
}

void BM_BulkCreation(benchmark::State& state) {
    Environment& env = Env();
    BulkRequest request;
    request.node.folder = env.folder;
    request.board = kBoard;
    request.numbers = env.Numbers();
    request.source.regPin = "7315";
    for (auto _ : state) {
        state.PauseTiming();
        env.Reset();
        {
            FolderDatabase db(env.folder, FolderDatabase::Mode::ReadOnly);
            request.source.templateId = LoadTemplates(db).first().id;
        }
        state.ResumeTiming();
        const BulkOutcome run = CreateSubscribers(request);
        state.PauseTiming();
        const std::string wrong = run.complete ? CheckNode(env.folder) : run.message.toStdString();
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkCreation)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows stored by a plain loop: one insert of all their fields per transaction.
void BM_PlainInsertLoop(benchmark::State& state) {
    Environment& env = Env();
    const QStringList numbers = env.Numbers();
    for (auto _ : state) {
        state.PauseTiming();
        env.Reset();
        state.ResumeTiming();
        FolderDatabase db(env.folder);
        int port = 88;
        for (int i = 0; i < numbers.size(); ++i, ++port) {
            if (port == 152) ++port;
            Transaction tx(db);
            db.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, "
                    "PP_AC_UAK_SELECT, PP_REGISTER_STATUS, PP_AuthorityClass, PP_LOC, COS1, COS2, LCOSS1, LCOSS2, "
                    "LCOSD1, LCOSD2, WABE, VBZ, RNGI, RNGZ1, RNGZ2, Handset, MCL_DTB, PP_TYPE, User_MDC_Config, "
                    "MSN, PT_CAP, BRQ_CAP, TAPRO, DEREGFLAG, SECR_PHONE, Templ_ID, Status) VALUES (?, ?, ?, 1, "
                    "'', ?, ?, '7315', 0, 0, '0', ?, '5', '6', '7', '8', '9', '10', '3', '4', '10', 0, '', 1, 0, "
                    "1, 0, '', '999', '00000', '3', 1, 1, 1, 0)",
                    {numbers[i], kBoard, port, 10000000 + i, QString::number(1000 + i), QString::number(kBoard)});
            db.Exec("UPDATE KRMB SET Status = 8 WHERE KRMB = ?", {kBoard});
            tx.Commit();
        }
    }
}
BENCHMARK(BM_PlainInsertLoop)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program().SetSwitchWord(0);
    Program().AddSwitch(Switch::PortsAbove151);
    Env();
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("bulk creation of 127 subscribers, against a plain loop storing the same rows",
                   "BM_BulkCreation", "BM_PlainInsertLoop", 5.0);
    return reporter.failed ? 1 : 0;
}
