#pragma once
#include "core/boards/BoardCheckReport.h"
#include "core/boards/BoardCheckSnapshot.h"
#include "core/boards/BoardNumberChecks.h"

#include <QObject>

namespace cordavo {

class TFormBasestations;

// The board rules in the board editor: the field checks as the user leaves or changes a field, the check
// before a board is stored, and the checks of the whole board table that OK runs before the dialog closes.
// A refused value is shown once and its field gets the focus back; a failing board-wide check selects the
// board it stopped at.
class BoardEditorChecks : public QObject {
public:
    explicit BoardEditorChecks(TFormBasestations& editor);

    // The node as the checks read it now (what showing the boards implies applied in memory).
    BoardCheckSnapshot Snapshot(bool withSubscribers = true) const;
    // The controls and the editor's state as the checks read them.
    BoardCheckEdits Edits() const;

    // ValidateBeforeApply of the shown board (or the range); false when it refused.
    bool BeforeApply();
    // OK before anything is stored: false when the typed position is another board's.
    bool BeforeOk();
    // OK after storing: the board-wide checks; false (the failing board selected) when one refused.
    bool AfterOk();
    // Shows a report; true when it refused nothing.
    bool Present(const CheckReport& report);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Skip() const;
    void FieldLeft(QObject* field);
    void PositionChanged(bool ltu);
    void DataLinkCountChanged();
    void SelectBoard(int krmb);

    TFormBasestations& editor_;
    BlockRegister register_;
};

} // namespace cordavo
