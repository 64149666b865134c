// The dial-plan check of every subscriber of a node ("Alle Teilnehmer prüfen"), with and without virtual
// numbering, on a node of 50 boards and 10,000 subscribers, beside a plain loop over the same rows and
// fields in the same run. Limit: within 5x the loop.
#include "BenchRatio.h"
#include "core/boards/VirtualNodes.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QTemporaryDir>

using namespace cordavo;

namespace {

// The subscriber count is also the row count the plain scan insists on. It cannot grow freely:
// 10,000 numbers fill 7150000 to 7159999, and more would run into the 716 range of the boards'
// PREFIX.
constexpr int kBoards = 50;
constexpr int kSubscribers = 10000;

struct Fixture {
    QTemporaryDir dir;
    QString node;
    Fixture() {
        node = dir.filePath(QStringLiteral("User1.DB"));
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
        FolderDatabase db(node);
        // The table has to exist before the rows of the two virtual nodes are inserted further
        // down.
        EnsureVirtualNumberingTable(db, QStringLiteral("VirtualNodes"));
        Transaction tx(db);
        // The UPDATE that follows would change nothing in an empty table, so a missing GLOBAL row
        // is added first.
        if (db.RowCount(QStringLiteral("GLOBAL")) == 0)
            db.Exec(QStringLiteral("INSERT INTO GLOBAL (dbVers) VALUES (56)"));
        db.Exec(
            QStringLiteral("UPDATE GLOBAL SET BRQ_REGNR = '7199', EXT_NR = '7198', WABE = '0', VLV_WABE = "
                           "'0', BRQ_CONFIG = 1"));
        db.Exec(QStringLiteral("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('A', '71', "
                               "'0', 1), ('B', '72', '0', 0)"));
        // Numbers that clash nowhere, so every check runs to its end.
        for (int b = 1; b <= kBoards; ++b)
            db.Exec(
                QStringLiteral("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR, SAKENNZ, WABE_VV, Status) "
                               "VALUES (?, ?, ?, ?, ?, '0', 1)"),
                {b, QString("71%1").arg(600 + b), QString("71%1").arg(700 + b), QString("71%1").arg(8000 + b),
                 QString("71%1").arg(9000 + b)});
        // Subscribers go round the boards in turn, 200 to each. Ports run from 88 to 215 and start
        // over after 128 subscribers of a board: i = 0 and i = 6400 both give board 1, port 88.
        // The third digit, 5, keeps these numbers apart from the boards' numbers, which go on with
        // 6, 7, 8 or 9 after 71.
        for (int i = 0; i < kSubscribers; ++i)
            db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, WABE, Status) "
                                   "VALUES (?, ?, ?, 1, 'Teilnehmer', '0', 1)"),
                    {QString("71%1").arg(50000 + i), 1 + i % kBoards, 88 + (i / kBoards) % 128});
        tx.Commit();
    }
};

// Built on first use, ahead of the timing loops, and shared by all three benchmarks, which leave
// its numbers as they are.
Fixture& Data() {
    static Fixture f;
    return f;
}

// The shared body of the two check benchmarks, which differ only in the virtualNumbering flag, so
// their times can be compared directly.
void WholeNodeCheck(benchmark::State& state, bool virtualNumbering) {
    Fixture& f = Data();
    int steps = 0;
    for (auto _ : state) {
        // A real callback is passed so that the cost of reporting progress is part of the time.
        // Its two arguments are ignored, and steps adds up over all passes.
        const NumberCheckFindings findings =
            CheckAllNumbers(f.node, virtualNumbering, [&steps](int, int) { ++steps; });
        // The fixture is built to pass, so a finding means its numbers no longer fit the checks
        // and the time is not the intended one.
        if (!findings.Ok()) state.SkipWithError("the node does not pass");
        benchmark::DoNotOptimize(findings);
    }
    benchmark::DoNotOptimize(steps);
}

void BM_WholeNodeCheckVirtual(benchmark::State& state) {
    WholeNodeCheck(state, true);
}
BENCHMARK(BM_WholeNodeCheckVirtual)->Unit(benchmark::kMillisecond);

void BM_WholeNodeCheckPlain(benchmark::State& state) {
    WholeNodeCheck(state, false);
}
BENCHMARK(BM_WholeNodeCheckPlain)->Unit(benchmark::kMillisecond);

// The rows and fields the checks read, each touched once.
void BM_ScanBoardsAndSubscribers(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        // Opened inside the loop because the check is given only a path; both sides then pay for
        // opening the database.
        FolderDatabase db(f.node, FolderDatabase::Mode::ReadOnly);
        // Adding up the text lengths uses every field, so the reads cannot be dropped as dead
        // code.
        qint64 sum = 0;
        Query k(db,
                QStringLiteral("SELECT KRMB, PREFIX, SPREFIX, DEREG_NR, SAKENNZ, WABE_VV FROM KRMB ORDER BY "
                               "KRMB"));
        k.Open();
        // The bound 6 is the number of columns in the SELECT above, as 7 is for the subscribers
        // below; change each pair together.
        for (; !k.Eof(); k.Next())
            for (int c = 0; c < 6; ++c)
                sum += k.Fields(c).AsString().size();
        Query u(db,
                QStringLiteral("SELECT Rufnummer, KRMB, Port, Master, Name, WABE, Status FROM USER ORDER BY "
                               "Rufnummer"));
        u.Open();
        int rows = 0;
        for (; !u.Eof(); u.Next(), ++rows)
            for (int c = 0; c < 7; ++c)
                sum += u.Fields(c).AsString().size();
        // A short read would make the baseline too fast and the ratio wrongly high, so the exact
        // count is required.
        if (rows != kSubscribers) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ScanBoardsAndSubscribers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    // Both variants are held against the same scan, each with its own limit of 5, and either one
    // exceeding it makes the program fail.
    reporter.Check(
        "whole-node number check, virtual numbering, 10,000 subscribers, against one loop over them",
        "BM_WholeNodeCheckVirtual", "BM_ScanBoardsAndSubscribers", 5.0);
    reporter.Check("whole-node number check, 10,000 subscribers, against one loop over them",
                   "BM_WholeNodeCheckPlain", "BM_ScanBoardsAndSubscribers", 5.0);
    return reporter.failed ? 1 : 0;
}
