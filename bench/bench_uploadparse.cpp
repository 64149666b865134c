// Reading a large node back: the split answers of 100 boards and 10,000 subscribers (as the PBX simulator
// answers the read-back batch) parsed into a staged copy of the node with every check and fix-up, beside a
// plain loop in the same run that splits the same lines and inserts the same boards, subscribers and base
// stations with prepared statements in one transaction. The parse must stay within three times the loop.
#include "BenchRatio.h"
#include "UploadNode.h"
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
        test::PbxSimulator sim;
        bench::SeedLargeNode(sim, kBoards, kPerBoard);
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
    const bool ok =
        bench::InsertPlainRows(FolderDatabase::FileIn(target), {FileLines(PrtQmxOut), FileLines(PrtPortOut),
                                                                FileLines(PrtNameOut), FileLines(PrtPinOut)});
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!ok) {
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
