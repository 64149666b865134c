#pragma once
#include "core/upload/HandsetContainers.h"
#include "core/upload/WorkFileRun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
class TLinkora;

// The handset capability query of the line cards: its result codes (PT_CAP), the overview of the live
// subscribers with their results, and the batches that make the cards ask a handset again.

// Status and result of a capability code (an empty PT_CAP counts as 0): 0 "finished"/"not ok",
// 1..255 "finished"/"ok", 777 "busy", 888 "suspended", 999 "not started"/"not ok", others "unknown"/"ok".
struct CapabilityState {
    int code = 0;
    QString status; // untranslated
    bool ok = false;
};
CapabilityState CapabilityStateOf(const QString& ptCap);

// One live subscriber of the overview.
struct CapabilityRow {
    QString number;
    int board = 0;
    QString ltu, slot, port;
    QString ptCap; // as stored
    CapabilityState state;
    int deregFlag = 0;
    int ppType = 0;
};

enum class CapabilityFilter { Ok, NotOk, All };

// The live subscribers (Status below 16384 or empty) with their boards, in number order, filtered by result.
// Raises StoreError.
QList<CapabilityRow> LoadCapabilityRows(const QString& nodeFolder, CapabilityFilter filter);

// The node's command language (GLOBAL AMO_LANG) the batches are written in. Raises StoreError.
int NodeCommandLanguage(const QString& nodeFolder);

// The overview's texts: registered (DEREGFLAG 0 "Ja", 1 "Nein"), application class (PP_TYPE 0..3 "SMT",
// "KMT", "GAP", "DATA") and capabilities (the code as two hex bytes, 999 gives "03-E7").
QString RegisteredText(int deregFlag);
QString ApplicationClassText(int ppType);
QString CapabilitiesText(int code);

// The lines of a capability batch in the node's command language. Board positions come from the node and
// pass the digit check before they go into a command (CommandValueError otherwise).
class CapabilityBatch {
public:
    explicit CapabilityBatch(int amoLang) : lang_(amoLang) {}

    // The capability request, the reset of the result to 999 (when withReset) and the PPAC execution for the
    // subscriber's port; its board goes into the board list once.
    void AddSubscriber(const CapabilityRow& row, bool withReset);
    // The activation of every board of the list, in the order they came.
    void AddBoardActivations();
    // The activation of one board.
    void AddBoardActivation(const QString& ltu, const QString& slot);

    const QStringList& Lines() const { return lines_; }
    int Boards() const { return int(boards_.size()); }

private:
    int lang_;
    QStringList lines_;
    QStringList boards_; // "LTU-SLOT"
};

// Writes the batch into the work file and, unless offline, runs it through the link into the dual-mode
// protocol file, releasing the link afterwards. The text tells the user the outcome. (The window that offers
// the choice keeps offline as the program's DualModeOffline, which a moved board's handset data follows.)
struct CapabilityRunResult {
    bool written = false;
    UploadRunOutcome outcome;
    QString text;
};
CapabilityRunResult RunCapabilityBatch(const QStringList& lines, bool offline, Feedback& fb,
                                       TLinkora* link = nullptr);

// The PP data refresh: the handset data of USER read from the PBX (offline: from the last run's answers),
// then "PP update has finished." with what was read, skipped or sent told through fb (a warning when the
// reading did not happen).
HandsetRefreshResult UpdatePpData(const QString& nodeFolder, bool offline, Feedback& fb,
                                  TLinkora* link = nullptr);

} // namespace cordavo
