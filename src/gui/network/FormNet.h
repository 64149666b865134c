#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TFormNet;
}

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace cordavo {

class TdtmNet;
class TFormAddNode;
class TFormDeleteNet;
class TFormNetAdminPorts;
class TFormNetNew;
class TFormSelectNet;

class TFormNet;
// What the window's matrix, check, generation and upload buttons run. A button whose action is not set stays
// disabled whatever its rule says.
struct NetWindowActions {
    std::function<void(TFormNet&)> Quer;             // BtnQuer: the cross-dial matrix
    std::function<void(TFormNet&)> Check;            // BtnCheck: the network-wide checks
    std::function<void(TFormNet&)> Generate;         // BtnGenerate
    std::function<void(TFormNet&)> GenerateDelta;    // BtnGenerateDelta
    std::function<void(TFormNet&)> TlnDelta;         // BtnTlnDelta
    std::function<void(TFormNet&)> NodeTable;        // BtnNodeTable
    std::function<void(TFormNet&)> MarkedDelta;      // BtnMarkedDelta
    std::function<void(TFormNet&)> GenSingleNode;    // BtnGenSingleNode
    std::function<void(TFormNet&)> MarkedNodeTable;  // BtnMarkedNodeTable
    std::function<void(TFormNet&)> CancelGeneration; // BtnCancel
    std::function<void(TFormNet&)> NetUpload;        // btnNetzUpload: the network upload configuration
};

// "Netzadministration": creates, opens, deletes, backs up and loads networks, adds and removes their members
// and sets their numbering. The main window shows it modally from "Netzkonfiguration ...".
class TFormNet : public QDialog {
    Q_OBJECT
public:
    explicit TFormNet(QWidget* parent = nullptr, NetWindowActions actions = {});
    ~TFormNet() override;

    // The open network (empty: none) and its name; set by the selection and new-network dialogs.
    QString CurrentNetDir;
    QString CurrentNetName;
    QString OpenedNetName; // the label as it was when the network was opened
    int SelectResult = 0;  // modal result of the last selection dialog
    bool CopyAbort = false;
    int ShownLanguage = -1; // the language the controls were translated for
    bool BoardSubscriberDeleted = false;
    // Lines of the error list ShowErrorList shows (the checks fill it).
    QStringList ErrorLines;

    TdtmNet& NetData() const { return *netData_; }
    const NetWindowActions& Actions() const { return actions_; }
    QString NetNameLabel() const;
    QListWidget* ListBoxNodes() const;
    // The names selected in the member list, in list order.
    QStringList SelectedNodes() const;
    // Item of the numbering radio group: 0 offen, 1 verdeckt, 2 individuell, -1 none.
    int NumberingIndex() const;
    void SetNumberingIndex(int index);

    // The sub-dialogs, made at each show and freed at close (nullptr in between).
    TFormSelectNet* FormSelectNet() const;
    TFormNetNew* FormNetNew() const;
    TFormDeleteNet* FormDeleteNet() const;
    TFormAddNode* FormAddNode() const;
    TFormNetAdminPorts* FormNetAdminPorts() const;
    // "Prüfen bei Generierung".
    QCheckBox* CbxCheckNet() const;

    // What the window does when shown; the silent launcher runs it without showing the window.
    void FormShow();
    void FormClose();
    void ShowNodes();
    void UpdateNGlob();
    void EnableButtons(bool on);
    // A generation runs: every button but "Generierung abbrechen" is off; afterwards the other way round.
    void SetGenerationRunning(bool running);
    bool HasPendingBoardChanges(int mode, bool& subscriberDeleted);
    void MarkNetworkForRegeneration();
    void ShowErrorList();
    // The member of that name is not marked removed (true when its status cannot be read).
    bool IsActiveMember(const QString& name) const;

    // The dialogs' way into the window.
    void SetOpenNetwork(const QString& name, const QString& dir);
    void ForgetNetwork();
    static void ShowHelpFor(QWidget* window);

    void BtnOpenClick();
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnAddNodeClick();
    void BtnDelNodeClick();
    void BtnQuerClick();
    void RadioGroupNumClick();
    void BtnSichernClick();
    void BtnLadenClick();
    void BtnExitClick();
    void ListBoxNodesClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void wire(QPushButton* button, std::function<void(TFormNet&)> NetWindowActions::*action, bool storeFirst);
    // Enables a button of the later parts only when its action is there.
    void enable(QPushButton* button, bool on);
    void setQuerCaption(int numbering);
    void updateCatalogueButtons();
    void createSubDialogs();
    void freeSubDialogs();

    NetWindowActions actions_;
    std::unique_ptr<TdtmNet> netData_;
    std::unique_ptr<Ui::TFormNet> ui;
    QPointer<TFormSelectNet> formSelectNet_;
    QPointer<TFormNetNew> formNetNew_;
    QPointer<TFormDeleteNet> formDeleteNet_;
    QPointer<TFormAddNode> formAddNode_;
    QPointer<TFormNetAdminPorts> formNetAdminPorts_;
    bool closed_ = true;
};

// The main window's "Netzkonfiguration ...": the window, modal, freed after closing.
void ShowNetWindow(QWidget* parent, NetWindowActions actions = {});

} // namespace cordavo
