#pragma once
// A node of the shipped empty tables with 511 boards, every field the board overview shows filled, and
// 10,000 subscribers spread over them, for the board overview's benchmarks; and the least a reader of the
// overview's rows does: the same board SELECT and one grouped count of their subscribers through the SQLite
// C API, every field as text.
#include "platform/store/FolderDatabase.h"
#include "platform/store/SqlConnection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace cordavo::bench {

struct BoardOverviewNode {
    QTemporaryDir dir;
    QString folder;
    BoardOverviewNode(int boards, int subscribers) : folder(dir.filePath(QStringLiteral("User1.DB"))) {
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), folder);
        FolderDatabase db(folder);
        db.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = 7, DECT_SYS = '305419896', AMO_LANG = 0"));
        Transaction tx(db);
        for (int i = 1; i <= boards; ++i)
            db.Exec(
                QStringLiteral("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, BRQ_OWN_NODE_ID, DEREG_NR, "
                               "PREFIX, SPREFIX, VV_Anz, SAKENNZ, Comm_Anz, Daten_VLV_Anz, LOADWARE_VERS) "
                               "VALUES (?, 1, ?, ?, 4, '1', ?, ?, ?, 10, ?, 216, 105, 'V7R3.12.004')"),
                {i, i / 20 + 1, i % 20 + 1, QString::number(39000 + i), QString::number(100 + i),
                 QString::number(500 + i), i % 3 ? QVariant() : QVariant(QString::number(700 + i))});
        for (int i = 0; i < subscribers; ++i)
            db.Exec(QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES (?, ?, ?, 1)"),
                    {QString::number(100000 + i), i % boards + 1, i / boards});
        tx.Commit();
    }
};

inline const char* BoardFields() {
    return "KRMB, LTG, LTU, SLOT, BRQ_TYPE, BRQ_OWN_NODE_ID, DEREG_NR, PREFIX, SPREFIX, VV_Anz, SAKENNZ, "
           "Comm_Anz, Daten_VLV_Anz, LOADWARE_VERS";
}

// The board rows as text, each with its subscriber count last.
inline std::vector<QStringList> PlainBoardRead(const QString& folder) {
    std::vector<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QString(folder + "/tables.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    const auto each = [db](const QByteArray& sql, const auto& visit) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            visit(st);
        sqlite3_finalize(st);
    };
    const auto text = [](sqlite3_stmt* st, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    };
    std::vector<int> counts(512);
    each("SELECT KRMB, COUNT(*) FROM USER WHERE Status < 16384 AND Rufnummer > '0' GROUP BY KRMB",
         [&](sqlite3_stmt* st) {
             const int board = sqlite3_column_int(st, 0);
             if (board >= 0 && board < 512) counts[size_t(board)] = sqlite3_column_int(st, 1);
         });
    each(QByteArray("SELECT ") + BoardFields() + " FROM KRMB ORDER BY KRMB", [&](sqlite3_stmt* st) {
        QStringList row;
        const int n = sqlite3_column_count(st);
        row.reserve(n + 1);
        for (int c = 0; c < n; ++c)
            row << text(st, c);
        row << QString::number(counts[size_t(std::clamp(sqlite3_column_int(st, 0), 0, 511))]);
        rows.push_back(std::move(row));
    });
    sqlite3_close(db);
    return rows;
}

} // namespace cordavo::bench
