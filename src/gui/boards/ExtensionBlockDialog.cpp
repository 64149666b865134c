/*
 * Collects the extension-link block, the hunting code and five service values in a modal dialog
 * and hands them back through the callback ExtensionBlockDialog returns. The callback calls
 * SetEntry before exec, because QmxVers decides in FormShow whether the hunting code is shown.
 * Service values are checked while the user edits or when the field loses focus, depending on the
 * program profile, and that check only informs. OK runs the validations again, and a failing one
 * keeps the dialog open with the focus on the faulty field.
 */
#include "gui/boards/ExtensionBlockDialog.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "gui/base/FieldCaption.h"
#include "gui/base/TranslateControls.h"
#include "ui_ExtensionBlockDialog.h"

#include <QEvent>
#include <QRegularExpressionValidator>

namespace cordavo {

namespace {

void Inform(const QString& text) {
    ShowMsg(text, MessageKind::Information, BtnOk, false);
}

} // namespace

TfrmRufNrBlockVLV::TfrmRufNrBlockVLV(const QString& nodeDir, bool virtualNumbering, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmRufNrBlockVLV>()), nodeDir_(nodeDir),
      virtualNumbering_(virtualNumbering) {
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    const bool onChange = Program().Profile().ChecksServiceClassOnChange;
    // The filter goes only onto the service fields and only when the profile does not check on
    // change, so a value is never reported by both ways.
    for (QLineEdit* e : {ui->EditCOS, ui->EditLCOSS, ui->EditLCOSD, ui->EditWABE, ui->EditVBZ})
        if (!onChange) e->installEventFilter(this);
    // textEdited fires for typing but not for setText, so SetEntry can fill the fields without
    // raising messages.
    if (onChange)
        for (ExtensionBlockField f :
             {ExtensionBlockField::Cos, ExtensionBlockField::Lcoss, ExtensionBlockField::Lcosd,
              ExtensionBlockField::Wabe, ExtensionBlockField::Vbz})
            connect(EditOf(f), &QLineEdit::textEdited, this, [this, f] { ServiceValueExit(f); });
    // Numbers only, as they are typed; the block and the code may begin with an access code of a virtual
    // node.
    const QString numberChars =
        virtualNumbering ? QStringLiteral("[0-9A-Da-d*#]*") : QStringLiteral("[0-9]*");
    // The pattern lets *21 through on a virtual node, while a plain node takes digits only. Each
    // validator has its edit as parent and is freed with it.
    for (QLineEdit* e : {ui->edtRBVLV, ui->edtSAKZ})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(numberChars), e));
    for (QLineEdit* e : {ui->EditCOS, ui->EditLCOSS, ui->EditLCOSD, ui->EditWABE, ui->EditVBZ})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

TfrmRufNrBlockVLV::~TfrmRufNrBlockVLV() = default;

// Keeps the whole entry as the base for Entry, since the board, the prefix and the version are not
// entered here.
void TfrmRufNrBlockVLV::SetEntry(const ExtensionBlockEntry& entry) {
    entry_ = entry;
    QmxVers = entry.qmxVersion;
    ui->BRQ16Nr->setText(QString::number(entry.board));
    ui->lblRNBfBRQ16->setText(entry.prefix);
    ui->edtRBVLV->clear();
    ui->edtSAKZ->setText(entry.huntingCode);
    ui->EditCOS->setText(entry.cos);
    ui->EditLCOSS->setText(entry.lcoss);
    ui->EditLCOSD->setText(entry.lcosd);
    ui->EditWABE->setText(entry.wabe);
    ui->EditVBZ->setText(entry.vbz);
}

ExtensionBlockEntry TfrmRufNrBlockVLV::Entry() const {
    // Starting from the stored entry carries over the members that have no input field; the fields
    // are then laid over it, trimmed.
    ExtensionBlockEntry e = entry_;
    e.block = ui->edtRBVLV->text().trimmed();
    // With QmxVers 0 the field is hidden, so the code given to SetEntry goes back unchanged.
    e.huntingCode = QmxVers != 0 ? ui->edtSAKZ->text().trimmed() : entry_.huntingCode;
    e.cos = ui->EditCOS->text().trimmed();
    e.lcoss = ui->EditLCOSS->text().trimmed();
    e.lcosd = ui->EditLCOSD->text().trimmed();
    e.wabe = ui->EditWABE->text().trimmed();
    e.vbz = ui->EditVBZ->text().trimmed();
    return e;
}

void TfrmRufNrBlockVLV::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmRufNrBlockVLV::FormShow() {
    TranslateControls(this);
    ui->lblSAKZ->setVisible(QmxVers != 0);
    ui->edtSAKZ->setVisible(QmxVers != 0);
}

QLineEdit* TfrmRufNrBlockVLV::EditOf(ExtensionBlockField field) const {
    switch (field) {
    case ExtensionBlockField::Block:
        return ui->edtRBVLV;
    case ExtensionBlockField::HuntingCode:
        return ui->edtSAKZ;
    case ExtensionBlockField::Cos:
        return ui->EditCOS;
    case ExtensionBlockField::Lcoss:
        return ui->EditLCOSS;
    case ExtensionBlockField::Lcosd:
        return ui->EditLCOSD;
    case ExtensionBlockField::Wabe:
        return ui->EditWABE;
    case ExtensionBlockField::Vbz:
        return ui->EditVBZ;
    case ExtensionBlockField::None:
        break;
    }
    // None has no edit; Accept tests for this null before it sets the focus.
    return nullptr;
}

bool TfrmRufNrBlockVLV::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (ExtensionBlockField f :
             {ExtensionBlockField::Cos, ExtensionBlockField::Lcoss, ExtensionBlockField::Lcosd,
              ExtensionBlockField::Wabe, ExtensionBlockField::Vbz})
            if (watched == EditOf(f)) ServiceValueExit(f);
    // The event is passed on rather than consumed, so the focus change completes even after a
    // message.
    return QDialog::eventFilter(watched, event);
}

void TfrmRufNrBlockVLV::ServiceValueExit(ExtensionBlockField field) {
    const QString fault = ServiceValueFault(field, EditOf(field)->text());
    if (!fault.isEmpty()) Inform(FieldMessage(EditOf(field), fault));
}

// Common end of the OK checks. A fault may come without a message, in which case the focus still
// moves and the result is still false. The block is emptied only when the fault asks for it.
bool TfrmRufNrBlockVLV::Accept(const ExtensionBlockFault& fault) {
    if (fault.Ok()) return true;
    if (!fault.message.isEmpty()) Inform(FieldMessage(EditOf(fault.field), fault.message));
    if (fault.clearBlock) ui->edtRBVLV->clear();
    if (QLineEdit* edit = EditOf(fault.field)) edit->setFocus();
    return false;
}

bool TfrmRufNrBlockVLV::validateRBVLV() {
    return Accept(ValidateExtensionBlock(nodeDir_, Entry(), virtualNumbering_,
                                         Program().Profile().ColonInExtensionMessages));
}

bool TfrmRufNrBlockVLV::validateSAKZ() {
    if (QmxVers == 0) return true; // the code is not asked for
    return Accept(ValidateHuntingCode(nodeDir_, ui->edtSAKZ->text(), virtualNumbering_));
}

// The chain stops at the first failure, so the user sees one fault at a time: block, then hunting
// code, then service values.
void TfrmRufNrBlockVLV::btnOKClick() {
    // The service values go into GLOBAL as numbers: one out of range keeps the dialog open as well.
    if (validateRBVLV() && validateSAKZ() && Accept(ValidateServiceValues(Entry()))) accept();
}

AskExtensionBlock ExtensionBlockDialog(QWidget* parent, const QString& nodeDir, bool virtualNumbering) {
    // The directory and the flag are copied into the callback, but parent is held as a bare
    // pointer and must still exist when the callback runs. On cancel the caller's entry stays
    // untouched.
    return [parent, nodeDir, virtualNumbering](ExtensionBlockEntry& entry) {
        TfrmRufNrBlockVLV dialog(nodeDir, virtualNumbering, parent);
        dialog.SetEntry(entry);
        if (dialog.exec() != QDialog::Accepted) return false;
        entry = dialog.Entry();
        return true;
    };
}

} // namespace cordavo
