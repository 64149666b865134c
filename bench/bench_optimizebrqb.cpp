// The card-data optimiser on a batch of 100,000 lines (50 boards, their CDAC and CDSC written a few bytes at
// a time, with other commands and rewrites between), beside a baseline in the same run that reads the same
// file line by line and writes the lines out again. The optimiser must stay within eight times the baseline:
// the line printed at the end says whether it does, and the program fails (exit 1) when it does not or a run
// failed.
#include "BenchRatio.h"
#include "core/link/OptimizeBrqb.h"
#include "platform/files/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace cordavo;

namespace {

constexpr int kLines = 100000;
constexpr double kLimit = 8.0;

struct Batch {
    QTemporaryDir dir;
    QString source;
    Batch() {
        source = dir.path() + "/cards.amo";
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        int written = 0;
        int pos[50][2] = {};
        for (int round = 0; written < kLines; ++round) {
            for (int board = 0; board < 50 && written < kLines; ++board) {
                for (int c = 0; c < 2 && written < kLines; ++c) {
                    const int n = 1 + (round + board) % 6;
                    QStringList bytes;
                    for (int b = 0; b < n; ++b)
                        bytes << QString("%1").arg((round + b) % 256, 2, 16, QChar('0')).toUpper();
                    // Every seventh write starts a new range a little further on.
                    if (round % 7 == 6) pos[board][c] += 3;
                    text +=
                        QString("AEND-BRQB:CTYP=%1,TYP=DATEN,TRANSFER=NEIN,LTU=%2,EBT=%3,POS=%4,FORMAT=HEX,"
                                "KMDARY=%5;\r\n")
                            .arg(c == 0 ? "CDAC" : "CDSC")
                            .arg(1 + board / 10)
                            .arg(1 + board % 10)
                            .arg(pos[board][c])
                            .arg(bytes.join('-'))
                            .toUtf8();
                    pos[board][c] += n;
                    ++written;
                }
            }
            if (round % 10 == 0 && written < kLines) {
                text += "EINR-WABE:7124,,,TLN;\r\n";
                ++written;
            }
        }
        f.write(text);
    }
};

Batch& TheBatch() {
    static Batch batch;
    return batch;
}

} // namespace

static void BM_OptimizeBatch(benchmark::State& state) {
    Batch& batch = TheBatch();
    const QString dest = batch.dir.path() + "/optimized.amo";
    BrqbOptimizeResult result;
    for (auto _ : state) {
        QString error;
        if (!OptimizeBrqbFile(batch.source, dest, 0, result, error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["before"] = result.before;
    state.counters["after"] = result.after;
}
BENCHMARK(BM_OptimizeBatch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Reads the same file line by line and writes every line out again, whole.
static void BM_ReadWriteBatch(benchmark::State& state) {
    Batch& batch = TheBatch();
    const QString dest = batch.dir.path() + "/copied.amo";
    for (auto _ : state) {
        QStringList lines;
        ReadTextLines(batch.source, lines);
        QByteArray text;
        for (const QString& line : std::as_const(lines)) {
            text += line.toUtf8();
            text += "\r\n";
        }
        QSaveFile out(dest);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        out.commit();
    }
}
BENCHMARK(BM_ReadWriteBatch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("card-data optimiser on a 100,000-line batch against reading and writing it",
                   "BM_OptimizeBatch", "BM_ReadWriteBatch", kLimit);
    return reporter.failed ? 1 : 0;
}
