// Reading ZDV.INI happens on every show of the main window and on every GetWorkingDir: a settings file of a
// realistic size (a few hundred keys) is parsed and queried.
#include "platform/files/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace cordavo;

namespace {
QString makeFile(QTemporaryDir& dir, int sections, int keys) {
    const QString path = dir.path() + "/ZDV.INI";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int s = 0; s < sections; ++s) {
        f.write(QString("[Section%1]\r\n").arg(s).toUtf8());
        for (int k = 0; k < keys; ++k) f.write(QString("Key%1=%2\r\n").arg(k).arg(s * 1000 + k).toUtf8());
    }
    return path;
}
} // namespace

static void BM_IniReadAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, 20, 20);
    for (auto _ : state) {
        IniFile ini(path);
        int sum = 0;
        for (int s = 0; s < 20; ++s)
            for (int k = 0; k < 20; ++k)
                sum += ini.ReadInteger(QString("SECTION%1").arg(s), QString("key%1").arg(k), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IniReadAll);

static void BM_IniWriteAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir, 20, 20);
    int round = 0;
    for (auto _ : state) {
        IniFile ini(path);
        for (int s = 0; s < 20; ++s)
            for (int k = 0; k < 20; ++k) ini.WriteInteger(QString("Section%1").arg(s), QString("Key%1").arg(k), round);
        benchmark::DoNotOptimize(ini.UpdateFile());
        ++round;
    }
}
BENCHMARK(BM_IniWriteAll);

BENCHMARK_MAIN();
