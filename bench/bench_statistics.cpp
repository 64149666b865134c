// The statistics export of every board of a 500-board node with 24 base stations each (read, shown board by
// board, written whole) beside a plain SQLite read of the same counters and a plain write of them as text, in
// the same run, timed in turn. Limit: 3x.
#include "BenchRatio.h"
#include "core/views/BoardStatistics.h"
#include "core/views/ListFile.h"
#include "platform/store/FolderDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace cordavo;
using namespace cordavo::bench;

namespace {

// Builds one node database in a temporary folder, then runs two ways of turning its board and port
// counters into a text file and compares their times. MakeNode fills the KRMB and STAT tables
// once, before any timed work, and both sides read that same folder. The product side loads the
// node with one call and formats it board by board; the plain side goes straight to the SQLite
// file behind it. Both write to the same output path, and the result of the comparison becomes the
// exit code.
constexpr int kBoards = 500;
constexpr int kPorts = 24;
constexpr int kPairs = 7;

// The empty database has to be copied before it is opened here. One transaction then holds all 500
// KRMB and 12,000 STAT rows.
void MakeNode(const QString& folder) {
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), folder);
    FolderDatabase db(folder);
    db.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = 7"));
    Transaction tx(db);
    QStringList names{
        "KRMB",          "LTG",        "LTU",        "SLOT",       "PREFIX",          "SPREFIX",
        "KRMB_Stat1",    "KRMB_Stat2", "KRMB_Stat3", "KRMB_Stat4", "RESET_STATISTIK", "Request_Statistik",
        "RESET_CHO_STAT"};
    // Appends ID1, IBS1, ID2, IBS2 and so on, giving 13 + 48 = 61 columns; the insert gets one
    // placeholder for each.
    for (int n = 1; n <= kPorts; ++n)
        names << QString("ID%1").arg(n) << QString("IBS%1").arg(n);
    const QString insert =
        QString("INSERT INTO KRMB (%1) VALUES (%2)")
            .arg(names.join(','), QStringList(QList<QString>(names.size(), "?")).join(','));
    for (int b = 1; b <= kBoards; ++b) {
        // Values are bound by position, so their order must follow names. Board 250 gets LTG 3,
        // LTU 50, SLOT 0, PREFIX "350" and SPREFIX "850".
        QVariantList v{b,
                       1 + b / 100,
                       b % 100,
                       b % 50,
                       QString::number(100 + b),
                       QString::number(600 + b),
                       b,
                       b + 1,
                       b + 2,
                       b + 3,
                       "12010800",
                       "12190730",
                       "12150900"};
        // Pairs go in the same ID, IBS order as the column names: ID1 is 1 and IBS1 "10", up to
        // IBS24 with "33".
        for (int n = 0; n < kPorts; ++n)
            v << 1 << QString::number(n + 10);
        db.Exec(insert, v);
        // STAT ports count from 0, while the ID columns count from 1. Port 3 gets 3 to 11 in
        // FP_Stat1 to FP_Stat9 and a frame total of 800003.
        for (int p = 0; p < kPorts; ++p)
            db.Exec(
                "INSERT INTO STAT (BRQ_NR, PORT, FP_Stat1, FP_Stat2, FP_Stat3, FP_Stat4, FP_Stat5, FP_Stat6, "
                "FP_Stat7, FP_Stat8, FP_Stat9, RESET_STATISTIK, Total_Frame_Cnt, Total_Crc_Err_Cnt, PWM, "
                "LLU_STATE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {b, p, p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7, p + 8, "12010800", 800000 + p, p,
                 5, 1});
    }
    tx.Commit();
}

// What the window exports, board by board.
QStringList ExportAll(const QString& folder) {
    const StatisticsNode node = ReadStatisticsNode(folder);
    // Headings and widths depend on the node's qmxText and not on a board, so one computation
    // serves all sheets.
    const QStringList headers = StatGridHeaders(16, node.qmxText, "Startzeitpunkt");
    const QList<int> widths = StatGridWidths(16, node.qmxText);
    QStringList lines;
    for (const StatBoardRow& b : node.boards) {
        const BoardStatisticsView v = ShowBoardStatistics(node, b.krmb, 16);
        StatisticsSheet s;
        s.board = b.krmb;
        s.position = b.Position();
        s.captions = {"A:", "B:", "C:", "D:", "E:", "F:", "G:"};
        // Seven values in the order of the seven captions: the four counters, then the three reset
        // and request texts.
        s.values = {v.counters[0], v.counters[1], v.counters[2], v.counters[3],
                    v.reset,       v.request,     v.choReset};
        s.grid << headers << v.rows;
        s.widths = widths;
        lines << BoardStatisticsExportLines(s, 0);
    }
    return lines;
}

// The same counters read as plainly as SQLite allows and written as text.
QByteArray PlainReadAsText(const QString& folder) {
    QByteArray out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QString(folder + "/tables.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    for (const char* sql : {"SELECT * FROM KRMB ORDER BY KRMB", "SELECT * FROM STAT ORDER BY BRQ_NR, PORT"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            // SQLite converts numbers to text here; a NULL has no bytes and becomes an empty
            // field, so the columns keep their places.
            for (int c = 0; c < n; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
            out += row.join(';').toLatin1() + "\r\n";
        }
        // Each statement must be finalized before the close below, since sqlite3_close refuses a
        // connection that still has open statements.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath("User1.DB"), out = dir.filePath("out.txt");
    MakeNode(folder);
    const bool ok = CheckInTurn(
        "statistics, export of 500 boards with 24 base stations each, against a plain SQLite read and write",
        TimeInTurn(
            [&](std::string& error) {
                return Seconds([&] {
                    const QStringList lines = ExportAll(folder);
                    // Each board yields 31 lines, its 24 ports and 7 more, so a full export has
                    // 15,500.
                    if (lines.size() != kBoards * (kPorts + 7)) error = "lines missing";
                    if (!WriteListFile(out, lines)) error = "not written";
                });
            },
            [&](std::string& error) {
                return Seconds([&] {
                    // The file object lives inside the timed lambda, so flushing and closing it
                    // count towards the plain side's time.
                    QFile f(out);
                    const QByteArray bytes = PlainReadAsText(folder);
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                        error = "not written";
                });
            },
            kPairs),
        3.0);
    return ok ? 0 : 1;
}
