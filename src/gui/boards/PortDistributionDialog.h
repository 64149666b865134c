#pragma once
#include "core/boards/PortDistribution.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfmPortDist;
}

class QTableWidgetItem;

namespace cordavo {

// "Verteilung der Basisstationsports": the base-station ports of all boards of the node in one grid, one row
// per board, one column per port. The user assigns, releases and toggles the selected ports; OK leaves the
// states in the distribution for the opener to store. "AMO Stapel für Ports erstellen" writes the ports to
// be set up or removed and hands the node's direct batch on at once.
class TfmPortDist : public QDialog {
    Q_OBJECT
public:
    // distribution: filled by the opener, read back after OK. readOnly: nothing can be stored.
    TfmPortDist(PortDistribution& distribution, const QString& nodeDir, bool readOnly,
                QWidget* parent = nullptr);
    ~TfmPortDist() override;
    Ui::TfmPortDist& Form() const { return *ui; }

    // Writes and hands on the node's direct batch; true when it was written and handed on. Unset: the
    // batch button is disabled.
    std::function<bool()> RunDirectBatch;

    void FormShow();
    void BtnBelegenClick();
    void BtnLoeschenClick();
    void BtnToggelnClick();
    void gridPortsDblClick(int row, int column);
    void btnDeltaPortsClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The action on every selected cell; cells of a board without base-station block refuse it.
    void ApplyToSelection(PortDistribution::Action action);
    bool ApplyToCell(PortDistribution::Action action, int row, int port);
    void ShowCell(int row, int port);
    void ShowUsedCount();
    void ShowPopup(const QPoint& at);
    int SelectedCellCount() const;

    std::unique_ptr<Ui::TfmPortDist> ui;
    PortDistribution& d_;
    QString nodeDir_;
    bool readOnly_ = false;
};

} // namespace cordavo
