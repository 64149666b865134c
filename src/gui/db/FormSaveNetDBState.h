#pragma once
#include "core/db/DiskInterface.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSaveNetDBState;
}

namespace cordavo {

// "NetDB Sichern Status": the database or network being backed up or reassembled, the medium, the step and
// the file bar; for a backup of several databases also the lists still to copy and copied. Shown without
// waiting; the first click on Abbrechen asks the work to stop, a second one closes the window.
class TfrmSaveNetDBState : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveNetDBState(QWidget* parent = nullptr);
    ~TfrmSaveNetDBState() override;

    bool CancelRequested = false;
    // The two lists with their counters (a backup of several databases) and the cancel button.
    void ShowLists(bool show);
    void ShowCancel(bool show);
    void SetLists(const QStringList& toCopy, const QStringList& copied);
    Ui::TfrmSaveNetDBState& Controls() const { return *ui; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnCancelClick();
    std::unique_ptr<Ui::TfrmSaveNetDBState> ui;
};

// Makes the window the display of every backup and reassembly (over the active window).
void InstallSaveStateWindow();

} // namespace cordavo
