// The board-wide checks that run on every OK of the board editor (positions, block lengths, the number plan
// and the hunting codes), loaded from a node of 150 boards and 10,000 subscribers, beside a single scan of
// the same rows and fields in the same run. Limit: within 5x the scan.
#include "BenchRatio.h"
#include "core/boards/BoardNumberChecks.h"
#include "core/boards/BoardServiceChecks.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QTemporaryDir>

using namespace cordavo;

namespace {

constexpr int kBoards = 150;
constexpr int kSubscribers = 10000;

// Board 99 sits at LTU 1, SLOT 100 and board 100 at LTU 2, SLOT 1, so no two boards share a
// position. The number columns keep to separate ranges: PREFIX 101 to 250, SPREFIX 601 to 750,
// SAKENNZ 8002 to 8300, DEREG_NR 9001 to 9150, BS_DATA_RUFNR 70001 to 70150, with the subscribers
// at 50000 to 59999.
struct Fixture {
    QTemporaryDir dir;
    QString node;
    Fixture() {
        node = dir.filePath(QStringLiteral("User1.DB"));
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
        FolderDatabase db(node);
        Transaction tx(db);
        // The UPDATE below changes nothing in an empty table, so a row has to exist first.
        if (db.RowCount(QStringLiteral("GLOBAL")) == 0)
            db.Exec(QStringLiteral("INSERT INTO GLOBAL (dbVers) VALUES (56)"));
        db.Exec(
            QStringLiteral("UPDATE GLOBAL SET BRQ_REGNR = '99', WABE = '0', QMX_VERS = 5, PEXON_VERS = 9, "
                           "BRQ_CONFIG = 1"));
        // Blocks, deregistration numbers and hunting codes that clash nowhere, so every walk runs to its end.
        for (int b = 1; b <= kBoards; ++b)
            db.Exec(QStringLiteral(
                        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, "
                        "SAKENNZ, DEREG_NR, BS_DATA_RUFNR, Status) VALUES (?,1,?,?,4,216,?,?,?,?,?,1)"),
                    {b, 1 + b / 100, b % 100 + 1, 100 + b, 600 + b, 8000 + 2 * b, 9000 + b, 70000 + b});
        // Subscribers are dealt out to the boards in turn, and the port moves up after each round
        // of 150: number 50151 (i = 151) lands on board 2, port 89. The rounds reach 66, so the
        // port wraps to 88 at i = 9600.
        for (int i = 0; i < kSubscribers; ++i)
            db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Master, WABE, Status) "
                                   "VALUES (?,?,?,1,'0',1)"),
                    {QString::number(50000 + i), 1 + i % kBoards, 88 + (i / kBoards) % 64});
        tx.Commit();
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so filling the
// node is not measured and both read the same rows.
Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_BoardTableChecks(benchmark::State& state) {
    Fixture& f = Data();
    BoardCheckFlags flags;
    for (auto _ : state) {
        const BoardCheckSnapshot s = LoadBoardCheckSnapshot(f.node, flags);
        BlockRegister reg;
        reg.Fill(s.boards);
        BoardCheckEdits e;
        // The edits repeat the first board's own values, like an OK with nothing changed, so the
        // checks are expected to pass.
        const CheckedBoard& shown = s.boards.first();
        e.boardKey = shown.Key();
        e.ltu = shown.ltu;
        e.slot = shown.slot;
        e.phone1 = shown.prefix;
        e.phone2 = shown.sprefix;
        e.dereg = shown.deregNr;
        const CheckReport r = CheckBoardTable(s, e, reg);
        // A failed check or a short load would make the time meaningless; the error reaches the
        // reporter, which then fails the program.
        if (!r.ok || s.subscribers.size() != kSubscribers) state.SkipWithError("the node does not pass");
        benchmark::DoNotOptimize(r);
    }
}
// Both benchmarks need the same unit: the reporter keeps times in each benchmark's own unit, and
// the ratio divides them as they are.
BENCHMARK(BM_BoardTableChecks)->Unit(benchmark::kMillisecond);

void BM_ScanBoardsAndSubscribers(benchmark::State& state) {
    Fixture& f = Data();
    // Opening the database is part of the timed work, as the other side also starts from the
    // node's path.
    for (auto _ : state) {
        FolderDatabase db(f.node, FolderDatabase::Mode::ReadOnly);
        qint64 sum = 0;
        Query k(db,
                QStringLiteral("SELECT KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, SAKENNZ, "
                               "DEREG_NR, WABE_VV, BS_DATA_RUFNR, BRQ_OWN_NODE_ID, Status FROM KRMB "
                               "ORDER BY KRMB"));
        k.Open();
        // The 14 here and the 6 below must match the column counts of their SELECTs.
        for (; !k.Eof(); k.Next())
            for (int c = 0; c < 14; ++c)
                sum += k.Fields(c).AsString().size();
        Query u(db, QStringLiteral("SELECT Rufnummer, KRMB, Port, Master, WABE, Status FROM USER "
                                   "ORDER BY Rufnummer"));
        u.Open();
        int rows = 0;
        for (; !u.Eof(); u.Next(), ++rows)
            for (int c = 0; c < 6; ++c)
                sum += u.Fields(c).AsString().size();
        if (rows != kSubscribers) state.SkipWithError("rows missing");
        // Nothing else uses the sum, so without this the compiler could drop work done only for
        // it.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ScanBoardsAndSubscribers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    // The names must equal the benchmark functions' names, and the times exist only after RunAll.
    // With 20 ms against 5 ms the ratio is 4 and passes; 26 ms against 5 ms gives 5.2 and fails.
    reporter.Check("board editor OK checks, 150 boards and 10,000 subscribers, against one scan of them",
                   "BM_BoardTableChecks", "BM_ScanBoardsAndSubscribers", 5.0);
    return reporter.failed ? 1 : 0;
}
