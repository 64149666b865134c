// The subscriber overview on 10,000 subscribers beside the plain work on the same rows in the same run, timed
// in turn: opening (GLOBAL, the board keys and the first list read) against a plain SQLite read of the same
// rows and fields; the list file and the spreadsheet (read, formatted, written whole) against a plain read
// and a write of the same text. Limits: 3x each.
#include "BenchRatio.h"
#include "OverviewNode.h"
#include "core/views/ListFile.h"

#include <QCoreApplication>
#include <QFile>

using namespace cordavo;
using namespace cordavo::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kPairs = 7;

SubscriberOverview Open(const QString& folder) {
    SubscriberOverview o(folder, OverviewOptions{});
    o.ReadBoards();
    o.ReadFirstList();
    return o;
}

bool PlainWrite(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    OverviewNode node(kRows);
    const QString out = node.dir.filePath(QStringLiteral("out"));
    bool ok = true;

    ok &= CheckInTurn(
        "subscriber overview, opening on 10,000 subscribers, against a plain SQLite read",
        TimeInTurn(
            [&](std::string& error) {
                return Seconds([&] {
                    const SubscriberOverview o = Open(node.folder);
                    if (o.GridRows().size() != size_t(kRows)) error = "rows missing";
                });
            },
            [&](std::string&) { return Seconds([&] { benchmark::DoNotOptimize(PlainRead(node.folder)); }); },
            kPairs),
        3.0);

    // The same text a plain writer would write: the fields joined, each line ended by CR LF.
    const auto plainText = [](const std::vector<QStringList>& rows) {
        QString text;
        for (const QStringList& r : rows)
            text += r.join(u';') + QStringLiteral("\r\n");
        return text.toLatin1();
    };
    ok &= CheckInTurn("subscriber overview, list file of 10,000 subscribers, against a plain read and write",
                      TimeInTurn(
                          [&](std::string& error) {
                              return Seconds([&] {
                                  if (!WriteListFile(out, Open(node.folder).ListFileLines()))
                                      error = "list file not written";
                              });
                          },
                          [&](std::string& error) {
                              return Seconds([&] {
                                  if (!PlainWrite(out, plainText(PlainRead(node.folder))))
                                      error = "not written";
                              });
                          },
                          kPairs),
                      3.0);
    ok &=
        CheckInTurn("subscriber overview, spreadsheet of 10,000 subscribers, against a plain read and write",
                    TimeInTurn(
                        [&](std::string& error) {
                            return Seconds([&] {
                                if (!SaveAsExcelFile(Open(node.folder).GridTexts(), out))
                                    error = "spreadsheet not written";
                            });
                        },
                        [&](std::string& error) {
                            return Seconds([&] {
                                if (!PlainWrite(out, plainText(PlainRead(node.folder))))
                                    error = "not written";
                            });
                        },
                        kPairs),
                    3.0);
    return ok ? 0 : 1;
}
