/*
 * Lets the user pick a source and a destination batch file and passes both paths, with the chosen
 * command language, to OptimizeBrqbFile. The two file buttons only fill the edit fields; the work
 * starts with the optimize button, which reads the paths from the fields, so typed paths count
 * just like picked ones. The outcome is told in a message and the dialog stays open for another
 * run.
 */
#include "gui/link/OptimizeBrqb.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/link/OptimizeBrqb.h"
#include "gui/base/TranslateControls.h"
#include "platform/ui/UserInterface.h"
#include "ui_OptimizeBrqb.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>

namespace cordavo {

namespace {
const char* const kFilter = "AMO (*.amo *.AMO)";
}

TOptimizeBrqb::TOptimizeBrqb(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TOptimizeBrqb>()) {
    ui->setupUi(this);
    // The order matters: Language() and SetCaptions() both go by position, so index 0 must stay
    // German and index 1 English whatever the translated texts say.
    ui->CmbLang->addItems({"deutsch", "englisch"});
    connect(ui->BtnSourceFile, &QPushButton::clicked, this, [this] { BtnSourceFileClick(); });
    connect(ui->BtnDestFile, &QPushButton::clicked, this, [this] { BtnDestFileClick(); });
    connect(ui->BtnOptimize, &QPushButton::clicked, this, [this] { BtnOptimizeClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The first click into a field after entering it selects its text.
    ui->EdtSourceFile->installEventFilter(this);
    ui->EdtDestFile->installEventFilter(this);
}

TOptimizeBrqb::~TOptimizeBrqb() = default;

void TOptimizeBrqb::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show starts again with German, while the paths in the fields stay as they were.
    ui->CmbLang->setCurrentIndex(0);
    SetCaptions();
}

bool TOptimizeBrqb::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == ui->EdtSourceFile || edit == ui->EdtDestFile)) {
        // A reference, so that clearing or setting it below changes the flag of the field the
        // event came from.
        bool& flag = edit == ui->EdtSourceFile ? SelectSourceOnClick : SelectDestOnClick;
        // Selecting waits for the release, because the press itself places the cursor and would
        // drop the selection. With the flag cleared, a second click places the cursor normally
        // until the focus leaves the field.
        if (event->type() == QEvent::MouseButtonRelease && flag) {
            edit->selectAll();
            flag = false;
        } else if (event->type() == QEvent::FocusOut) {
            flag = true;
        }
    }
    // The events are only watched: the field still gets them and handles them as usual.
    return QDialog::eventFilter(watched, event);
}

void TOptimizeBrqb::SetCaptions() {
    TranslateControls(this);
    setWindowTitle(Translate("BRQB Kommandos optimieren"));
    ui->CmbLang->setItemText(0, Translate("deutsch"));
    ui->CmbLang->setItemText(1, Translate("englisch"));
}

int TOptimizeBrqb::Language() const {
    // No selection (index -1) counts as German.
    return ui->CmbLang->currentIndex() == 1 ? 1 : 0;
}

void TOptimizeBrqb::BtnSourceFileClick() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.filter = kFilter;
    request.fileName = ui->EdtSourceFile->text();
    const QString chosen = Ui().ChooseFile(request);
    if (chosen.isEmpty()) return;
    ui->EdtSourceFile->setText(chosen);
    // Without a destination the result replaces the source.
    if (ui->EdtDestFile->text().trimmed().isEmpty()) ui->EdtDestFile->setText(chosen);
}

void TOptimizeBrqb::BtnDestFileClick() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = kFilter;
    request.fileName = ui->EdtDestFile->text();
    const QString chosen = Ui().ChooseFile(request);
    if (!chosen.isEmpty()) ui->EdtDestFile->setText(chosen);
}

void TOptimizeBrqb::BtnOptimizeClick() {
    const QString source = ui->EdtSourceFile->text().trimmed();
    const QString dest = ui->EdtDestFile->text().trimmed();
    if (source.isEmpty() || dest.isEmpty()) {
        ShowMsg("Bitte eine Quelledatei und eine Zieldatei auswählen!", MessageKind::Error, BtnOk, true);
        return;
    }
    // Only the source must exist; the destination may be a new file or the source itself.
    if (!QFileInfo::exists(source)) {
        ShowMsg("File not found: " + source, MessageKind::Error, BtnOk, false);
        return;
    }
    BrqbOptimizeResult result;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = OptimizeBrqbFile(source, dest, Language(), result, error);
    // Restored before the result is looked at, so neither message box appears under the hourglass.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowMsg(error, MessageKind::Error, BtnOk, false);
        return;
    }
    ShowMsg(Translate("Optimierung durchgeführt. Optimierung quotient ist %") +
                OptimizeQuotientText(result.before, result.after) + ".",
            MessageKind::Information, BtnOk, false);
}

} // namespace cordavo
