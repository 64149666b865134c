#pragma once
#include "core/views/BaseStationOverview.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TFormShowPorts;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cordavo {

class NodeSession;
class TLinkora;

// "Übersicht: Basisstationen": one board of the open node at a time, a row per port with its base station,
// RPN, location, state and versions; refreshed from the PBX, ports switched, locations stored, imported and
// sent, all boards printed or listed.
class TFormShowPorts : public QDialog {
    Q_OBJECT
public:
    explicit TFormShowPorts(QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormShowPorts() override;

    void OpenNode(NodeSession& session);
    // Writes and hands on the location batch of the node (the main window's); true when it succeeded.
    void SetStandortDelta(std::function<bool()> delta) { standortDelta_ = std::move(delta); }
    Ui::TFormShowPorts& Form() const { return *ui; }
    int PortCount() const { return portCount_; }
    bool StandortModified() const { return standortModified_; }
    bool Running() const { return running_; }

    // Handlers.
    void FormShow();
    void ShowBRQ();
    void ComboBoxBRQChange(int index);
    void BtnUpdateBaugrClick(bool allBoards);
    void btnSwitchClick();
    void BtnAbortClick();
    void btnAcceptClick();
    void BtnStandortDeltaClick();
    void BtnStandortImportClick();
    void BtnPrintClick();
    void BtnOFFClick();
    void BtnONClick();
    // Escape closes as the close button does, with the question on unstored locations; not during a run.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct PortControls {
        QLabel* bs = nullptr;
        QCheckBox* d = nullptr;
        QLabel* rpn = nullptr;
        QLineEdit* standort = nullptr;
        QLabel* status = nullptr;
        QCheckBox* on = nullptr;
        QCheckBox* off = nullptr;
        QLabel *hw = nullptr, *sw = nullptr, *fw = nullptr;
    };
    void InitControlArrays();
    void EnableControls(bool enabled);
    bool SaveStandort();
    // The question on unstored locations; false when the action must not go on.
    bool AskPendingStandort();
    void RefreshBoards(bool wait, bool allBoards);
    bool offline() const;
    bool writable() const;
    void runMarked(QPushButton* button, const std::function<void()>& run);
    void writeListFile();
    int selectedBoard() const;

    std::unique_ptr<Ui::TFormShowPorts> ui;
    std::array<PortControls, 24> rows_;
    TLinkora* link_ = nullptr;
    QString folder_;
    bool readOnly_ = false;
    bool qmxV23OrHigher_ = false;
    bool shown_ = false;
    QList<PortBoard> boards_;
    int shownIndex_ = -1;
    int portCount_ = 16;
    bool standortModified_ = false;
    bool filling_ = false;
    bool running_ = false;
    bool abort_ = false;
    std::function<bool()> standortDelta_;
};

// ShowBaseStationOverview: a new overview on the open node, modal, freed when it closes.
void ShowPortsOverview(QWidget* owner, NodeSession& session, std::function<bool()> standortDelta);
// The one modeless overview of an owner (the base-station tracer): made on the first call, brought back on
// the next while it is open.
TFormShowPorts* ShowPortsOverviewModeless(QWidget* owner, QPointer<TFormShowPorts>& instance,
                                          NodeSession& session, std::function<bool()> standortDelta);

} // namespace cordavo
