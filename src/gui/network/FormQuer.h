#pragma once
#include "core/netplan/CrossDial.h"

#include <QColor>
#include <QDialog>
#include <memory>

namespace Ui {
class TFormQuer;
}

class QTableWidget;
class QTableWidgetItem;

namespace cordavo {

class TFormNet;

// The cross-dial matrix of the open network: one row per active member, one column (open numbering) or a
// column pair (hidden: number and access code; individual: number and numbering) per target member. Cells
// are addressed as the matrix counts them: column 0 and row 0 are the headers.
class TFormQuer : public QDialog {
    Q_OBJECT
public:
    TFormQuer(QWidget* parent, const QString& netDir, int numbering);
    ~TFormQuer() override;

    QTableWidget* Grid() const;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    QColor CellColor(int col, int row) const;
    bool CellEditable(int col, int row) const;
    const QList<QuerMember>& Members() const { return members_; }

    void FormShow();
    void GridAfterEdit(int col, int row);
    void GridDblClick(int col, int row);
    void btnDefaultClick();
    // False (and the dialog stays) when a cell the rows need is empty or the store refused them.
    bool SaveQuer();
    void BtnOKClick();
    void BtnHelpClick();

    static QColor AquaColor() { return QColor(0x00, 0xFF, 0xFF); }

private:
    void CreateGrid();
    void FillGrid();
    void RejectCell(int col, int row, const QString& message);
    QTableWidgetItem* item(int col, int row) const;
    void setColor(int col, int row, const QColor& color, bool editable);
    int position(int nodeCount) const;
    QString header(const QuerMember& m) const;

    std::unique_ptr<Ui::TFormQuer> ui;
    QString netDir_;
    int numbering_;
    QList<QuerMember> members_;
    bool filling_ = false;
    QColor window_, shadow_, darkShadow_;
};

// The network window's matrix button: the global settings are checked first, their findings shown instead.
void ShowFormQuer(TFormNet& window);
// "Netzweit Prüfen": admin-port answer, numbering stored, every check; a clean network unchecks "Prüfen bei
// Generierung" and says so, otherwise the error list is shown.
void BtnCheckClick(TFormNet& window);
// The window's matrix and check buttons wired to the two above.
struct NetWindowActions;
NetWindowActions NetNumberingActions();

} // namespace cordavo
