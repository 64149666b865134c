#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TOptimizeBrqb;
}

namespace cordavo {

// Dialog that compacts a batch of card-data write commands into another file (or into itself).
class TOptimizeBrqb : public QDialog {
    Q_OBJECT
public:
    explicit TOptimizeBrqb(QWidget* parent = nullptr);
    ~TOptimizeBrqb() override;

    void SetCaptions();
    void BtnSourceFileClick();
    void BtnDestFileClick();
    void BtnOptimizeClick();
    // 0 German, 1 English: the command language of the batch.
    int Language() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TOptimizeBrqb> ui;
    bool SelectSourceOnClick = true;
    bool SelectDestOnClick = true;
};

} // namespace cordavo
