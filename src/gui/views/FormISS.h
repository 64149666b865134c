#pragma once
#include "core/link/TerminalSession.h"
#include "core/views/IssOverview.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cordavo {

class NodeSession;

// "ISS Übersicht": the two master boards' synchronisation data read from the PBX, their switches and
// triggers written back, the detail dialogs, page and text report, and the handover statistics.
class TFormISS : public QDialog {
    Q_OBJECT
public:
    TFormISS(QWidget* parent, NodeSession& session);
    ~TFormISS() override;

    QTableWidget* Grid() const { return grid_; }
    QComboBox* NodeList() const { return nodes_; }
    // The boxes under their names (cb_M1_ISSOnOff, cbSyncMasters, ...).
    QCheckBox* Box(const QString& name) const;
    QPushButton* Button(const QString& name) const; // btnUpdate, btnWriteISS, btnReadCHO, btnPrint
    QLabel* Location(int master) const { return locations_[master]; }

    void BtnUpdateClick();
    void BtnWriteIssClick();
    void BtnReadChoClick();
    void BtnPrintClick();
    void GridDoubleClick(int row, int column);
    void NodeChange();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void findMasters();
    void disableControls(int which);
    void showIssData();
    void checkEnableTrigger();
    void setBusy(bool busy);
    void showReport(const IssRunReport& report, const QString& doneText);
    IssSwitches switches() const;

    NodeSession& session_;
    QString folder_;
    int amoLang_ = 0;
    bool olderBuild_ = false;
    bool opened_ = false;
    bool busy_ = false;
    bool digitsRead_ = false; // the masters' digits were read in this window
    QString rememberedNode_;
    QList<IssBoard> boards_;
    std::unique_ptr<TerminalSession> link_;

    QComboBox* nodes_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* locations_[2] = {};
    QList<QCheckBox*> boxes_;
    QList<QPushButton*> buttons_;
    QList<QWidget*> masterControls_, master2Controls_;
};

// One detail dialog: a label and an "On"/"Off" (or text) field per flag.
class TDlgISS : public QDialog {
    Q_OBJECT
public:
    TDlgISS(QWidget* parent, const IssDetail& detail);
    QString Value(int i) const; // Info1, Info2, ... from 0
    int Count() const;
};

// "ISS CHO Statistik": the handover counters of every board, read, reset and printed.
class TCHO_Stat : public QDialog {
    Q_OBJECT
public:
    TCHO_Stat(QWidget* parent, const QList<IssBoard>& boards, int amoLang, bool digitsFresh, bool olderBuild,
              TLinkora* link = nullptr);
    QTableWidget* Grid() const { return grid_; }
    QPushButton* Button(const QString& name) const; // btnReadCHO, btnResetCHO, btnPrint
    const QList<ChoRow>& Rows() const { return rows_; }

    void ReadChoStatistics();
    void BtnResetChoClick();
    void BtnPrintClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid();
    void setBusy(bool busy);

    QList<ChoRow> rows_;
    int amoLang_;
    bool digitsFresh_;
    bool olderBuild_;
    bool opened_ = false;
    TLinkora* link_;
    QTableWidget* grid_ = nullptr;
    QList<QPushButton*> buttons_;
};

// mnISSClick: the overview on the open node, modal.
void ShowIssOverview(QWidget* owner, NodeSession& session);

// Both windows' print: the page (pageJob, layout) to the printer, or the text report to the file chosen under
// [SavePath] ISS-Stat; a cancelled dialog does nothing.
void PrintIssPage(QWidget* window, const PrintJob& job, const QString& pageText,
                  const std::function<void(PageDrawer&)>& layout, const QStringList& report);

} // namespace cordavo
