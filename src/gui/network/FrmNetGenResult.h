#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmNetGenResult;
}

class QTextEdit;

namespace cordavo {

// "Ergebnis der Netzgenerierung": the batches a network generation wrote; the generation fills the text and
// the caption's suffix.
class TfrmNetGenResult : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNetGenResult(QWidget* parent = nullptr);
    ~TfrmNetGenResult() override;

    QTextEdit* RichEdit1() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmNetGenResult> ui;
};

} // namespace cordavo
