#pragma once
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cordavo {

class NodeSession;

// "Konfiguration einer BRQ": the position of one board (LTG 1, LTU 1..99, the slots of UploadSlotItems).
class TFormEnterEBT : public QDialog {
    Q_OBJECT
public:
    explicit TFormEnterEBT(QWidget* owner = nullptr);
    QString Ltu() const;
    QString Slot() const;
    QComboBox* ComboBoxLTU = nullptr;
    QComboBox* ComboBoxSlot = nullptr;
};

// "Statistikdaten einer BRQ": one board by number or position; the two lists follow each other.
class TFormEnterBRQNum : public QDialog {
    Q_OBJECT
public:
    TFormEnterBRQNum(QWidget* owner, const QString& nodeFolder);
    int BoardNumber() const;
    QComboBox* ComboBoxBRQNum = nullptr;
    QComboBox* CmbLage = nullptr;
};

// "Upload  Pexon --> ZDV-DB": a database with boards or subscribers is overwritten or a new one is made.
class TFormUplConfirm : public QDialog {
    Q_OBJECT
public:
    TFormUplConfirm(QWidget* owner, const QString& currentName);
    bool NewDatabase() const;
    QString DatabaseName() const;
    QRadioButton* Overwrite = nullptr;
    QRadioButton* NewDb = nullptr;
    QLineEdit* EditDB = nullptr;

private:
    void RGrUploConfClick();
};

// "Konfiguration zurücklesen": what is read (configuration, statistics or both, one board), how a network
// node is read, the PBX's PIN type, and the start button "NRVX --> ZDV", which runs the upload window.
class TuploForm : public QDialog {
    Q_OBJECT
public:
    TuploForm(QWidget* owner, NodeSession& session);
    void btnDatenRueckClick();
    // The start rule: a writable node, and boards when only the statistics are read.
    void UpdateStartButton();
    int Choice() const;
    int UploadType() const;

    QRadioButton* RbConfig = nullptr;
    QRadioButton* RbBoth = nullptr;
    QRadioButton* RbStatistics = nullptr;
    QCheckBox* CbxEineBrq = nullptr;
    QRadioButton* RbNetNode = nullptr;
    QRadioButton* RbSingleNode = nullptr;
    QComboBox* ComboBoxPinArt1 = nullptr;
    QPushButton* btnPrtklSrc = nullptr;
    QPushButton* btnDatenRueck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool HasBoards() const;
    NodeSession* session_;
    // The protocol source: true reads from the PBX, false the protocol files an earlier run kept (/DEV).
    bool uploadFromPbx_ = true;
};

// The main window's upload command: the dialog on the current node.
void ShowUploadDialog(QWidget* owner, NodeSession& session);

} // namespace cordavo
