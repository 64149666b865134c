// The group check's evaluation of a regen file of 2,000 group commands (members listed and in ranges of up
// to 1,000 numbers, some commands broken over lines) against a node of 10,000 subscribers, from reading the
// file and the subscriber rows to the written protocol, beside a plain read of the same file and rows with
// one hash lookup per line in the same run. Limit: within 5x the plain read.
#include "BenchRatio.h"
#include "core/base/Feedback.h"
#include "core/views/GroupCheck.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

using namespace cordavo;

namespace {

constexpr int kSubscribers = 10000;
constexpr int kCommands = 2000;
constexpr int kFirstNumber = 1000000;
constexpr int kSpacing = 97; // the subscribers' numbers lie this far apart

struct Fixture {
    QTemporaryDir dir;
    QString node, regen;
    Fixture() {
        node = dir.filePath(QStringLiteral("User1.DB"));
        CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
        {
            FolderDatabase db(node);
            Transaction tx(db);
            for (int i = 0; i < kSubscribers; ++i)
                db.Exec(
                    QStringLiteral("INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES (?, 1, ?, ?)"),
                    {QString::number(kFirstNumber + i * kSpacing), 88 + i % 128, i % 50 == 0 ? 16384 : 1});
            tx.Commit();
        }
        QByteArray text = "reg-sa:;\r\n";
        const int span = kSubscribers * kSpacing;
        for (int c = 0; c < kCommands; ++c) {
            const int from = kFirstNumber + (c * 7919) % span;
            const int width = 1 + (c * 31) % 1000; // up to 1,000 numbers
            const QByteArray list = QByteArray::number(from + 3) + "&" + QByteArray::number(from + 500) +
                                    "&" + QByteArray::number(from) + "&&" + QByteArray::number(from + width);
            switch (c % 4) {
            case 0:
                text += "EINR-NAVAR:" + QByteArray::number(c) + ",," + list + ";\r\n";
                break;
            case 1:
                text += "EINR-SA:TLN," + QByteArray::number(from - 1) + ",,,SPR,\r\n" + list + ",\"Gruppe, " +
                        QByteArray::number(c) + "\";\r\n";
                break;
            case 2:
                text += "EINR-AUN:" + QByteArray::number(c) + ",," + list + ";\r\n";
                break;
            default:
                text += "EINR-CHESE:" + QByteArray::number(c) + "," + QByteArray::number(from) + ",,,," +
                        list + ";\r\n";
            }
        }
        text += "AMO-SA REGENERIEREN DURCHGEFUEHRT;\r\n";
        regen = dir.filePath(QStringLiteral("regen.txt"));
        QFile f(regen);
        if (f.open(QIODevice::WriteOnly)) f.write(text);
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_GroupCheckEvaluation(benchmark::State& state) {
    Fixture& f = Data();
    qsizetype lines = 0;
    for (auto _ : state) {
        GroupCheckRequest request;
        request.regenFile = f.regen;
        request.workCopy = f.dir.filePath(QStringLiteral("zdv1.log"));
        request.protocolFile = f.dir.filePath(QStringLiteral("protokoll.txt"));
        request.subscribers = LiveCallNumbers(f.node);
        request.pexonVersion = 12;
        Feedback fb;
        const GroupCheckOutcome outcome = EvaluateRegenFile(request, fb);
        if (!outcome.written || !outcome.problems.isEmpty()) state.SkipWithError("the evaluation failed");
        lines = outcome.lines.size();
    }
    if (lines == 0) state.SkipWithError("no member found");
    state.counters["protocol lines"] = double(lines);
}
BENCHMARK(BM_GroupCheckEvaluation)->Unit(benchmark::kMillisecond);

// The file read and split into lines, the rows read into a hash, and each line looked up once.
void BM_ReadRegenAndSubscribers(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        QFile file(f.regen);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no regen file");
        const QList<QByteArray> lines = file.readAll().split('\n');
        FolderDatabase db(f.node, FolderDatabase::Mode::ReadOnly);
        Query users(db, QStringLiteral("SELECT Rufnummer, Status FROM USER ORDER BY Rufnummer"));
        users.Open();
        QHash<QString, int> numbers;
        for (int row = 0; !users.Eof(); users.Next(), ++row)
            if (users.Fields(1).AsInteger() < 16384) numbers.insert(users.Fields(0).AsString(), row);
        int found = 0;
        for (const QByteArray& line : lines)
            found += numbers.contains(QString::fromUtf8(line.left(7)));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReadRegenAndSubscribers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    cordavo::bench::RatioReporter reporter;
    cordavo::bench::RunAll(argc, argv, reporter);
    reporter.Check(
        "group check of 2,000 group commands against 10,000 subscribers, against a plain read of both",
        "BM_GroupCheckEvaluation", "BM_ReadRegenAndSubscribers", 5.0);
    return reporter.failed ? 1 : 0;
}
