#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCheckResult;
}

class QLabel;
class QPlainTextEdit;

namespace cordavo {

// "Prüfergebnis": the result of a check. The caller fills the caption, the header and the memo, sets the help
// topic and shows it modally; OK and Esc close it.
class TfrmCheckResult : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckResult(QWidget* parent = nullptr);
    ~TfrmCheckResult() override;

    QLabel* lblResultHeader() const;
    QPlainTextEdit* Memo1() const;
    void SetHelpTopic(int topic) { helpTopic_ = topic; }
    int HelpTopic() const { return helpTopic_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int helpTopic_ = 0;
    std::unique_ptr<Ui::TfrmCheckResult> ui;
};

} // namespace cordavo
