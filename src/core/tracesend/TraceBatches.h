#pragma once
#include "core/generate/GenerationRequest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>

namespace cordavo {

class FolderDatabase;
class TGenerateParam;

// The line-card trace batches: the first batch writes each board's whole trace area of its CDAC container and
// executes it once (101, 777 bytes); the delta batch writes only the blocks whose rows are not in step, each
// with its own execute command. A batch covers one board, every board of the node (key -1) or, one file per
// member, every board of the network (key -2); the rows of the key are written to every board covered.

// The head of every trace batch, captions and values as the dialog shows them.
struct TraceSummary {
    QString BoardCaption, BoardText;
    std::array<std::pair<QString, QString>, 4> Globals; // command, level, online and buffered interface
    QString FilterCaption;
    bool FiltersActive = false;
    QString IndexCaption, LocationCaption;
};
// The summary lines; locations: the 20 trace filters' Location of the key.
QStringList TraceSummaryLines(const TraceSummary& summary, const QStringList& locations);

struct TraceBatchRequest {
    GenerationRequest Gen; // feedback, file choice, prompt, switches (the macro prompt), settings
    QString NodeFolder;    // the open node
    QString NodeName;      // its catalogue name
    int Key = 0;
    bool Delta = false;
    TraceSummary Summary;
    // The folder of a network's batches; empty when none was chosen.
    std::function<QString(const QString& caption, const QString& startFolder)> ChooseFolder;
    QString StartFolder; // where the file and folder choices start
};

struct TraceBatchOutcome {
    QStringList Files;   // written whole
    bool Chosen = false; // a file or folder was chosen (a cancel writes nothing and tells nothing)
    bool Ok = false;
};

// The batch (or the network's batches) of the request's key: chooses the file or folder, writes, marks the
// rows in step and tells where the batch went. Records change only with a batch written whole; a node held
// read-only (another copy has it) is refused, a network member held elsewhere is left out and named.
TraceBatchOutcome GenerateTraceBatches(TraceBatchRequest& request);

// One node's batch into file: every board of the node (boards empty) or the boards given, rows of key.
// False when it was not written (told through request.Fb); the file then stays as it was.
bool WriteTraceBatchFile(const QString& nodeFolder, const QString& file, int key, bool delta,
                         const QList<int>& boards, const TraceSummary& summary, GenerationRequest& request);

// The proposed batch name: "BRQTracer_First_" or "BRQTracer_Delta_" + name + ".amo", name made fit for a
// file name (no folder separators or characters a file name must not hold).
QString TraceBatchFileName(bool delta, const QString& name);

// A network-wide write of the trace dialog (key -2): in every member of the open node's network, each
// member's rows in a unit of its own under its lock (default rows made first). A member held by another copy
// or missing is left out and named through fb; a failing member is rolled back and named. True when every
// member was written.
struct TraceNetworkWrite {
    int Members = 0;
    int Written = 0;
    QStringList Skipped; // member names left out
};
bool WriteTraceNetwork(const QString& nodeFolder, const std::function<void(FolderDatabase&)>& write,
                       Feedback& fb, TraceNetworkWrite* outcome = nullptr);

// The open node takes trace writes: false (told) when it is held read-only.
bool TraceNodeWritable(const QString& nodeFolder, Feedback& fb);

} // namespace cordavo
