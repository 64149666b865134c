/*
 * Takes a new call number and lets OK close the dialog only after CheckNewCallNumber accepts it
 * against the node folder, the numbering mode and the subscriber's group. The caller reads the
 * result through Number after the dialog closes.
 */
#include "gui/subscribers/NewCallNumberDialog.h"

#include "core/base/MessageBox.h"
#include "core/subscribers/CallNumberChange.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/StoreError.h"
#include "ui_NewCallNumberDialog.h"

#include <QShowEvent>

namespace cordavo {

TfrmNewCallNum::TfrmNewCallNum(const QString& nodeFolder, bool virtualNumbering,
                               const QString& subscriberWabe, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TfrmNewCallNum>()), folder_(nodeFolder), virtualNumbering_(virtualNumbering),
      wabe_(subscriberWabe) {
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNewCallNum::~TfrmNewCallNum() = default;

QString TfrmNewCallNum::Number() const {
    return ui->edtNewCallNum->text();
}

void TfrmNewCallNum::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmNewCallNum::FormShow() {
    TranslateControls(this);
    // Virtual numbering allows 12 characters, other nodes 6; the limit also cuts off longer pasted
    // text.
    ui->edtNewCallNum->setMaxLength(virtualNumbering_ ? 12 : 6);
    ui->edtNewCallNum->setFocus();
}

void TfrmNewCallNum::btnOKClick() {
    NewCallNumberVerdict verdict;
    try {
        verdict = CheckNewCallNumber(folder_, Number(), virtualNumbering_, wabe_);
    } catch (const StoreError& e) {
        // Sends a store error through the same report as a refusal; this relies on a new verdict
        // starting as not accepted.
        verdict.message = e.Message();
    }
    if (verdict.accepted) {
        accept();
        return;
    }
    if (verdict.clearEdit) ui->edtNewCallNum->clear();
    ShowMsg(verdict.message, MessageKind::Error, BtnOk, false);
    // Set after the message, so the user can go on typing at once.
    ui->edtNewCallNum->setFocus();
}

} // namespace cordavo
