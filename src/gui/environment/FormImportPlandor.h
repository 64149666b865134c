#pragma once
#include "core/environment/PlanningImport.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFormImportPlandor;
}

namespace cordavo {

class NodeSession;
class TFormNewModule;

// "Plandor Daten importieren": reads a planning file (its shelves go into the frame table at once) and takes
// its EIC, boards, PBX version and base-station ports into the node, asking first where they differ.
class TFormImportPlandor : public QDialog {
    Q_OBJECT
public:
    TFormImportPlandor(QWidget* owner, NodeSession& session);
    ~TFormImportPlandor() override;
    Ui::TFormImportPlandor& Form() const { return *ui; }

    void FormShow();
    void BtnReadPlandorClick();
    // Reads path into the controls and stores its shelves; false when the file could not be read.
    bool ReadPlandorFile(const QString& path);
    void BtnImportClick();

    const PlanningFile& Findings() const { return file_; }
    // The board number for a new board at its location; nothing when cancelled. The board dialog in its
    // mode 3 unless replaced.
    std::function<std::optional<int>(const PlanningBoard&)> AskBoardNumber;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<int> AskWithBoardDialog(const PlanningBoard& board);
    bool Ask(const QString& english, const QString& german) const;
    std::unique_ptr<Ui::TFormImportPlandor> ui;
    NodeSession& session_;
    std::unique_ptr<TFormNewModule> boardDialog_;
    PlanningFile file_;
};

// The menu command: refused on a node that is read-only or held by another copy.
void ShowImportPlandor(QWidget* owner, NodeSession& session);

} // namespace cordavo
