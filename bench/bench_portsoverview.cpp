// The base-station overview of a 500-board node (24 ports each, every port with its STAT and BS row) beside
// the plain work on the same rows in the same run, timed in turn: every board's rows read and the list file
// written against a plain SQLite read of the same fields and a write of the same text. Limit: 3x.
#include "BenchRatio.h"
#include "core/views/BaseStationOverview.h"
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

// kBoards sets the size of the node and is also the number of views the overview must return.
// kPairs is handed to TimeInTurn with the two timed functions.
constexpr int kBoards = 500;
constexpr int kPairs = 7;

// Fills a copy of the empty database with 500 boards and, for each of their 24 ports, one STAT and
// one BS row, 12,000 of each.
void MakeNode(const QString& folder) {
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), folder);
    FolderDatabase db(folder);
    db.Exec("UPDATE GLOBAL SET QMX_VERS = 7");
    Transaction tx(db);
    // Both %1 in the pattern are replaced by the same n, giving ", ID1, IBS1, ID2, IBS2" and so on
    // up to 24.
    QString ids;
    for (int n = 1; n <= 24; ++n)
        ids += QString(", ID%1, IBS%1").arg(n);
    for (int b = 1; b <= kBoards; ++b) {
        // The values must follow the order of the column list: five board fields, then a pair per
        // port. Board 500 gets LTU 500 / 30 + 1 = 17 and SLOT 500 % 30 = 20, so no two boards
        // share a place.
        QVariantList values{b, 1, b / 30 + 1, b % 30, 4};
        for (int n = 1; n <= 24; ++n)
            values << 1 << QString::number(n - 1);
        // The placeholders are counted from the values: 5 + 24 x 2 = 53, one written out and 52
        // repeated.
        db.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE" + ids + ") VALUES (?" +
                    QString(", ?").repeated(values.size() - 1) + ")",
                values);
        // Ports count from 0 here while the ID columns count from 1, so port p belongs to ID(p +
        // 1), whose IBS value is p. Odd ports are "EIN", even ones "AUS".
        for (int p = 0; p < 24; ++p) {
            db.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status, FP_HW_Vers, FP_SW_Vers, FP_FW_Vers) VALUES "
                    "(?, ?, ?, '0102', 'SW-04.11.0001', 'FW-0815')",
                    {b, p, p % 2 ? "EIN" : "AUS"});
            db.Exec("INSERT INTO BS (KRMB, Port, PNAME) VALUES (?, ?, ?)",
                    {b, p, QString("Gebäude %1 Raum %2").arg(b).arg(p)});
        }
    }
    tx.Commit();
}

// The same fields, read as plainly as SQLite allows.
QList<QStringList> PlainRead(const QString& folder) {
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QString(folder + "/tables.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    for (const char* sql : {"SELECT * FROM KRMB ORDER BY KRMB",
                            "SELECT BRQ_NR, PORT, Status, FP_HW_Vers, FP_SW_Vers, FP_FW_Vers FROM STAT",
                            "SELECT KRMB, Port, PNAME FROM BS"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // Taken from the statement, because SELECT * returns as many columns as the table happens
        // to have.
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            row.reserve(n);
            // A NULL field comes back as a null pointer with length 0, which becomes an empty
            // string, so every row keeps its full number of fields.
            for (int c = 0; c < n; ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
            rows << row;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.filePath("User1.DB");
    // The node is built before TimeInTurn runs, so its cost is in neither time.
    MakeNode(folder);
    const QString out = dir.filePath("out.txt");
    const bool ok = CheckInTurn(
        "base-station overview, every board and the list file of 500 boards, against a plain read and write",
        TimeInTurn(
            [&](std::string& error) {
                return Seconds([&] {
                    // Reading the views and writing the list are timed together. A wrong board
                    // count or a failed write sets error, as a time for incomplete work would be
                    // meaningless.
                    const QList<PortBoardView> views = ReadAllPortBoardViews(folder, true);
                    if (views.size() != kBoards) error = "boards missing";
                    if (!WriteListFile(out, PortsListLines(views, false))) error = "list file not written";
                });
            },
            [&](std::string& error) {
                return Seconds([&] {
                    QString text;
                    for (const QStringList& r : PlainRead(folder))
                        text += r.join(u';') + QStringLiteral("\r\n");
                    // Both sides write to the same path, each replacing the other's file. The file
                    // closes inside the timed function, so flushing it counts as well.
                    QFile f(out);
                    const QByteArray bytes = text.toLatin1();
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                        error = "not written";
                });
            },
            kPairs),
        3.0);
    return ok ? 0 : 1;
}
