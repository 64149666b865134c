#pragma once
#include "core/views/BoardStatistics.h"
#include "core/views/StatisticsReset.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TFormStat;
}

class QPushButton;
class QPrinter;
class QTimer;

namespace cordavo {

class NodeSession;
class TFormAMO;
class TLinkora;

// "Statistik": the counters of one board and of its base stations as the last statistics upload stored them;
// resets the board, base-station or handover counters of a board or of the whole node in the PBX, and
// prints or exports the statistics of one or every board.
class TFormStat : public QDialog {
    Q_OBJECT
public:
    // session: the open node; link: the program's when none is given.
    explicit TFormStat(const NodeSession& session, QWidget* parent = nullptr, TLinkora* link = nullptr);
    ~TFormStat() override;

    void FormShow();
    void ShowBRQ();
    void GetBSIDs();
    void ShowBSStat();
    void changelabels();
    void ComboBoxBRQChange();
    void CmbLageChange();
    void ResetstatClick(QPushButton* sender);
    void Timer1Timer();
    void SetResetButtons(bool enable);
    void BtnPrintClick();
    void BtnPrintAllClick();
    // The shown board as one print job.
    CommandResult PrintBoardStatistics(class PageDrawer& drawer, const QString& nodeName);
    // The shown board's lines for the export file.
    QStringList ExportBoardStatistics() const;

    // The shown board as print and export take it.
    StatisticsSheet Sheet() const;
    // The last reset run's result list (empty before one).
    const StatResetOutcome& LastReset() const { return lastReset_; }
    bool Resetting() const { return resetting_; }
    TFormAMO* Runner() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void fillGrid();
    void print(bool all);
    void exportTo(bool all);
    void selectBoard(int index);
    // Sends the written batch; the run's report, sent false when nothing went out.
    bool runReset(const StatResetBatch& batch, bool nodeWide, StatResetKind kind, TBatchRunReport& report);

    std::unique_ptr<Ui::TFormStat> ui;
    QString folder_;
    bool readOnly_ = false;
    TLinkora* link_;
    QPointer<TFormAMO> runner_;
    QTimer* Timer1 = nullptr;
    int resetTickCount_ = 0;
    bool resetting_ = false;
    bool printing_ = false;
    StatisticsNode node_;
    BoardStatisticsView view_;
    QStringList headers_;
    QList<int> widths_;
    int columns_ = 16;
    StatResetOutcome lastReset_;
};

// ShowStatistics: a new statistics window on the open node, modal, freed when it closes.
void ShowStatistics(QWidget* owner, NodeSession& session);

} // namespace cordavo
