/*
 * A small fixed-size dialog that stays on top while something is printed. The constructor centres
 * it on the primary screen, but each show runs FormShow first, which retranslates the texts and
 * changes only the vertical position.
 */
#include "gui/base/FormPrintStatus.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormPrintStatus.h"

#include <QGuiApplication>
#include <QScreen>

namespace cordavo {

TFormPrintStatus::TFormPrintStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TFormPrintStatus>()) {
    ui->setupUi(this);
    setFixedSize(190, 91);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The screen's origin is added because it need not be 0. At 1920 x 1080 from (0, 0) the
        // window goes to (865, 494).
        const QRect r = screen->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

TFormPrintStatus::~TFormPrintStatus() = default;

QLabel* TFormPrintStatus::Text() const {
    return ui->Text;
}

void TFormPrintStatus::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormPrintStatus::FormShow() {
    TranslateControls(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(x(), (screen ? screen->geometry().y() : 0) + 200);
}

} // namespace cordavo
