/*
 * Lets the user pick a history file, scans it and lists the overload episodes found, one per grid
 * row. The chosen path and name are read from the settings in the constructor and written back in
 * the destructor, while fileName_ holds the full name that the scan uses. Start is enabled only
 * while that name was found to be a file, tested at each show and after each choice. A scan always
 * begins with PrepareGrid, whose single blank row the filling loop relies on.
 */
#include "gui/boards/FormBSOverload.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/boards/BSOverload.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "platform/ui/UserInterface.h"
#include "ui_FormBSOverload.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace cordavo {

namespace {

// Column titles in the order of the cells that list_ delivers for an episode.
const char* const kHeaders[] = {TrNoop("LTG-LTU-EBT"),      TrNoop("BS"),       TrNoop("Startdatum"),
                                TrNoop("Startzeit"),        TrNoop("Enddatum"), TrNoop("Endzeit"),
                                TrNoop("Dauer (hhh:mm:ss)")};

} // namespace

TfrmBSOverload::TfrmBSOverload(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmBSOverload>()),
      list_(std::make_unique<TBSList>(Program().Profile().OverloadPartNumbers)) {
    ui->setupUi(this);
    connect(ui->btnHisto, &QPushButton::clicked, this, [this] { btnHistoClick(); });
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    ui->grdBS->verticalHeader()->hide();
    ui->grdBS->verticalHeader()->setDefaultSectionSize(20);
    ui->grdBS->horizontalHeader()->setDefaultSectionSize(64);
    ui->grdBS->setColumnWidth(0, 82);
    path_ = Program().Settings().ReadString("Histo", "Path");
    file_ = Program().Settings().ReadString("Histo", "File");
    // The remembered file may be gone by now; showEvent tests it. With both parts empty the name
    // becomes a lone slash, which is a directory and leaves Start disabled.
    SetChosenFile(path_ + "/" + file_);
}

// Saves the choice however the dialog was closed. The destructor is defined here because the
// unique_ptr members need the complete types of the form and the list.
TfrmBSOverload::~TfrmBSOverload() {
    Program().Settings().WriteString("Histo", "Path", path_);
    Program().Settings().WriteString("Histo", "File", file_);
}

void TfrmBSOverload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TranslateControls(this);
    UpdateStartButton();
    PrepareGrid();
    ui->grdBS->setColumnWidth(6, 100);
}

void TfrmBSOverload::SetChosenFile(const QString& fileName) {
    fileName_ = fileName;
    // Only the label gets the platform's separators; fileName_ keeps the form it was given.
    ui->lblFileName->setText(QDir::toNativeSeparators(fileName));
}

void TfrmBSOverload::UpdateStartButton() {
    ui->btnStart->setEnabled(QFileInfo(fileName_).isFile());
}

// Brings the grid back to its headers and one blank row, with the current cell on that row.
void TfrmBSOverload::PrepareGrid() {
    QStringList headers;
    for (const char* text : kHeaders)
        headers << Translate(text);
    ui->grdBS->clearContents();
    ui->grdBS->setHorizontalHeaderLabels(headers);
    ui->grdBS->setRowCount(1);
    ui->grdBS->setCurrentCell(0, 0);
}

void TfrmBSOverload::btnHistoClick() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.directory = path_;
    request.fileName = file_;
    request.filter = Translate("Alle Dateien") + " (*)";
    const QString chosen = Ui().ChooseFile(request);
    // An empty name means nothing was chosen, and the former file stays in force.
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    path_ = info.absolutePath();
    file_ = info.fileName();
    SetChosenFile(chosen);
    UpdateStartButton();
}

void TfrmBSOverload::btnStartClick() {
    // Old results go first, so a file that cannot be opened does not leave the episodes of the
    // previous one on view.
    PrepareGrid();
    const BSScanResult result = list_->ScanFile(fileName_);
    if (!result.opened) {
        ShowMsg(Translate("Die Datei kann nicht gelesen werden:") + " " + fileName_ + "\n" + result.error,
                MessageKind::Error, BtnOk, false);
        return;
    }
    QTableWidget* grid = ui->grdBS;
    // An empty row marks the end of the list.
    for (QStringList row = list_->First(); !row.isEmpty(); row = list_->Next()) {
        // The last row is the blank one: it is filled and a new blank row is appended. The first
        // episode goes into row 0 and the grid grows to two rows; after three episodes there are
        // four rows with row 3 blank. Moving the current cell along keeps the end of the list in
        // view.
        const int last = grid->rowCount() - 1;
        for (int c = 0; c < row.size(); ++c)
            grid->setItem(last, c, new QTableWidgetItem(row[c]));
        grid->setRowCount(last + 2);
        grid->setCurrentCell(last + 1, 0);
    }
    // A read that broke off still shows the episodes found before it. Its message takes
    // precedence, so the number of skipped records is reported only for a file read to the end.
    if (!result.error.isEmpty())
        ShowMsg(Translate("Die Datei konnte nicht ganz gelesen werden:") + " " + fileName_ + "\n" +
                    result.error,
                MessageKind::Error, BtnOk, false);
    else if (result.skippedRecords > 0)
        ShowMsg(Translate("Unvollständige oder fehlerhafte Einträge wurden übersprungen:") + " " +
                    QString::number(result.skippedRecords),
                MessageKind::Warning, BtnOk, false);
}

void TfrmBSOverload::btnHelpClick() {
    auto* help = new THelpWindow(this);
    // The window frees itself on closing; as a child of this dialog it is freed with it at the
    // latest.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

void ShowBSOverload(QWidget* owner) {
    TfrmBSOverload dialog(owner);
    dialog.exec();
}

} // namespace cordavo
