#pragma once
#include "core/link/BatchRunReport.h"
#include "core/views/BoardStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// Resetting the statistics counters in the PBX: the lines of a reset template, expanded for one board or for
// every board of the node into zdv.tmp, and the result list after the run.

enum class StatResetKind { Board, BaseStations, Cho };

// The data-synchronisation code of the kind: "0070", "0071", "0072".
QString StatResetSyncCode(StatResetKind kind);
// The template of the kind (Resetbrq, Resetbs, Resetcho).
int StatResetTemplate(StatResetKind kind);

// Is the template line a board's CDAC command at position 0 (the only lines a reset sends)?
bool IsStatResetLine(const QString& line);

struct StatResetRequest {
    StatResetKind kind = StatResetKind::Board;
    QString board;        // KRMB of the one board; empty: every board with a number block
    QString templateFile; // the kind's template of the node's set
    QString workDir;      // zdv.tmp goes there; a node-wide batch ends by making the macro's end marker there
    QString shortTitle;   // the result list names the reset with it
};

// One entry of the result list; a written line's entry waits for the run's answer.
struct StatResetEntry {
    QString text;
    int command = -1; // index of the command line in the batch it belongs to (-1: nothing sent)
};

struct StatResetBatch {
    QStringList commands; // the expanded command lines, in batch order
    QStringList lines;    // the whole zdv.tmp (a node-wide batch ends with the macro's end-marker lines)
    QList<StatResetEntry> entries;
    QString shortTitle;
    int Written() const { return int(commands.size()); }
};

// Expands the template's reset lines for the boards (node.boards in key order; node-wide only those with a
// PREFIX). A board without extension-link block is named as skipped; one whose state is neither READY nor
// empty gets no command and says why; an LTU or slot that is no position is refused. The template is read
// here: a missing or unreadable one fails.
Result<StatResetBatch> BuildStatResetBatch(const StatisticsNode& node, const StatResetRequest& request);

// Writes zdv.tmp whole (the last line without its line end when node-wide, as the macro expects).
CommandResult WriteStatResetBatch(const StatResetBatch& batch, const QString& fileName, bool nodeWide);

// The result list after the run: each written line's entry says whether the PBX took it, refused it or never
// got it. sent: the run went out (false: offline or nothing could be sent).
struct StatResetOutcome {
    QString caption;
    QStringList lines;
    bool allAccepted = false;
};
StatResetOutcome StatResetResult(const StatResetBatch& batch, const QString& title, bool ran,
                                 const TBatchRunReport& report);

} // namespace cordavo
