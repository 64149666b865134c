// The store's hot paths beside plain SQLite on the same table in the same run: scanning a node's subscriber
// table (10,000 and 100,000 rows) through the record set, and keyed look-ups of single rows through the
// store's statements. Limits: both within 1.5x plain SQLite in processor time, the median of the ratios of
// runs taken in turn (the scan 1.29x to 1.38x in repeated runs on a quiet machine).
#include "BenchRatio.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/SqlConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace cordavo;

namespace {

constexpr int kLookups = 10000;

struct Fixture {
    QTemporaryDir dir;
    FolderDatabase db;
    int rows;
    explicit Fixture(int count) : rows(count) {
        const QString schemaDir = QStringLiteral(CORDAVO_SCHEMA_DIR);
        const Schema schema = Schema::LoadFolder(schemaDir);
        db.Open(dir.filePath(QStringLiteral("User1.DB")), FolderDatabase::Mode::Create);
        db.CreateTable(schema.Find(QStringLiteral("USER"))->def);
        Transaction tx(db);
        for (int i = 0; i < rows; ++i) {
            db.Exec(QStringLiteral(
                        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, COS1, COS2, WABE, "
                        "PT_CAP, IPUI_N, Status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {QString::number(100000 + i), i % 100, 88 + i % 64, 1,
                     QStringLiteral("Teilnehmer %1").arg(i), 12345678 + i, 5, 6, QStringLiteral("3"),
                     QStringLiteral("999"), QStringLiteral("1000000000000"), 1});
        }
        tx.Commit();
    }
};

Fixture& Data(int rows) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[rows];
    if (!f) f = std::make_unique<Fixture>(rows);
    return *f;
}

QString Text(sqlite3_stmt* st, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

// One scan of the subscriber table through the record set; false when rows are missing.
bool RecordSetScan(Fixture& f) {
    qint64 sum = 0;
    RecordSet rs(f.db, QStringLiteral("USER"));
    rs.Open();
    const Field number = rs.FieldByName("Rufnummer"), board = rs.FieldByName("KRMB"),
                port = rs.FieldByName("Port"), name = rs.FieldByName("Name"),
                status = rs.FieldByName("Status");
    for (; !rs.Eof(); rs.Next())
        sum += number.AsString().size() + board.AsInteger() + port.AsInteger() + name.AsString().size() +
               status.AsInteger();
    benchmark::DoNotOptimize(sum);
    return rs.RecordCount() == f.rows;
}

// The same scan in plain SQLite on the same connection.
bool PlainScan(Fixture& f) {
    sqlite3* db = f.db.Connection()->Db();
    qint64 sum = 0;
    int rows = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM USER ORDER BY Rufnummer", -1, &st, nullptr);
    for (; sqlite3_step(st) == SQLITE_ROW; ++rows)
        sum += Text(st, 0).size() + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2) +
               Text(st, 4).size() + sqlite3_column_int64(st, 43);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows == f.rows;
}

// The look-ups through the store's statements; false when a row is missing.
bool KeyedLookup(Fixture& f) {
    qint64 sum = 0;
    int found = 0;
    Transaction read(f.db); // the look-ups of one loop share one read transaction
    for (int i = 0; i < kLookups; ++i) {
        const QVariant name = f.db.QueryValue(QStringLiteral("SELECT Name FROM USER WHERE Rufnummer = ?"),
                                              {QString::number(100000 + (i * 7919) % f.rows)});
        found += name.isValid();
        sum += name.toString().size();
    }
    read.Commit();
    benchmark::DoNotOptimize(sum);
    return found == kLookups;
}

// The same look-ups in plain SQLite on the same connection.
bool PlainLookup(Fixture& f) {
    sqlite3* db = f.db.Connection()->Db();
    qint64 sum = 0;
    int found = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM USER WHERE Rufnummer = ?", -1, &st, nullptr);
    for (int i = 0; i < kLookups; ++i) {
        const QByteArray key = QByteArray::number(100000 + (i * 7919) % f.rows);
        sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            ++found;
            sum += Text(st, 0).size();
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
    return found == kLookups;
}

// The processor seconds of this thread: the scans wait for nothing, and a busy machine disturbs this less
// than the wall clock.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The store's side and the plain side in turn, pair by pair: the machine's speed drifts between and within
// runs of this program (both sides of the scan ran 1.6x slower in some runs, the look-ups' fastest runs gave
// 0.9x to 1.5x), which the fastest of repeated runs of each side did not even out and the ratio of a pair
// does.
bool InTurn(const char* what, int rows, int pairs, double limit, bool (*store)(Fixture&),
            bool (*plain)(Fixture&)) {
    Fixture& f = Data(rows);
    const auto timed = [&f](bool (*side)(Fixture&)) {
        return [&f, side](std::string& error) {
            const double start = ThreadSeconds();
            if (!side(f)) {
                error = "rows missing";
                return -1.0;
            }
            return ThreadSeconds() - start;
        };
    };
    return cordavo::bench::CheckInTurn(what, cordavo::bench::TimeInTurn(timed(store), timed(plain), pairs),
                                       limit);
}

} // namespace

int main() {
    bool ok = InTurn("keyed look-up, 10,000 rows found, against plain SQLite (processor time)", 100000, 15,
                     1.5, KeyedLookup, PlainLookup);
    ok = InTurn("record set scan, 10,000 rows, against plain SQLite (processor time)", 10000, 41, 1.5,
                RecordSetScan, PlainScan) &&
         ok;
    ok = InTurn("record set scan, 100,000 rows, against plain SQLite (processor time)", 100000, 15, 1.5,
                RecordSetScan, PlainScan) &&
         ok;
    return ok ? 0 : 1;
}
