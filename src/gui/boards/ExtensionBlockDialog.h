#pragma once
#include "core/generate/MultiBoardConfig.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmRufNrBlockVLV;
}

class QLineEdit;

namespace cordavo {

// "Rufnummerblock für BRQ VLV": the extension-link block, the hunting code and the service values of all
// extension links, asked for when a node changes from one board to several and they are missing.
class TfrmRufNrBlockVLV : public QDialog {
    Q_OBJECT
public:
    TfrmRufNrBlockVLV(const QString& nodeDir, bool virtualNumbering, QWidget* parent = nullptr);
    ~TfrmRufNrBlockVLV() override;
    Ui::TfrmRufNrBlockVLV& Form() const { return *ui; }

    // Shows entry (the block field starts empty); the entered values after OK.
    void SetEntry(const ExtensionBlockEntry& entry);
    ExtensionBlockEntry Entry() const;

    void FormShow();
    void btnOKClick();
    // The exit check of a service value: outside its range an information names the allowed values; the
    // value stays and the focus moves on.
    void ServiceValueExit(ExtensionBlockField field);
    bool validateRBVLV();
    bool validateSAKZ();

    int QmxVers = 0;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* EditOf(ExtensionBlockField field) const;
    // Shows the fault and moves the focus; false when there was one.
    bool Accept(const ExtensionBlockFault& fault);

    std::unique_ptr<Ui::TfrmRufNrBlockVLV> ui;
    QString nodeDir_;
    bool virtualNumbering_ = false;
    ExtensionBlockEntry entry_;
};

// The block dialog as ChangeToMultiBoardConfig asks it: modal, true on OK with entry filled in.
AskExtensionBlock ExtensionBlockDialog(QWidget* parent, const QString& nodeDir, bool virtualNumbering);

} // namespace cordavo
