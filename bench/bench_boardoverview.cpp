// The board overview on 511 boards and 10,000 subscribers, opened as the window opens it (the first GLOBAL
// record, the subscriber counts, the boards, every cell of the grid), beside a plain SQLite read of the same
// board rows and one grouped count of their subscribers, timed in turn in the same run. Limit: 3x.
#include "BenchRatio.h"
#include "BoardOverviewNode.h"
#include "core/views/BoardOverview.h"

#include <QCoreApplication>

using namespace cordavo;
using namespace cordavo::bench;

namespace {

constexpr int kBoards = 511;
constexpr int kSubscribers = 10000;
constexpr int kPairs = 7;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BoardOverviewNode node(kBoards, kSubscribers);
    BoardOverviewOptions options;
    options.nodeIdentification = true;
    const bool ok = CheckInTurn(
        "board overview, opening on 511 boards and 10,000 subscribers, against a plain SQLite read",
        TimeInTurn(
            [&](std::string& error) {
                return Seconds([&] {
                    BoardOverview o(node.folder, options);
                    o.Read();
                    qsizetype size = 0;
                    for (int r = 0; r < int(o.Rows().size()); ++r)
                        for (int c = 0; c < int(o.Columns().size()); ++c)
                            size += o.Cell(r, c).size();
                    benchmark::DoNotOptimize(size);
                    if (o.Rows().size() != size_t(kBoards) || o.CountuserproBRQ("1") == "0")
                        error = "rows missing";
                });
            },
            [&](std::string&) {
                return Seconds([&] { benchmark::DoNotOptimize(PlainBoardRead(node.folder)); });
            },
            kPairs),
        3.0);
    return ok ? 0 : 1;
}
