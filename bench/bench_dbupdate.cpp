// Converting a node of an older structure is what every opening after an update waits for: a version-55 node
// of 10,000 subscribers and 100 boards converted in place (staged copy, added fields, data steps, checks,
// swap) beside a plain SQLite copy of the same tables and rows into a new file, in the same run, in turn, on
// one processor. The conversion must stay within twice the plain copy; the run prints the ratio and fails
// above it.
#include "BenchRatio.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbUpdate.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/OlderStructure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace cordavo;

namespace {

constexpr int kSubscribers = 10000;
constexpr int kBoards = 100;
constexpr double kLimit = 2.0;
constexpr int kPairs = 15;

struct Fixture {
    QTemporaryDir dir;
    QString original; // the version-55 node, copied for every run
    Fixture() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        Program().WorkDirCache = dir.filePath(QStringLiteral("work"));
        Program().WorkDir = WithTrailingSlash(Program().WorkDirCache);
        QDir().mkpath(Program().WorkDir + QStringLiteral("Data"));
        const QString schemaDir = QStringLiteral(CORDAVO_SCHEMA_DIR);
        original = dir.filePath(QStringLiteral("User55.DB"));
        test::BuildOlderFolder(test::SourceSchema(schemaDir),
                               {QStringLiteral("node"), QStringLiteral("network")}, test::NodeStructure(55),
                               original);
        FolderDatabase db(original);
        Transaction tx(db);
        db.Exec(QStringLiteral("UPDATE GLOBAL SET NODE_NR = 3, QMX_VERS = 7"));
        for (int b = 1; b <= kBoards; ++b)
            db.Exec(QStringLiteral("INSERT INTO KRMB (KRMB, Comm_Anz, PREFIX, SD1) VALUES (?, 216, '7', 1)"),
                    {b});
        for (int i = 0; i < kSubscribers; ++i)
            db.Exec(QStringLiteral(
                        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, QMX_PIN, COS1, COS2, WABE, "
                        "PT_CAP, IPUI_N, Status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {QString::number(i % 50 == 0 ? -(10000 + i) : 10000 + i), 1 + i % kBoards, 88 + i % 64, 1,
                     QStringLiteral("Teilnehmer %1").arg(i), 12345678 + i, 5, 6, QStringLiteral("3"),
                     QStringLiteral("999"), QStringLiteral("1000000000000"), 1});
        tx.Commit();
    }
    QString Fresh(const QString& name) {
        const QString folder = Program().WorkDir + QStringLiteral("Data/") + name;
        QDir(folder).removeRecursively();
        CopyFolderDatabase(original, folder);
        return folder;
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// One conversion of a fresh copy of the older node; its seconds, or negative with error set.
double ConvertOnce(std::string& error) {
    Fixture& f = Data();
    const QString folder = f.Fresh(QStringLiteral("User1.DB"));
    QElapsedTimer clock;
    clock.start();
    Feedback fb;
    RunWatch watch(fb);
    const DbUpdateResult result =
        UpdateNodeDatabase(Program().Profile(), folder, 1, QStringLiteral("Bench"), watch);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!result.ok) {
        error = "conversion failed: " + result.message.toStdString();
        return -1.0;
    }
    return seconds;
}

// One plain SQLite copy of the same tables, rows and indexes into a new file; its seconds.
double PlainCopyOnce(std::string& error) {
    Fixture& f = Data();
    const QString source = FolderDatabase::FileIn(f.original);
    const QString target = f.dir.filePath(QStringLiteral("plain.sqlite"));
    QFile::remove(target);
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    sqlite3_open(target.toUtf8().constData(), &db);
    sqlite3_exec(db, QStringLiteral("ATTACH '%1' AS old").arg(source).toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT type, name, sql FROM old.sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC", -1, &st,
        nullptr);
    std::vector<std::pair<std::string, std::string>> items;
    while (sqlite3_step(st) == SQLITE_ROW)
        items.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    for (const auto& [name, sql] : items) {
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (sql.rfind("CREATE TABLE", 0) == 0)
            sqlite3_exec(db, ("INSERT INTO main.\"" + name + "\" SELECT * FROM old.\"" + name + "\"").c_str(),
                         nullptr, nullptr, nullptr);
    }
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        error = "the plain copy failed";
        return -1.0;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The conversion runs on a worker while this thread waits; the plain copy on this thread.
    cordavo::bench::StayOnOneProcessor();
    const cordavo::bench::PairTimes times = cordavo::bench::TimeInTurn(ConvertOnce, PlainCopyOnce, kPairs);
    return cordavo::bench::CheckInTurn("conversion of a version-55 node against a plain SQLite copy", times,
                                       kLimit)
               ? 0
               : 1;
}
