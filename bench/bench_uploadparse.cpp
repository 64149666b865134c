// Reading a large node back: the split answers of 100 boards and 10,000 subscribers (as the PBX simulator
// answers the read-back batch) parsed into a staged copy of the node with every check and fix-up, beside a
// plain loop in the same run that splits the same lines and inserts the same boards, subscribers and base
// stations with prepared statements in one transaction. The parse must stay within three times the loop.
#include "BenchRatio.h"
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/WorkingDir.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadBatch.h"
#include "core/upload/UploadStaging.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>

using namespace cordavo;

namespace {

constexpr int kBoards = 100;
constexpr int kPerBoard = 100;
constexpr double kLimit = 3.0;
constexpr int kPairs = 7;
constexpr int kRecordKinds[] = {PrtQmxOut, PrtEmcOut, PrtPortOut, PrtNameOut, PrtPinOut};

struct Fixture {
    QTemporaryDir dir;
    QString node;
    QList<int> nodeLineCounts;
    Fixture() {
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
        Program().WorkDirCache = dir.filePath(QStringLiteral("work"));
        Program().WorkDir = WithTrailingSlash(Program().WorkDirCache);
        QDir().mkpath(Program().WorkDir + QStringLiteral("Data"));
        QDir().mkpath(GetProtocolDir());
        node = Program().WorkDir + QStringLiteral("Data/User1.DB");
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
        {
            FolderDatabase db(node);
            db.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 12, PIN_ART = 1"));
        }
        // The node as the PBX holds it: two base stations and a hunting link per board, a hundred named
        // subscribers with PINs.
        test::PbxSimulator sim;
        test::SimNode n;
        n.registrationNumber = QStringLiteral("7000");
        for (int b = 1; b <= kBoards; ++b) {
            test::SimBoard board = test::MakeSimBoard(1 + b / 16, 1 + b % 16, 4, b, QString::number(100 + b));
            board.nodeId = 1;
            n.boards << board;
            n.baseStations << test::SimBaseStation{b, 0, QStringLiteral("Halle %1").arg(b)}
                           << test::SimBaseStation{b, 1, QString()};
            n.extensionLinks << test::SimExtensionLink{b, 24, QString::number(100 + b) + "24"};
        }
        sim.SetNode(n);
        for (int b = 1; b <= kBoards; ++b)
            for (int i = 0; i < kPerBoard; ++i) {
                const QString number = QString::number(100000 + b * 1000 + i);
                sim.AddSubscriber({{"RUFNU", number},
                                   {"LTU", QString::number(1 + b / 16)},
                                   {"EBT", QString::number(1 + b % 16)},
                                   {"PORT", QString::number(88 + i)},
                                   {"NAME", QStringLiteral("Teilnehmer %1").arg(number)},
                                   {"PIN", QString::number(1000 + i)}});
            }
        QStringList answers;
        test::PbxSimulator::SessionState session;
        for (const QString& line : BuildUploadBatch(7, 12, false, true).lines)
            answers << sim.Process(line, session).text.split(QStringLiteral("\r\n"));
        const SplitOutput split = SplitUploadLines(answers);
        for (int k = 0; k < 5; ++k) {
            QFile f(ProtocolFileName(kRecordKinds[k]));
            f.open(QIODevice::WriteOnly);
            f.write((split.files[k].join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        }
        nodeLineCounts = split.nodeLineCounts;
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// One parse of the split files into a fresh staged copy of the node; its seconds.
double ParseOnce(std::string& error) {
    Fixture& f = Data();
    ReadBackRun run;
    run.NodeFolder = f.node;
    run.QmxVers = 7;
    run.PexonVers = 12;
    run.BoardTagUsed = QStringLiteral("V600");
    run.NodeLineCounts = f.nodeLineCounts;
    UploadStaging staging(f.node);
    staging.EmptyForUpload(run);
    Feedback fb;
    QElapsedTimer clock;
    clock.start();
    const CommandResult parsed = ParseConfigAnswers(run, fb);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!parsed) {
        error = "the parse failed: " + parsed.Error().toStdString();
        return -1.0;
    }
    FolderDatabase db(run.StagedFolder, FolderDatabase::Mode::ReadOnly);
    if (db.QueryValue(QStringLiteral("SELECT count(*) FROM USER")).toInt() != kBoards * kPerBoard + 1) {
        error = "the parse did not store every subscriber";
        return -1.0;
    }
    return seconds;
}

QStringList FileLines(int kind) {
    QFile f(ProtocolFileName(kind));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The plain loop: the same files split at their commas, the boards, subscribers (with name and PIN) and base
// stations inserted through prepared statements in one transaction into a fresh copy of the node's file.
double PlainLoopOnce(std::string& error) {
    Fixture& f = Data();
    const QString target = f.dir.filePath(QStringLiteral("plain"));
    QDir(target).removeRecursively();
    CopyFolderDatabase(f.node, target, FolderCopy::WorkCopy);
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    sqlite3_open(FolderDatabase::FileIn(target).toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *board = nullptr, *user = nullptr, *bs = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (?, ?, ?, ?)", -1, &board,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO USER (Rufnummer, KRMB, Port, Name, Pexon_PIN) VALUES (?, ?, ?, ?, ?)",
                       -1, &user, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO BS (KRMB, Port, Rufnummer) VALUES (?, ?, ?)", -1, &bs, nullptr);
    QHash<QString, QString> names, pins;
    for (const QString& line : FileLines(PrtNameOut)) {
        const QStringList p = line.mid(3).split(u',');
        names.insert(p.value(0), p.value(1));
    }
    for (const QString& line : FileLines(PrtPinOut)) {
        const QStringList p = line.mid(3).split(u',');
        pins.insert(p.value(0), p.value(2));
    }
    QHash<QString, int> boards;
    for (const QString& line : FileLines(PrtQmxOut)) {
        const QStringList p = line.mid(3).split(u',');
        if (!line.startsWith(QLatin1String("*CI"))) continue;
        boards.insert(p[0] + ',' + p[1] + ',' + p[2], p[5].toInt());
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_int(board, i + 1, p[i == 0 ? 5 : i - 1].toInt());
        sqlite3_step(board);
        sqlite3_reset(board);
    }
    for (const QString& line : FileLines(PrtPortOut)) {
        const QStringList p = line.mid(3).split(u',');
        if (!line.startsWith(QLatin1String("*LI"))) continue;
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
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (rc != SQLITE_OK) {
        error = "the plain loop failed";
        return -1.0;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const cordavo::bench::PairTimes times = cordavo::bench::TimeInTurn(ParseOnce, PlainLoopOnce, kPairs);
    return cordavo::bench::CheckInTurn(
               "parse of 100 boards and 10,000 subscribers against a plain insert loop", times, kLimit)
               ? 0
               : 1;
}
