#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

class Feedback;
class TLinkora;

// Reading the trace area of one board, or of every board of the node, back from the line cards: the
// container display commands go into the work file and run through the link, and the answers kept in
// TraceSettings.log are parsed into the trace tables. The rows are replaced, and marked in step, only after a
// completed run whose answers are whole; a run that did not complete, an answer cut or malformed, or no link
// leave every row as it was. Offline nothing is sent and the kept answers are parsed again.

struct TraceReadBackRequest {
    QString NodeFolder;
    int Key = 0; // a board's number or -1 (every board of the node); -2 reads nothing
    bool Offline = false;
    TLinkora* Link = nullptr; // the program's link when none is given
    // The progress lines of the memo, as they come.
    std::function<void(const QString&)> OnStatus;
    // Asked once after the PBX run: the cancellation is told, the parse goes on.
    std::function<bool()> Cancelled;
};

struct TraceReadBackOutcome {
    bool Read = false;   // rows were replaced
    QList<int> Boards;   // the boards whose rows were replaced
    QStringList Status;  // every memo line
    QStringList Skipped; // records and boards left out, with why
};

// The display command of a board's whole data container in the node's command language.
QString TraceDisplayCommand(int amoLang, int ltu, int slot);

// Runs the read-back of the request's key; messages for the user go through fb.
TraceReadBackOutcome ReadBackTraceSettings(const TraceReadBackRequest& request, Feedback& fb);

} // namespace cordavo
