#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace cordavo {

class NodeSession;

// Moves the open node to a newer PBX version, or switches on the overlapping numbering plan with a first
// generation. Writes the erase batch and, for a version change, the new-configuration batch; the main window
// is left without a database afterwards.
class TFormUpgrade : public QDialog {
    Q_OBJECT
public:
    TFormUpgrade(QWidget* owner, NodeSession& session);

    // What the main window does: the first generation of the VNR path (true when its changes stand in the
    // node), and leaving the database afterwards.
    std::function<bool()> RunFirstGeneration;
    std::function<void()> AfterUpgrade;
    // The hand-over to the other build: the main window leaves the node (its lock above all) first.
    std::function<void()> ReleaseNode;

    void FormShow();
    void lstPexonChange();
    void RunOkRule();
    void BtnOKClick();
    // False with a message when a board's number block equals its extension-link block.
    bool CheckPrefvsSpref();
    // The upgrade to the other build's cordless generation: the node is copied, erased, marked and handed
    // to the other build, which generates it.
    void UpgradeToOtherGeneration(int pbxCode, int cordlessCode);

    QComboBox* lstPexon = nullptr;
    QComboBox* lstQMX = nullptr;
    QCheckBox* chbNUNP = nullptr;
    QLabel* LabelPexon = nullptr;
    QLabel* LabelQMX = nullptr;
    QLabel* InfoPanel = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnVirtualNodes = nullptr;
    QPushButton* BtnVnac = nullptr;

private:
    void fillCordless(const QString& keep);
    QString currentCordless() const;
    NodeSession& session_;
    int mdc_ = 0;
    int qmx_ = 0;
};

// The save dialog of an upgrade batch (German caption, proposed name) in the batch folder; empty when
// cancelled.
QString ChooseUpgradeBatch(const QString& caption, const QString& name);

} // namespace cordavo
