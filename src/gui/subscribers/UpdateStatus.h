#pragma once
#include "core/subscribers/RegistrationStatus.h"
#include "platform/ui/WorkerRun.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormUpdateStatus;
}

namespace cordavo {

class TLinkora;

// The registration status update: runs once right after it shows, beside the window's thread, writes every
// step into its memo, and stays open with the memo until the user closes it; "Abbrechen" stops it. It reads
// and writes the status cells of the rows it is given; the registration list shows them again afterwards.
class TFormUpdateStatus : public QDialog {
    Q_OBJECT
public:
    TFormUpdateStatus(QWidget* owner, const QString& nodeFolder, QList<RegistrationListRow>& rows,
                      bool registeredMode, bool offline, TLinkora* link = nullptr);
    ~TFormUpdateStatus() override;

    void BtnSaveClick();
    void BtnCancelClick();
    void BtnHelpClick();
    // The update itself (started once after the first show).
    void UpdateRegistrationStatus();
    QStringList MemoLines() const;
    bool Updated() const { return updated_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormUpdateStatus> ui;
    QString folder_;
    QList<RegistrationListRow>& rows_;
    bool registeredMode_;
    bool offline_;
    TLinkora* link_;
    bool started_ = false;
    bool updated_ = false;
    WorkerRun work_;
};

// Shows the status update modally over owner and frees it; true when the status cells were read.
bool ShowUpdateStatus(QWidget* owner, const QString& nodeFolder, QList<RegistrationListRow>& rows,
                      bool registeredMode, bool offline);

} // namespace cordavo
