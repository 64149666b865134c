// Reading ZDV.INI happens on every show of the main window and on every GetWorkingDir: a settings file of a
// realistic size (a few hundred keys) is parsed and queried, and written back whole. Each beside the plain
// work on the same file in the same run: reading its lines into a hash and looking the keys up, and writing
// the same bytes, in turn, pair by pair. Limits, from repeated runs with margin: reading within 2x, writing
// (disk-bound, noisy) within 4x.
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
// Each side of a pair repeats its work this often (a few milliseconds), so that a pair sees one phase of the
// machine; the median of the pairs' ratios counts.
constexpr int kReadRounds = 40;
constexpr int kWriteRounds = 10;
constexpr int kPairs = 21;

QString makeFile(const QTemporaryDir& dir) {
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

struct Files {
    QTemporaryDir dir;
    QString path = makeFile(dir);
};

Files& Data() {
    static Files files;
    return files;
}

double IniReadAll(std::string&) {
    const QString& path = Data().path;
    return bench::Seconds([&] {
        for (int round = 0; round < kReadRounds; ++round) {
            IniFile ini(path);
            int sum = 0;
            for (int s = 0; s < kSections; ++s)
                for (int k = 0; k < kKeys; ++k)
                    sum += ini.ReadInteger(QString("SECTION%1").arg(s), QString("key%1").arg(k), 0);
            benchmark::DoNotOptimize(sum);
        }
    });
}

// The least a reader does: the file's lines into a hash by section and key (without regard to case).
double PlainReadAll(std::string&) {
    const QString& path = Data().path;
    return bench::Seconds([&] {
        for (int round = 0; round < kReadRounds; ++round) {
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
    });
}

int writeRound = 0;

double IniWriteAll(std::string& error) {
    const QString& path = Data().path;
    bool saved = true;
    const double seconds = bench::Seconds([&] {
        for (int round = 0; round < kWriteRounds; ++round, ++writeRound) {
            IniFile ini(path);
            for (int s = 0; s < kSections; ++s)
                for (int k = 0; k < kKeys; ++k)
                    ini.WriteInteger(QString("Section%1").arg(s), QString("Key%1").arg(k), writeRound);
            saved = ini.UpdateFile() && saved;
        }
    });
    if (!saved) error = "the settings file was not written";
    return saved ? seconds : -1.0;
}

// The least a writer does: the same text built and saved whole.
double PlainWriteAll(std::string& error) {
    const QString& path = Data().path;
    bool saved = true;
    const double seconds = bench::Seconds([&] {
        for (int round = 0; round < kWriteRounds; ++round, ++writeRound) {
            QString text;
            for (int s = 0; s < kSections; ++s) {
                text += QString("[Section%1]\r\n").arg(s);
                for (int k = 0; k < kKeys; ++k)
                    text += QString("Key%1=%2\r\n").arg(k).arg(writeRound);
            }
            QSaveFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
            saved = f.commit() && saved;
        }
    });
    if (!saved) error = "the plain write failed";
    return saved ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool read =
        bench::CheckInTurn("settings file, reading 400 keys, against reading its lines into a hash",
                           bench::TimeInTurn(IniReadAll, PlainReadAll, kPairs), 2.0);
    const bool write = bench::CheckInTurn("settings file, writing 400 keys, against writing the same bytes",
                                          bench::TimeInTurn(IniWriteAll, PlainWriteAll, kPairs), 4.0);
    return read && write ? 0 : 1;
}
