#pragma once
#include "core/boards/FrameTable.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFrmFrameTable;
class TFormFrameAndTypeSelect;
} // namespace Ui

namespace cordavo {

class NodeSession;

// Picks one entry of a fixed list: a double click chooses it, Escape closes without a choice.
class TFormFrameAndTypeSelect : public QDialog {
    Q_OBJECT
public:
    TFormFrameAndTypeSelect(QWidget* owner, const QString& label, const QStringList& items);
    ~TFormFrameAndTypeSelect() override;
    QString Choice() const { return choice_; }
    void LstTypeDblClick();
    Ui::TFormFrameAndTypeSelect& Form() const { return *ui; }

private:
    std::unique_ptr<Ui::TFormFrameAndTypeSelect> ui;
    QString choice_;
};

// The node's frame table: the shelf types of its LTUs, edited in a grid and stored whole on "Übernehmen".
// A change accepted and not followed by a node table batch flags every board for the next delta generation
// when the dialog closes. On a node another copy holds, it only shows the table.
class TFrmFrameTable : public QDialog {
    Q_OBJECT
public:
    TFrmFrameTable(QWidget* owner, NodeSession& session);
    ~TFrmFrameTable() override;
    Ui::TFrmFrameTable& Form() const { return *ui; }

    void FormShow();
    void LoadTableFromDb();
    void SetCaptions();
    // Delete (46) and Insert (45) change the rows; the edit keys enable "Übernehmen".
    void GridFramesKeyDown(int key);
    void GridFramesDblClick(int row, int column);
    void BtnAcceptClick();
    void BtnFirstClick();
    void BtnUploadClick();
    void BtnHelpClick();
    // At close: flags the boards when a frame change was accepted and the node table not generated since.
    void GenerateDeltaForMultiBRQTable();
    bool Changed() const { return changed_; }
    // The picker a double click opens; a test answers it.
    std::function<QString(const QString& label, const QStringList& items)> PickEntry;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void EnableAccept();
    int SelectionBottom() const;

    std::unique_ptr<Ui::TFrmFrameTable> ui;
    NodeSession& session_;
    QString nodeDir_;
    bool readOnly_ = false;
    bool changed_ = false;
    bool loading_ = false;
    QList<FrameRow> loaded_; // as last read: the gateway values of columns this program does not show
    bool closed_ = false;
};

// Opens the frame table of the session's node modally with owner as parent and frees it afterwards.
void ShowFrameTable(QWidget* owner, NodeSession& session);

} // namespace cordavo
