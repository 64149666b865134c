/*
 * Fills four lists from the open node's stored PBX settings and writes the choice back in one call
 * on OK. The PBX version leads: the cordless and PIN lists are built for the selected one and
 * rebuilt when it changes. List refills block signals, so lstPexonChange does not run on them and
 * FormShow fills the dependent lists itself, after the PBX entry is set. The flag pinChosen_
 * decides whether a PIN type goes into the stored choice.
 */
#include "gui/environment/FormSetVersion.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/environment/EnvironmentSettings.h"
#include "core/environment/PbxSettings.h"
#include "core/generate/Versions.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/StoreError.h"
#include "ui_FormSetVersion.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace cordavo {

namespace {

int listMode() {
    return OwnGenerationIsNewer(Program()) ? 3 : 2;
}

// Passing -1 as current leaves the box without a selection, which the callers use for "not
// offered".
void setItems(QComboBox* box, const QStringList& items, int current) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(current);
}

} // namespace

TSetVersion::TSetVersion(QWidget* owner, NodeSession& session)
    : QDialog(owner), ui(std::make_unique<Ui::TSetVersion>()), session_(session) {
    ui->setupUi(this);
    connect(ui->lstPexon, &QComboBox::currentIndexChanged, this, [this] { lstPexonChange(); });
    // The activated signal comes from user action alone, so refilling the list in code does not
    // count as choosing a PIN type.
    connect(ui->ComboBoxPinArt, &QComboBox::activated, this, [this] { pinChosen_ = true; });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] {
        if (BtnOKClick()) accept();
    });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

TSetVersion::~TSetVersion() = default;

int TSetVersion::selectedPexonCode() const {
    if (ui->lstPexon->currentIndex() < 0) return -1;
    return TVer(Program()).PbxVersionIndex(ui->lstPexon->currentText());
}

// The entry named by keep stays selected when the new version still offers it, otherwise the first
// one is taken. A negative pbxCode gives an empty list with no selection.
void TSetVersion::fillCordless(int pbxCode, const QString& keep) {
    QStringList items;
    if (pbxCode >= 0) TVer(Program()).FillCordlessVersions(items, pbxCode, false, listMode());
    const int kept = int(items.indexOf(keep));
    setItems(ui->lstQMX, items, kept >= 0 ? kept : (items.isEmpty() ? -1 : 0));
}

void TSetVersion::fillPinTypes(int pbxCode) {
    // "10" to "15" for every version the list offers; "1" to "5" only while none is chosen.
    const QString kept = ui->ComboBoxPinArt->currentText();
    const QStringList items = PinTypeItems(pbxCode >= 0 ? pbxCode : -1);
    const int at = int(items.indexOf(kept));
    // A PIN type the new list lacks is dropped, and OK then leaves pinType at its default until
    // the user picks again.
    if (at < 0) pinChosen_ = false;
    setItems(ui->ComboBoxPinArt, items, at);
}

void TSetVersion::FormShow() {
    TranslateControls(this);
    const TVer versions(Program());
    setItems(ui->amosprbox, {Translate("deutsch"), Translate("englisch")}, 0);
    QStringList pbx;
    versions.FillPbxVersions(pbx, listMode(), false);
    PbxSettingsValues stored;
    try {
        stored = LoadPbxSettings(session_.Path());
    } catch (const StoreError&) {
        ShowMsg(Translate("Datenbankfehler"), MessageKind::Error, BtnOk, false);
    }
    const int first = pbx.isEmpty() ? 0 : versions.PbxVersionIndex(pbx.first());
    setItems(ui->lstPexon, pbx, PbxSettingsEntry(pbx, first, versions.ClampPbxIndex(stored.pexonCode)));
    ui->amosprbox->setCurrentIndex(stored.language == 1 ? 1 : 0);
    QString cordless;
    versions.CordlessVersionName(stored.qmxCode, cordless);
    fillCordless(selectedPexonCode(), cordless);
    // Emptied first, so that fillPinTypes finds no earlier text to keep and the stored type alone
    // decides the selection.
    setItems(ui->ComboBoxPinArt, {}, -1);
    fillPinTypes(selectedPexonCode());
    {
        const QSignalBlocker block(ui->ComboBoxPinArt);
        ui->ComboBoxPinArt->setCurrentIndex(
            PbxSettingsPinEntry(PinTypeItems(selectedPexonCode()), stored.pinType));
    }
    pinChosen_ = ui->ComboBoxPinArt->currentIndex() >= 0;
    ui->BtnOK->setEnabled(!session_.ReadOnly());
}

void TSetVersion::lstPexonChange() {
    const int code = selectedPexonCode();
    fillCordless(code, ui->lstQMX->currentText());
    fillPinTypes(code);
}

// Fields without a selection keep the defaults of PbxSettingsChoice. On false the caller does not
// accept, so the dialog stays open with the entries intact.
bool TSetVersion::BtnOKClick() {
    const TVer versions(Program());
    PbxSettingsChoice choice;
    choice.pexonCode = selectedPexonCode();
    choice.language = ui->amosprbox->currentIndex() == 1 ? 1 : 0;
    if (ui->lstQMX->currentIndex() >= 0)
        choice.qmxCode = versions.CordlessVersionCode(ui->lstQMX->currentText());
    if (pinChosen_ && ui->ComboBoxPinArt->currentIndex() >= 0)
        choice.pinType = PinTypeValue(ui->ComboBoxPinArt->currentIndex());
    const CommandResult stored = StorePbxSettings(session_.Path(), session_.ReadOnly(), choice);
    if (!stored) {
        ShowMsg(stored.Error(), MessageKind::Error, BtnOk, false);
        return false;
    }
    return true;
}

} // namespace cordavo
