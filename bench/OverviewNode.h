/*
 * One list of 34 column names ties the two halves together: the OverviewNode constructor inserts
 * through it, with Status added, and PlainRead selects through it, so both agree on names and
 * order. A node is filled and committed by the time its constructor returns; its folder then goes
 * to PlainRead, which opens a read-only connection of its own. The node must outlive its readers,
 * because QTemporaryDir deletes the files with it.
 */
#pragma once
// A node of the shipped empty tables with n subscribers whose fields are all filled, for the overview
// benchmarks; and the least a reader of the overview's fields does: the same SELECT through the SQLite C API,
// every field as text.
#include "core/views/SubscriberOverview.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/SqlConnection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

namespace cordavo::bench {

// The order matters: the OverviewNode constructor binds 35 values by position, these 34 and then
// Status. A column added, dropped or moved here needs the placeholders and values there changed
// too, while PlainRead takes its width from the statement.
inline const char* OverviewFields() {
    return "Rufnummer, PP_LOC, KRMB, Port, Master, Name, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, "
           "PP_AC_UAK_SELECT, "
           "PP_AuthorityClass, Handset, User_MDC_Config, BRQ_CAP, COS1, COS2, LCOSS1, LCOSS2, LCOSD1, "
           "LCOSD2, "
           "SECR_PHONE, RNGI, RNGZ1, RNGZ2, WABE, VBZ, DEREGFLAG, REGCNT, PT_CAP, Eco_PPSC, Enhanced_PPSC, "
           "PP_DEV_NAME, IPUI_N, Dummy";
}

struct OverviewNode {
    // Declared before folder, whose path is made from it: members are initialised in the order of
    // their declaration.
    QTemporaryDir dir;
    QString folder;
    explicit OverviewNode(int rows) : folder(dir.filePath(QStringLiteral("User1.DB"))) {
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), folder);
        FolderDatabase db(folder);
        db.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = 7, PIN_LAE = 4"));
        Transaction tx(db);
        // Row 130, for example, gets Rufnummer 100130, KRMB 30 and Port 88 + 130 % 64 = 90. A pair
        // of KRMB and Port comes back after 1600 rows, the least common multiple of 100 and 64.
        for (int i = 0; i < rows; ++i)
            db.Exec(QStringLiteral(
                        "INSERT INTO USER (%1, Status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                        "?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(QLatin1String(OverviewFields())),
                    {QString::number(100000 + i),
                     QString::number(i % 100),
                     i % 100,
                     88 + i % 64,
                     i % 2,
                     QStringLiteral("Teilnehmer %1").arg(i),
                     1234567 + i,
                     QString::number(981234 + i),
                     QStringLiteral("7315"),
                     i % 2,
                     1,
                     i % 3,
                     i % 4,
                     QStringLiteral("00016"),
                     5,
                     6,
                     7,
                     8,
                     9,
                     10,
                     i % 2,
                     QStringLiteral("0"),
                     0,
                     QStringLiteral("3"),
                     QStringLiteral("3"),
                     QStringLiteral("4"),
                     i % 2,
                     i % 50,
                     QStringLiteral("3"),
                     i % 6,
                     i % 2,
                     QStringLiteral("Handset %1").arg(i),
                     QStringLiteral("1000000000000"),
                     0,
                     1});
        tx.Commit();
    }
};

// The rows and fields of the overview's first list, read as plainly as SQLite allows.
inline std::vector<QStringList> PlainRead(const QString& folder) {
    std::vector<QStringList> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QString(folder + "/tables.sqlite").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* st = nullptr;
    // A NULL Status needs its own test, since NULL < 16384 is not true in SQL; rowid settles the
    // order of equal numbers.
    const QByteArray sql = QStringLiteral("SELECT %1 FROM USER WHERE (Status IS NULL OR Status < 16384) AND "
                                          "Rufnummer > '0' ORDER BY Rufnummer, rowid")
                               .arg(QLatin1String(OverviewFields()))
                               .toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        row.reserve(n);
        // A NULL field comes as a null pointer with length 0 and becomes a null QString, so the
        // later columns keep their places.
        for (int c = 0; c < n; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                     sqlite3_column_bytes(st, c));
        rows.push_back(std::move(row));
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

} // namespace cordavo::bench
