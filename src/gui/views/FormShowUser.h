#pragma once
#include "core/views/SubscriberOverview.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

namespace Ui {
class TFormShowUser;
}

class QPrinter;
class QTableView;

namespace cordavo {

class NodeSession;

// The grid's rows and columns as the overview gives them; the caption row is the header.
class SubscriberOverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SubscriberOverviewModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // Shows the overview's rows and columns as they stand now (nullptr: none).
    void Show(const SubscriberOverview* overview);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const SubscriberOverview* overview_ = nullptr;
    QStringList captions_;
};

// "Übersicht: Teilnehmer": the subscribers of the open node, read-only, with their PINs (handing out
// registration PINs is this view's job), sorted, printed, written as a list file or a spreadsheet.
class TFormShowUser : public QDialog {
    Q_OBJECT
public:
    explicit TFormShowUser(QWidget* parent = nullptr);
    ~TFormShowUser() override;

    void OpenNode(NodeSession& session);
    Ui::TFormShowUser& Form() const { return *ui; }
    const SubscriberOverview* Overview() const { return overview_.get(); }
    // The grid's texts as shown: the caption row, then each row.
    QList<QStringList> GridTexts() const;
    bool Printing() const { return printing_; }
    // Escape and Cancel close the window, but not while a print is being produced.
    void reject() override;

    // Handlers.
    void FormShow();
    void FillGrid();
    void BtnSortClick();
    void cbxSortChange();
    void BtnPrintClick();
    void BtnExportCsvClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void print(QPrinter& printer, const SubscriberOverview::PrintRequest& request);
    void writeListFile();
    void placeFrozenColumns();

    std::unique_ptr<Ui::TFormShowUser> ui;
    SubscriberOverviewModel* model_ = nullptr;
    QTableView* frozen_ = nullptr; // running number and call number stay in view
    std::unique_ptr<SubscriberOverview> overview_;
    QString folder_;
    int pexonVersion_ = 0;
    QString lastFileName_; // proposed by the save dialog after a first list file or export
    bool printing_ = false;
};

// ShowUserOverview: a new overview on the open node, modal, freed when it closes.
void ShowUserOverview(QWidget* owner, NodeSession& session);

} // namespace cordavo
