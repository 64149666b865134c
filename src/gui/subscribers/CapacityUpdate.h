#pragma once
#include "core/subscribers/CapabilityUpdate.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmCapacityUpdate;
}

namespace cordavo {

class TLinkora;

// The handset capability overview of the node's live subscribers with the commands that make the line cards
// query handsets again: all bad results, the selected subscriber, all of one result class; and the PP data
// refresh. Every run's outcome is shown. On a read-only node the update of all bad results and the refresh
// are unavailable.
class TFrmCapacityUpdate : public QDialog {
    Q_OBJECT
public:
    TFrmCapacityUpdate(QWidget* owner, const QString& nodeFolder, bool readOnly, TLinkora* link = nullptr);
    ~TFrmCapacityUpdate() override;

    void FillGrid();
    void BtnDualSwiClick();
    void btnSCapUpdClick();
    void BtnDualModeConfirmClick();
    void BtnUpdateClick();
    void BtnHelpClick();
    CapabilityFilter Filter() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Three-button question; 1, 2 or 3 for the first, second or third caption (0: closed).
    int Ask(const QString& text, const QStringList& captions);
    // Writes the batch and runs it unless offline or cancelled, then tells the outcome.
    void Run(const CapabilityBatch& batch, bool cancelled);
    // The node's command language; none (reported) when it cannot be read.
    std::optional<int> Language() const;

    std::unique_ptr<Ui::TFrmCapacityUpdate> ui;
    QString folder_;
    bool readOnly_;
    TLinkora* link_;
    QList<CapabilityRow> rows_;
};

// Opens the capability update modally over owner and frees it.
void ShowCapacityUpdate(QWidget* owner, const QString& nodeFolder, bool readOnly);

} // namespace cordavo
