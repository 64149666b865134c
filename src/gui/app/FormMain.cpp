#include "gui/app/FormMain.h"

#include "core/app/Switches.h"
#include "ui_FormMain.h"

namespace cordavo {

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFormMain>()) {
    ui->setupUi(this);
}

TFormMain::~TFormMain() = default;

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow() {
    if (FirstShowDone) return;
    ProgramTitle = IsSwitchSet(18) ? QStringLiteral("Cordavo-QMXV3.0") : QStringLiteral("Cordavo-QMXV7.0");
    setWindowTitle(ProgramTitle);
    FirstShowDone = true;
}

} // namespace cordavo
