// Scanning a node's subscriber table is the store's hot path (generation, overviews, checks): 10,000 USER
// rows read through the record set and through a plain SQLite loop over the same table, in the same run. The
// record set must stay within twice the plain loop; the run prints the ratio and fails above it.
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/SqlConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace cordavo;

namespace {

constexpr int kRows = 10000;

struct Fixture {
    QTemporaryDir dir;
    FolderDatabase db;
    Fixture() {
        const QString schemaDir =
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data/schema"));
        const Schema schema = Schema::LoadFolder(schemaDir);
        db.Open(dir.filePath(QStringLiteral("User1.DB")), FolderDatabase::Mode::Create);
        db.CreateTable(schema.Find(QStringLiteral("USER"))->def);
        Transaction tx(db);
        for (int i = 0; i < kRows; ++i) {
            db.Exec(QStringLiteral(
                        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, COS1, COS2, WABE, "
                        "PT_CAP, IPUI_N, Status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {QString::number(10000 + i), i % 100, 88 + i % 64, 1,
                     QStringLiteral("Teilnehmer %1").arg(i), 12345678 + i, 5, 6, QStringLiteral("3"),
                     QStringLiteral("999"), QStringLiteral("1000000000000"), 1});
        }
        tx.Commit();
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

} // namespace

static void BM_RecordSetScan(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        qint64 sum = 0;
        RecordSet rs(f.db, QStringLiteral("USER"));
        rs.Open();
        while (!rs.Eof()) {
            sum += rs.FieldByName("Rufnummer").AsString().size();
            sum += rs.FieldByName("KRMB").AsInteger() + rs.FieldByName("Port").AsInteger();
            sum += rs.FieldByName("Name").AsString().size();
            sum += rs.FieldByName("Status").AsInteger();
            rs.Next();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordSetScan)->Unit(benchmark::kMillisecond);

static void BM_PlainSqliteScan(benchmark::State& state) {
    Fixture& f = Data();
    sqlite3* db = f.db.Connection()->Db();
    for (auto _ : state) {
        qint64 sum = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM USER ORDER BY Rufnummer", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                     sqlite3_column_bytes(st, 0))
                       .size();
            sum += sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                     sqlite3_column_bytes(st, 4))
                       .size();
            sum += sqlite3_column_int64(st, 43);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainSqliteScan)->Unit(benchmark::kMillisecond);

namespace {
// Keeps the time per iteration of each benchmark for the comparison at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto rs = reporter.perIteration.find("BM_RecordSetScan");
    const auto plain = reporter.perIteration.find("BM_PlainSqliteScan");
    if (rs == reporter.perIteration.end() || plain == reporter.perIteration.end()) return 0;
    const double ratio = rs->second / plain->second;
    std::printf("record set %.2f ms, plain SQLite loop %.2f ms per %d rows: ratio %.2f (limit 2.00) %s\n",
                rs->second, plain->second, kRows, ratio, ratio <= 2.0 ? "ok" : "ABOVE LIMIT");
    return ratio <= 2.0 ? 0 : 1;
}
