#pragma once
// What the upload benchmarks share: the large node as the simulated PBX holds it, and the plain loop that
// writes its boards, subscribers and base stations from the answers' records with prepared statements in
// one transaction (the floor the program's read-back is measured against).
#include "simulator/PbxSimulator.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace cordavo::bench {

// Two base stations and a hunting link per board, perBoard named subscribers with PINs on each, and the
// registration subscriber 7000.
inline void SeedLargeNode(test::PbxSimulator& sim, int boards, int perBoard) {
    test::SimNode n;
    n.registrationNumber = QStringLiteral("7000");
    for (int b = 1; b <= boards; ++b) {
        test::SimBoard board = test::MakeSimBoard(1 + b / 16, 1 + b % 16, 4, b, QString::number(100 + b));
        board.nodeId = 1;
        n.boards << board;
        n.baseStations << test::SimBaseStation{b, 0, QStringLiteral("Halle %1").arg(b)}
                       << test::SimBaseStation{b, 1, QString()};
        n.extensionLinks << test::SimExtensionLink{b, 24, QString::number(100 + b) + "24"};
    }
    sim.SetNode(n);
    for (int b = 1; b <= boards; ++b)
        for (int i = 0; i < perBoard; ++i) {
            const QString number = QString::number(100000 + b * 1000 + i);
            sim.AddSubscriber({{"RUFNU", number},
                               {"LTU", QString::number(1 + b / 16)},
                               {"EBT", QString::number(1 + b % 16)},
                               {"PORT", QString::number(88 + i)},
                               {"NAME", QStringLiteral("Teilnehmer %1").arg(number)},
                               {"PIN", QString::number(1000 + i)}});
        }
}

// The records of a read-back the plain loop takes, each line with its marker: boards ("*CI"), ports
// ("*LI"), names ("*FD") and PINs ("*PE").
struct PlainRecords {
    QStringList boards, ports, names, pins;
};

// Splits the records at their commas and inserts the boards, the subscribers (ports 88 and up, with name and
// PIN) and the base stations (ports below 24) into the node's database file in one transaction; false when
// it did not commit.
inline bool InsertPlainRows(const QString& databaseFile, const PlainRecords& records) {
    sqlite3* db = nullptr;
    sqlite3_open(databaseFile.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *board = nullptr, *user = nullptr, *bs = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (?, ?, ?, ?)", -1, &board,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO USER (Rufnummer, KRMB, Port, Name, Pexon_PIN) VALUES (?, ?, ?, ?, ?)",
                       -1, &user, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO BS (KRMB, Port, Rufnummer) VALUES (?, ?, ?)", -1, &bs, nullptr);
    QHash<QString, QString> names, pins;
    for (const QString& line : records.names) {
        const QStringList p = line.mid(3).split(u',');
        names.insert(p.value(0), p.value(1));
    }
    for (const QString& line : records.pins) {
        const QStringList p = line.mid(3).split(u',');
        pins.insert(p.value(0), p.value(2));
    }
    QHash<QString, int> boards;
    for (const QString& line : records.boards) {
        const QStringList p = line.mid(3).split(u',');
        if (!line.startsWith(QLatin1String("*CI")) || p.size() < 6) continue;
        boards.insert(p[0] + ',' + p[1] + ',' + p[2], p[5].toInt());
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_int(board, i + 1, p[i == 0 ? 5 : i - 1].toInt());
        sqlite3_step(board);
        sqlite3_reset(board);
    }
    for (const QString& line : records.ports) {
        const QStringList p = line.mid(3).split(u',');
        if (!line.startsWith(QLatin1String("*LI")) || p.size() < 5) continue;
        const int krmb = boards.value(p[1] + ',' + p[2] + ',' + p[3]);
        const int port = p[4].toInt();
        const QByteArray number = p[0].toUtf8();
        sqlite3_stmt* st = port < 24 ? bs : port >= 88 ? user : nullptr;
        if (!st) continue;
        if (port < 24) {
            sqlite3_bind_int(st, 1, krmb);
            sqlite3_bind_int(st, 2, port);
            sqlite3_bind_text(st, 3, number.constData(), -1, SQLITE_TRANSIENT);
        } else {
            const QByteArray name = names.value(p[0]).toUtf8(), pin = pins.value(p[0]).toUtf8();
            sqlite3_bind_text(st, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, krmb);
            sqlite3_bind_int(st, 3, port);
            sqlite3_bind_text(st, 4, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, pin.constData(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    for (sqlite3_stmt* st : {board, user, bs})
        sqlite3_finalize(st);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace cordavo::bench
