/*
 * Prepares a start notice whenever it is shown: the controls are translated, the guidance text is
 * picked by language, and the working folder is displayed with one of two labels, depending on
 * whether it lies in the user's profile. Its button then ends the dialog.
 */
#include "gui/app/FormStart.h"

#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/base/TranslateControls.h"
#include "platform/files/Paths.h"
#include "platform/os/Environment.h"
#include "ui_FormStart.h"

namespace cordavo {

TFormStart::TFormStart(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormStart>()) {
    ui->setupUi(this);
    resize(438, 320);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFormStart::BitBtn1Click);
}

TFormStart::~TFormStart() = default;

QCheckBox* TFormStart::CheckBoxStart() const {
    return ui->CheckBoxStart;
}

void TFormStart::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormStart::FormShow() {
    TranslateControls(this);
    // Set after TranslateControls(), so the text chosen here is the one that stays; index 0 is
    // German.
    if (Program().LanguageIndex != 0)
        ui->Label5->setText(
            "Before continuing your work with ZDV, please select the menu item \"?/Contents\" . In the "
            "corresponding help text, you will find detailed information on how to perform an initial "
            "generation, delta generation and error analysis.");
    else
        ui->Label5->setText("Bevor Sie mit dem Tool weiterarbeiten, lesen Sie sich unter dem Menüpunkt "
                            "\"Hilfe /Inhalt\" einen "
                            "Leitfaden mit der Vorgehensweise einer Neugenerierung, Delta-Generierung und "
                            "Fehleranalyse durch.");
    const QString work = WithoutTrailingSlash(GetWorkingDir());
    ui->LblVerzeichnis->setText(work);
    const QString profile = WithoutTrailingSlash(ExpandEnvVars("%USERPROFILE%"));
    // Without the empty check, contains() would be true for an empty profile. Upper case on both
    // sides lets "/Users/X/data" match "/users/x".
    const bool inProfile = !profile.isEmpty() && work.toUpper().contains(profile.toUpper());
    ui->LblText2->setVisible(inProfile);
    ui->LblText1->setVisible(!inProfile);
}

void TFormStart::BitBtn1Click() {
    // A modal run has to end with the accepted result; otherwise the window is simply closed.
    if (isModal())
        accept();
    else
        close();
}

} // namespace cordavo
