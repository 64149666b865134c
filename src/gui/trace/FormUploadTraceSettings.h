#pragma once
#include "core/tracesend/TraceReadBack.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormUploadTraceSettings;
}

namespace cordavo {

// Reads the trace area of one board, or of every board of the node, back from the PBX into the trace
// tables once it is on screen, and writes its progress into the memo; Close is enabled when it has finished.
// "Abbrechen" does not stop the PBX run: the memo tells it and the window closes with Cancel at the end.
class TFormUploadTraceSettings : public QDialog {
    Q_OBJECT
public:
    TFormUploadTraceSettings(const TraceReadBackRequest& request, QWidget* owner = nullptr);
    ~TFormUploadTraceSettings() override;

    void ReadBackTraceSettings();
    void BtnSaveClick();
    void BtnCancelClick();
    QStringList MemoLines() const;
    const TraceReadBackOutcome& Outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TFormUploadTraceSettings> ui;
    TraceReadBackRequest request_;
    TraceReadBackOutcome outcome_;
    bool started_ = false;
    bool running_ = false;
    bool cancelled_ = false;
};

} // namespace cordavo
