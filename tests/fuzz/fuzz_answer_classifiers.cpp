// PBX answers and batch lines from anywhere: the classifiers and the board-state reader never crash and keep
// their results in range.
#include "core/link/AnswerClassifiers.h"
#include "core/link/BoardStateQuery.h"
#include "core/link/LiteralCommands.h"

#include <cstdint>
#include <cstdlib>

using namespace cordavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first newline splits the input: "A\nB\nC" gives line "A" and answer "B\nC". Without a
    // newline the whole input is the line and the answer stays empty.
    const qsizetype cut = text.indexOf(u'\n');
    const QString line = cut < 0 ? text : text.left(cut);
    const QString answer = cut < 0 ? QString() : text.mid(cut + 1);

    if (ClassifyReply(answer) > 3) std::abort();
    (void)IsRegenerateCommand(line);
    (void)IsSyncStartCommand(line, "130");
    (void)BuildSyncQuery(line);
    for (bool acceptZero : {false, true}) {
        // Starts at 1 so that a classification that is not final can be checked for leaving it
        // untouched; a final one may set 0 to 3.
        int state = 1;
        const bool final = ClassifySyncAnswer(line, answer, acceptZero, state);
        if (state < 0 || state > 3 || (!final && state != 1)) std::abort();
    }
    // An empty answer still splits into one empty string, so the reader also gets a blank line.
    for (const BoardState& b : ParseBoardStates(answer.split(u'\n')))
        if (b.ltg.isEmpty() || b.ltu.isEmpty() || b.slot.isEmpty()) std::abort();
    QString prefix, suffix, key, digits, group, level;
    ParseDestinationCommand(line, prefix, suffix, key, digits, group, level);
    return 0;
}
