/*
 * Wraps one text field in a window: the caller fills it through mmoError() before exec(), and each
 * showing translates the controls unless the window system sent the event.
 */
#include "gui/db/FormLoaddbErrorDump.h"

#include "gui/base/TranslateControls.h"
#include "ui_FormLoaddbErrorDump.h"

#include <QShowEvent>

namespace cordavo {

TfrmLoaddbErrorDump::TfrmLoaddbErrorDump(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLoaddbErrorDump>()) {
    ui->setupUi(this);
}

TfrmLoaddbErrorDump::~TfrmLoaddbErrorDump() = default;

QPlainTextEdit* TfrmLoaddbErrorDump::mmoError() const {
    return ui->mmoError;
}

void TfrmLoaddbErrorDump::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) TranslateControls(this);
}

} // namespace cordavo
