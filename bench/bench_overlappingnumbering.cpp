// The conversion of a node of 50,000 subscribers on 100 boards to the overlapping numbering plan (every
// number behind its board's VNAC, the number blocks and the registration number too), beside a plain loop in
// the same run on the SQLite C API that makes the same updates in one transaction. Before each run the node
// is put back as it was (not timed). Limit: within 3x.
#include "BenchRatio.h"
#include "core/base/ProgramContext.h"
#include "core/environment/VersionUpgrade.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace cordavo;

namespace {

constexpr int kSubscribers = 50000;
constexpr int kBoards = 100;
constexpr double kLimit = 3.0;

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::abort();
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString node, pristine;
    Fixture() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        const QString empty = QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty");
        pristine = WithTrailingSlash(dir.filePath(QStringLiteral("pristine")));
        node = WithTrailingSlash(dir.filePath(QStringLiteral("node")));
        CopyFolderDatabase(empty, pristine);
        {
            FolderDatabase db(pristine);
            Transaction tx(db);
            db.Exec(QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = 12, QMX_VERS = 7, BRQ_REGNR = '3098', "
                                   "NUNP_ACTIVE = 0"));
            db.Exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, "
                               "WABE TEXT, \"DEFAULT\" INTEGER)"));
            db.Exec(QStringLiteral("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") "
                                   "VALUES ('1', '9', '1', 1)"));
            for (int b = 1; b <= kBoards; ++b)
                db.Exec(
                    QStringLiteral("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, PREFIX, SPREFIX, DEREG_NR, VNAC, "
                                   "Status) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1)"),
                    {b, 1 + b / 10, 1 + b % 10, QString::number(b), QString::number(b) + "9",
                     QString::number(b) + "99", QString::number(10 + b % 80)});
            // Every 50th subscriber's board is missing: it gets the default VNAC.
            for (int i = 0; i < kSubscribers; ++i)
                db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) "
                                       "VALUES (?, ?, ?, 1, 1)"),
                        {QString::number(100000 + i), i % 50 == 0 ? kBoards + 1 : 1 + i % kBoards,
                         1 + i / kBoards});
            tx.Commit();
        }
        CopyFolderDatabase(pristine, node);
    }

    // The node as it was before a conversion, by a connection of its own.
    void Restore() const {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(FolderDatabase::FileIn(node)).constData(), &db);
        const std::string attach =
            "ATTACH '" + std::string(QFile::encodeName(FolderDatabase::FileIn(pristine)).constData()) +
            "' AS p";
        exec(db, attach.c_str());
        exec(db, "BEGIN");
        for (const char* table : {"GLOBAL", "KRMB", "USER"}) {
            exec(db, (std::string("DELETE FROM main.") + table).c_str());
            exec(db, (std::string("INSERT INTO main.") + table + " SELECT * FROM p." + table).c_str());
        }
        exec(db, "COMMIT");
        exec(db, "DETACH p");
        sqlite3_close(db);
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_ActivateOverlappingNumbering(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        const UpgradeOutcome outcome = ActivateOverlappingNumbering(f.node, 12, 7);
        if (!outcome.done) state.SkipWithError(qPrintable(outcome.error));
    }
}
BENCHMARK(BM_ActivateOverlappingNumbering)->Unit(benchmark::kMillisecond);

// The same updates: the registration number and the number blocks, then every number read with its board's
// VNAC and written back behind it, one prepared statement, in one transaction.
void BM_PlainUpdates(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(FolderDatabase::FileIn(f.node)).constData(), &db);
        exec(db, "PRAGMA cache_size=-32768"); // the store's cache
        exec(db, "BEGIN");
        exec(
            db,
            "UPDATE GLOBAL SET PEXON_VERS = 12, QMX_VERS = 7, BRQ_REGNR = '9' || BRQ_REGNR, NUNP_ACTIVE = 1");
        exec(db, "UPDATE KRMB SET DEREG_NR = VNAC || DEREG_NR, PREFIX = VNAC || PREFIX, SPREFIX = VNAC || "
                 "SPREFIX");
        std::vector<std::pair<std::string, std::string>> numbers;
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT u.Rufnummer, COALESCE(k.VNAC, '9') FROM USER u LEFT JOIN KRMB k ON k.KRMB = "
            "u.KRMB",
            -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            const std::string old = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
            numbers.emplace_back(old, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)) + old);
        }
        sqlite3_finalize(read);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE USER SET Rufnummer = ? WHERE Rufnummer = ?", -1, &update, nullptr);
        for (const auto& [old, fresh] : numbers) {
            sqlite3_bind_text(update, 1, fresh.c_str(), int(fresh.size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 2, old.c_str(), int(old.size()), SQLITE_STATIC);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}
BENCHMARK(BM_PlainUpdates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("overlapping numbering of 50,000 subscribers, against plain updates in one transaction",
                   "BM_ActivateOverlappingNumbering", "BM_PlainUpdates", kLimit);
    return reporter.failed ? 1 : 0;
}
