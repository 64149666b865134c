/*
 * Fills the about box anew on each show with module versions, the program version and variant
 * lines that depend on the OlderGeneration switch. The box works both modally and modeless, so its
 * button has two ways to close it.
 */
#include "gui/app/FormInfo.h"

#include "core/app/ModuleVersion.h"
#include "core/base/ProgramContext.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "gui/app/ToolIcons.h"
#include "ui_FormInfo.h"

namespace cordavo {

TFormInfo::TFormInfo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormInfo>()) {
    ui->setupUi(this);
    ui->Image->setPixmap(ProgramLogo(62));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFormInfo::BitBtn1Click);
}

TFormInfo::~TFormInfo() = default;

void TFormInfo::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormInfo::FormShow() {
    // Cleared first, or the list would grow by the same lines each time the box is shown again.
    ui->MemoModules->clear();
    AddModuleVersion("cordavo3");
    AddModuleVersion("cordavo7");
    // CORDAVO_VERSION must be a string literal, as it is joined to the text at compile time.
    ui->LblVersion->setText("Version " CORDAVO_VERSION);
    const BuildProfile& build = Program().Profile();
    if (Program().IsSwitchSet(Switch::OlderGeneration)) {
        ui->LblVariante1->setText("Pexon / Talvex");
        ui->LblVariante2->setText(QStringLiteral("QMX V3.0%1Enhanced Network").arg(build.AboutBlank));
        ui->LblVariante3->setText(QStringLiteral("QMX V7.0%1Enhanced Network").arg(build.AboutBlank));
    } else {
        ui->LblVariante1->setText(build.AboutNewerFamily);
        ui->LblVariante2->setText("QMX V3.0 / QMX V7.0");
        ui->LblVariante3->clear();
    }
    ui->LblVariante3->setVisible(!ui->LblVariante3->text().isEmpty());
    setWindowTitle(GetVersionText());
    ui->BitBtn1->setFocus();
}

void TFormInfo::AddModuleVersion(const QString& fileName) {
    ui->MemoModules->appendPlainText(
        ModuleVersionLine(Program().ProgramFolder(), fileName, Translate("FEHLT")));
}

void TFormInfo::BitBtn1Click() {
    // Under exec() the box is modal and accept() ends the dialog loop with a result; opened with
    // show() it is simply closed.
    if (isModal())
        accept();
    else
        close();
}

} // namespace cordavo
