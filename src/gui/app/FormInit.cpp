/*
 * Shows a small fixed-size caption strip, centred on the primary screen, whose text is taken from
 * the window title on each show.
 */
#include "gui/app/FormInit.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormInit.h"

#include <QGuiApplication>
#include <QScreen>

namespace cordavo {

TFormInit::TFormInit(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), ui(std::make_unique<Ui::TFormInit>()) {
    ui->setupUi(this);
    setFixedSize(236, 27);
    setStyleSheet(
        "#FormInit { background: palette(highlight); } #LabelCaption { color: palette(highlighted-text); "
        "font-weight: bold; }");
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // On a 1920 x 1080 screen at the origin this gives x = (1920 - 236) / 2 = 842 and y =
        // (1080 - 27) / 2 = 526.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

TFormInit::~TFormInit() = default;

void TFormInit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFormInit::FormShow() {
    // Translation comes first, so that the label copies the title as it stands afterwards.
    TranslateControls(this);
    ui->LabelCaption->setText(windowTitle());
}

} // namespace cordavo
