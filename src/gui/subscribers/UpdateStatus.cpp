/*
 * Runs a registration status update behind a modal dialog and reports whether it got through. The
 * first show queues the update, which works on a worker and sends its memo lines and gauge
 * positions back to the application thread. Its result ends up in updated_, which ShowUpdateStatus
 * reads once the dialog has closed. Closing is locked during the run, while cancelling stays
 * possible and asks the worker to stop.
 */
#include "gui/subscribers/UpdateStatus.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/MemoFile.h"
#include "gui/base/TranslateControls.h"
#include "platform/ui/UserInterface.h"
#include "ui_UpdateStatus.h"

#include <QFontDatabase>
#include <QPointer>
#include <QTimer>

namespace cordavo {

TFormUpdateStatus::TFormUpdateStatus(QWidget* owner, const QString& nodeFolder,
                                     QList<RegistrationListRow>& rows, bool registeredMode, bool offline,
                                     TLinkora* link)
    : QDialog(owner), ui(std::make_unique<Ui::TFormUpdateStatus>()), folder_(nodeFolder), rows_(rows),
      registeredMode_(registeredMode), offline_(offline), link_(link) {
    ui->setupUi(this);
    ui->Statusmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    TranslateControls(this);
    setWindowTitle(Translate("Status aktualisieren"));
}

TFormUpdateStatus::~TFormUpdateStatus() = default;

void TFormUpdateStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it appears again, so the flag keeps the update to a
    // single automatic start.
    if (started_) return;
    started_ = true;
    // The update runs once the dialog is on screen.
    QTimer::singleShot(0, this, [this] { UpdateRegistrationStatus(); });
}

void TFormUpdateStatus::UpdateRegistrationStatus() {
    if (work_.IsRunning()) return;
    ui->BtnClose->setEnabled(false);
    // The update runs beside the window's thread: the memo, the gauge and "Abbrechen" answer meanwhile.
    // What it shows is handed to this thread; a window gone by then is left alone.
    const QPointer<TFormUpdateStatus> self(this);
    RegistrationStatusUpdate update(folder_, rows_, registeredMode_, offline_, link_);
    // The lambda takes its own copy of the line, because the reference belongs to the worker and
    // may be gone when the application thread appends it.
    update.OnMemo = [self](const QString& line) {
        RunOnAppThread([self, line] {
            if (self) self->ui->Statusmemo->appendPlainText(line);
        });
    };
    update.OnProgress = [self](int position, int maximum) {
        RunOnAppThread([self, position, maximum] {
            if (!self) return;
            // The maximum goes first and never falls below the position, so the value stays within
            // the range: position 7 of 5 sets both to 7.
            self->ui->Gauge->setMaximum(qMax(maximum, position));
            self->ui->Gauge->setValue(position);
        });
    };
    update.Aborted = [] { return WorkStopRequested(); };
    bool updated = false;
    LoadTranslations(); // the update translates from memory, never through this thread's connection
    // The worker uses update and updated by reference, so both locals have to outlive the run. An
    // exception becomes a memo line and leaves updated at false.
    work_.Run([&update, &updated] {
        try {
            updated = update.Run();
        } catch (const std::exception& e) {
            update.OnMemo(QString::fromUtf8(e.what()));
        }
    });
    if (!self) return;
    updated_ = updated;
    ui->BtnClose->setEnabled(true);
}

QStringList TFormUpdateStatus::MemoLines() const {
    return ui->Statusmemo->toPlainText().split('\n');
}

void TFormUpdateStatus::BtnSaveClick() {
    SaveMemoLines(MemoLines());
}

void TFormUpdateStatus::BtnCancelClick() {
    // This is only a request: the update learns of it when it next asks Aborted.
    work_.RequestStop();
    reject();
}

void TFormUpdateStatus::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

bool ShowUpdateStatus(QWidget* owner, const QString& nodeFolder, QList<RegistrationListRow>& rows,
                      bool registeredMode, bool offline) {
    TFormUpdateStatus dialog(owner, nodeFolder, rows, registeredMode, offline);
    dialog.exec();
    // The answer comes from updated_, not from the button used: closing after a failed update
    // still returns false.
    return dialog.Updated();
}

} // namespace cordavo
