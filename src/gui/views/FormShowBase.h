#pragma once
#include "core/views/BoardOverview.h"

#include <QDialog>
#include <memory>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace cordavo {

class NodeSession;

// "Übersicht: Baugruppen": the node's global cordless data in six panels, its boards one row each and, with
// shelf-node identification, its shelf nodes; read-only, printed or written as a list file.
class TFormShowBase : public QDialog {
    Q_OBJECT
public:
    explicit TFormShowBase(QWidget* parent = nullptr);
    ~TFormShowBase() override;

    void OpenNode(NodeSession& session);
    const BoardOverview* Overview() const { return overview_.get(); }
    // The value shown in a panel, by the value label's name ("" for an unknown name).
    QString PanelValue(const QString& name) const;
    // The board grid's texts as shown: the caption row, then each row (without the hidden column).
    QList<QStringList> GridTexts() const;
    QList<QStringList> ShelfGridTexts() const;
    bool Printing() const { return printing_; }
    void reject() override;

    // Handlers.
    void FormShow();
    void FillGridBRQNode();
    void BtnPrintClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addValue(QGridLayout* grid, int row, const char* caption, const char* name, int column = 0);
    void fillPanels();
    void fillGrid();
    void print(QPrinter& printer, const BoardOverview::PrintRequest& request);
    void writeListFile();

    QTableWidget* grid_ = nullptr;
    QTableWidget* nodeGrid_ = nullptr;
    QGroupBox* extNodes_ = nullptr;
    QWidget* extendedPanel_ = nullptr;
    std::unique_ptr<BoardOverview> overview_;
    QString folder_;
    bool readOnly_ = false;
    bool jt6100_ = false;
    bool shown_ = false;
    bool printing_ = false;
};

// ShowBoardOverview: a new overview on the open node, modal, freed when it closes.
void ShowBoardOverview(QWidget* owner, NodeSession& session);

} // namespace cordavo
