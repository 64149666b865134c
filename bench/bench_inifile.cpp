// Reading ZDV.INI happens on every show of the main window and on every GetWorkingDir: a settings file of a
// realistic size (a few hundred keys) is parsed and queried, and written back whole. Each beside the plain
// work on the same file in the same run: reading its lines into a hash and looking the keys up, and writing
// the same bytes. Limits, from repeated runs with margin: reading within 4x, writing within 4x.
#include "BenchRatio.h"
#include "platform/files/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace cordavo;

namespace {

constexpr int kSections = 20;
constexpr int kKeys = 20;

QString makeFile(QTemporaryDir& dir) {
    const QString path = dir.path() + "/ZDV.INI";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int s = 0; s < kSections; ++s) {
        f.write(QString("[Section%1]\r\n").arg(s).toUtf8());
        for (int k = 0; k < kKeys; ++k)
            f.write(QString("Key%1=%2\r\n").arg(k).arg(s * 1000 + k).toUtf8());
    }
    return path;
}

void BM_IniReadAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    for (auto _ : state) {
        IniFile ini(path);
        int sum = 0;
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                sum += ini.ReadInteger(QString("SECTION%1").arg(s), QString("key%1").arg(k), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IniReadAll);

// The least a reader does: the file's lines into a hash by section and key (without regard to case).
void BM_PlainReadAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QHash<QString, QString> values;
        QString section;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith('[')) {
                section = line.mid(1, line.size() - 2).toLower();
            } else if (const int eq = int(line.indexOf('=')); eq > 0) {
                values.insert(section + '\n' + line.left(eq).toLower(), line.mid(eq + 1));
            }
        }
        int sum = 0;
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                sum += values
                           .value(QString("SECTION%1").arg(s).toLower() + '\n' +
                                  QString("key%1").arg(k).toLower())
                           .toInt();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainReadAll);

void BM_IniWriteAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int round = 0;
    for (auto _ : state) {
        IniFile ini(path);
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                ini.WriteInteger(QString("Section%1").arg(s), QString("Key%1").arg(k), round);
        benchmark::DoNotOptimize(ini.UpdateFile());
        ++round;
    }
}
BENCHMARK(BM_IniWriteAll);

// The least a writer does: the same text built and saved whole.
void BM_PlainWriteAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int round = 0;
    for (auto _ : state) {
        QString text;
        for (int s = 0; s < kSections; ++s) {
            text += QString("[Section%1]\r\n").arg(s);
            for (int k = 0; k < kKeys; ++k)
                text += QString("Key%1=%2\r\n").arg(k).arg(round);
        }
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        benchmark::DoNotOptimize(f.commit());
        ++round;
    }
}
BENCHMARK(BM_PlainWriteAll);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check("settings file, reading 400 keys, against reading its lines into a hash", "BM_IniReadAll",
                   "BM_PlainReadAll", 4.0);
    reporter.Check("settings file, writing 400 keys, against writing the same bytes", "BM_IniWriteAll",
                   "BM_PlainWriteAll", 4.0);
    return reporter.failed ? 1 : 0;
}
