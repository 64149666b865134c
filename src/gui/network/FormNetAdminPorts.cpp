/*
 * Asks by radio button whether the admin ports are consistent network-wide and spells out what the
 * current choice means. The buttons hold the only state: toggling, SetItemIndex and a
 * non-spontaneous show lead to fillHint, which rebuilds the whole text from them. The caller reads
 * ItemIndex after the dialog closes.
 */
#include "gui/network/FormNetAdminPorts.h"

#include "core/base/Translation.h"
#include "gui/base/TranslateControls.h"
#include "ui_FormNetAdminPorts.h"

#include <QShowEvent>

namespace cordavo {

// These flags ask for a title bar without a close button; as reject does nothing, Escape cannot
// end the dialog without an answer either.
TFormNetAdminPorts::TFormNetAdminPorts(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TFormNetAdminPorts>()) {
    ui->setupUi(this);
    for (QRadioButton* r : {ui->RbPortsJa, ui->RbPortsNein})
        connect(r, &QRadioButton::toggled, this, [this] { fillHint(); });
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TFormNetAdminPorts::~TFormNetAdminPorts() = default;

int TFormNetAdminPorts::ItemIndex() const {
    return ui->RbPortsNein->isChecked() ? 1 : 0;
}

// An index other than 1 picks "ja". The explicit fillHint covers a button that is checked already,
// for which toggled is not emitted.
void TFormNetAdminPorts::SetItemIndex(int index) {
    (index == 1 ? ui->RbPortsNein : ui->RbPortsJa)->setChecked(true);
    fillHint();
}

void TFormNetAdminPorts::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    TranslateControls(this);
    fillHint();
}

void TFormNetAdminPorts::fillHint() {
    QStringList lines;
    if (ItemIndex() == 0)
        lines << Translate("Vorteil: Auch die Rufnummern der Admin Ports der BRQ, BS und VLV sind netzweit "
                           "konsistent!")
              << " "
              << Translate("Nachteil: Jeder Knoten benötigt netzweit eindeutige Nummern für die Admin Ports")
              << "   " + Translate("=> hoher Rufnummernbedarf!");
    else
        lines << Translate(
                     "Vorteil: Jeder Knoten kann den gleichen Satz Nummern für die Admin Ports verwenden.")
              << "   " + Translate("=> Geringer Rufnummernbedarf für die Admin Ports!") << " "
              << Translate("Nachteil: Rufnummern der Admin Ports sind netzweit nicht konsistent!");
    ui->MemoHinweis->setPlainText(lines.join('\n'));
}

} // namespace cordavo
