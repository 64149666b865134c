// The dial-plan lines of one member of a network of 5 members with 2,000 subscribers each (hidden numbering,
// WABENet rows), and the network-wide checks over the same members, beside a plain loop in the same run that
// reads the same rows, writes the same lines and rows and finds duplicates with plain SQL. Limit: within 3x.
#include "BenchRatio.h"
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NetNumbering.h"
#include "core/netplan/NetChecks.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace cordavo;

namespace {

// The counts size the fixture and both benchmarks. Member 1 is the one whose lines are generated,
// and members 2 to 5 supply the numbers. The fixture's number formulas give each member a range of
// its own, which holds only while kBoards stays at 20 or less and kSubscribers at 10,000 or less.
// With more boards, member 1's board 20 + 20 = 40 would already be member 2's first.
constexpr int kMembers = 5;
constexpr int kSubscribers = 2000;
constexpr int kBoards = 10;
constexpr double kLimit = 3.0;

// Builds one network database and a database per member in a temporary folder. The folder goes
// away with the fixture, so it has to outlive both benchmarks.
struct Fixture {
    QTemporaryDir dir;
    QString netDir;
    Fixture() {
        // The program-wide folders must be set before any path is built: netDir and Node() both
        // read WorkDir, and Node() reads it anew on each call.
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        Program().WorkDirCache = dir.filePath(QStringLiteral("work"));
        Program().WorkDir = WithTrailingSlash(Program().WorkDirCache);
        QDir().mkpath(Program().WorkDir + QStringLiteral("Data"));
        const QString empty = QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty");
        netDir = Program().WorkDir + QStringLiteral("Data/Net1.DB");
        CopyFolderDatabase(empty, netDir);
        FolderDatabase net(netDir);
        // The network's transaction stays open across the member loop, while each member's rows go
        // into a transaction on that member's own database.
        Transaction ntx(net);
        for (int m = 1; m <= kMembers; ++m) {
            net.Exec(QStringLiteral("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES (?, ?, 1)"),
                     {QStringLiteral("M%1").arg(m), m});
            // One QUER row for each ordered pair of different members, 20 in all. NUMBER is simply
            // the target's number, so the row from 1 to 3 holds "3".
            for (int t = 1; t <= kMembers; ++t)
                if (t != m)
                    net.Exec(
                        QStringLiteral(
                            "INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (?, ?, ?, 1)"),
                        {m, t, QString::number(t)});
            const QString node = Program().WorkDir + QStringLiteral("Data/User%1.DB").arg(m);
            CopyFolderDatabase(empty, node);
            FolderDatabase db(node);
            Transaction tx(db);
            // An UPDATE without WHERE changes only rows that are there, so the settings rely on
            // the copied database already having its GLOBAL row. NODE_NR differs per member, which
            // keeps DECT_SYS || NODE_NR unique ("x1" to "x5").
            db.Exec(QStringLiteral(
                        "UPDATE GLOBAL SET QMX_VERS = 2, AMO_LANG = 0, NUNP_ACTIVE = 0, BRQ_CONFIG = 1, "
                        "PEXON_VERS = 2, V30_COMP = '1', DECT_SYS = 'x', NODE_NR = ?"),
                    {QString::number(m)});
            // Member 2 gets boards 40 to 49 with SPREFIX 200 to 209. LTU and SLOT both rise with
            // b, so no two boards of a member share a place.
            for (int b = 0; b < kBoards; ++b)
                db.Exec(QStringLiteral("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) "
                                       "VALUES (?, 1, ?, ?, ?, '')"),
                        {m * 20 + b, 1 + b, 1 + b, QString::number(m * 100 + b)});
            // Member 2 gets numbers 20000 to 21999 and PINs 200000 to 201999. Status 1 lies below
            // 16384, so the plain loop's filters keep every one of these rows.
            for (int i = 0; i < kSubscribers; ++i)
                db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, QMX_PIN, Status) VALUES (?, ?, 1)"),
                        {QString::number(m * 10000 + i), m * 100000 + i});
            tx.Commit();
        }
        ntx.Commit();
    }
    QString Node(int m) const { return Program().WorkDir + QStringLiteral("Data/User%1.DB").arg(m); }
    QString Out() const { return dir.filePath(QStringLiteral("out.amo")); }
};

// Built on the first call and then shared. Both benchmarks call it ahead of their timing loop, so
// the building is not measured.
Fixture& Data() {
    static Fixture f;
    return f;
}

// Each pass opens member 1's database afresh, generates its dial-plan lines into the output file
// and then checks the whole network, so opening and closing count towards the time.
void BM_NetDialPlanAndChecks(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        FolderDatabase own(f.Node(1));
        RecordSet global(own, QStringLiteral("GLOBAL")), krmb(own, QStringLiteral("KRMB")),
            krmb2(own, QStringLiteral("KRMB"));
        global.Open();
        krmb.Open();
        krmb2.Open();
        TGenerateParam gen;
        // The generator gets pointers to record sets that live on this stack frame; they are
        // declared before gen and so outlive it.
        gen.Res.TableGlobal = &global;
        gen.Res.TableKRMB = &krmb;
        TSectionContext ctx(gen, global, krmb, krmb2, f.Node(1));
        // The output name has to be set before OpenFile, and the generation has to run between
        // OpenFile(1) and CloseFile(1), since its lines go to that file.
        gen.SetOutputFile(f.Out());
        gen.OpenFile(1);
        const NetDialPlanResult r = GenerateWABE(ctx, {f.netDir, QStringLiteral("M1"), 0, false, false});
        gen.CloseFile(1);
        Feedback fb;
        const NetCheckOutcome checks = CheckNet({f.netDir, 1, false, {}}, fb);
        // Both halves have to succeed, as the time of a generation or check that gave up would say
        // nothing about the ratio. The texts of both feedback objects are printed to show the
        // cause.
        if (r != NetDialPlanResult::Written || !checks.ok) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(checks.lines.join('\n')),
                         qPrintable((fb.Texts() + gen.Fb().Texts()).join('\n')));
            state.SkipWithError("the network does not pass");
        }
        benchmark::DoNotOptimize(checks);
    }
}
BENCHMARK(BM_NetDialPlanAndChecks)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        // Opening with WriteOnly truncates the file, and the object closes at the end of the pass,
        // so each pass writes a whole file and pays for flushing it.
        QFile out(f.Out());
        out.open(QIODevice::WriteOnly);
        FolderDatabase own(f.Node(1));
        FolderDatabase net(f.netDir, FolderDatabase::Mode::ReadOnly);
        {
            // The inner block ends the write transaction before the duplicate search opens member
            // 1's database a second time. Emptying WABENet first makes every pass start from the
            // same state.
            Transaction tx(own);
            own.Exec(QStringLiteral("DELETE FROM WABENet"));
            // Writes two lines and one row per number: 30005 of member 3 gives
            // "EINR-WABE:30005,,,TLN;", "AE-WABE:30005,3;" and the row (30005, 3). A number can
            // come twice, since SPREFIX 200 with "24" gives 20024, which is also a subscriber. OR
            // REPLACE lets the later row take the place of one with the same unique key.
            const auto put = [&](const QString& n, const QString& num, int m) {
                out.write(("EINR-WABE:" + n + ",,,TLN;\r\nAE-WABE:" + n + "," + num + ";\r\n").toUtf8());
                own.Exec(QStringLiteral(
                             "INSERT OR REPLACE INTO WABENet (CallNum, DBNum, Status) VALUES (?, ?, 1)"),
                         {n, QString::number(m)});
            };
            // Starts at 2 because member 1 needs no route to itself. Each other member gives 10 x
            // 2 board numbers and 2,000 subscribers, so put runs 4 x 2,020 = 8,080 times.
            for (int m = 2; m <= kMembers; ++m) {
                // The route number is the same for a whole member, so it is looked up once here
                // and not for every row.
                const QString num =
                    net.QueryValue(QStringLiteral("SELECT NUMBER FROM QUER WHERE \"FROM\" = 1 AND \"TO\" = ? "
                                                  "AND NUMBERING = 1"),
                                   {m})
                        .toString();
                FolderDatabase other(f.Node(m), FolderDatabase::Mode::ReadOnly);
                Query b(other, QStringLiteral("SELECT SPREFIX FROM KRMB ORDER BY KRMB"));
                b.Open();
                for (; !b.Eof(); b.Next()) {
                    put(b.Fields(0).AsString() + "24", num, m);
                    put(b.Fields(0).AsString() + "25", num, m);
                }
                Query u(other,
                        QStringLiteral("SELECT Rufnummer FROM USER WHERE Status < 16384 ORDER BY Rufnummer"));
                u.Open();
                for (; !u.Eof(); u.Next())
                    put(u.Fields(0).AsString(), num, m);
            }
            tx.Commit();
        }
        // The checks' duplicates: every key of every member once into a set.
        QSet<QString> keys;
        // Counted only to give the search a result; nothing compares it with an expected value.
        int duplicates = 0;
        for (int m = 1; m <= kMembers; ++m) {
            FolderDatabase node(f.Node(m), FolderDatabase::Mode::ReadOnly);
            for (const char* sql :
                 {"SELECT DECT_SYS || NODE_NR FROM GLOBAL", "SELECT KRMB FROM KRMB",
                  "SELECT SPREFIX || '24' FROM KRMB", "SELECT Rufnummer FROM USER WHERE Status < 16384",
                  "SELECT QMX_PIN FROM USER WHERE Status < 16384",
                  "SELECT Rufnummer FROM USER WHERE Status < 16384"}) {
                Query q(node, QString::fromLatin1(sql));
                q.Open();
                // The first 12 characters of the SQL go in front of the key to keep the kinds
                // apart: "SELECT SPREF" and "SELECT Rufnu" can both carry 10024 without meeting.
                // The Rufnummer query stands in the list twice, so its second pass finds every
                // number already in the set.
                for (; !q.Eof(); q.Next())
                    if (!keys.contains(QString::fromLatin1(sql).left(12) + q.Fields(0).AsString()))
                        keys.insert(QString::fromLatin1(sql).left(12) + q.Fields(0).AsString());
                    else
                        ++duplicates;
            }
            // Groups the boards by place to spend the time such a check costs; the count itself is
            // dropped.
            node.QueryValue(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM KRMB GROUP BY LTG, LTU, SLOT "
                                           "HAVING count(*) > 1)"));
        }
        benchmark::DoNotOptimize(duplicates);
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace

// The names given to Check have to match the registered benchmarks, so renaming a function means
// changing them here too. A failed check becomes exit code 1.
int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("network dial plan and checks, 5 members of 2,000 subscribers, against a plain loop",
                   "BM_NetDialPlanAndChecks", "BM_PlainLoop", kLimit);
    return reporter.failed ? 1 : 0;
}
