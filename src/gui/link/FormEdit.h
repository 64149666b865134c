#pragma once
#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace Ui {
class TFormEdit;
}

class QPrinter;

namespace cordavo {

// Plain text editor for batch files: asks for a file when it appears, edits, saves, prints, and asks before
// unsaved changes are dropped.
class TFormEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormEdit(QWidget* parent = nullptr);
    ~TFormEdit() override;

    QString CurrentFile() const { return fileName_; }

    void FormShow();
    void FormPaint();
    bool OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    bool NewFile();
    // True when the window may close.
    bool FormCloseQuery();
    void mnuPrintClick();
    void mnuPrinterSetupClick();
    // Asks for a text and selects its next occurrence, from the top again when none follows the cursor.
    void FindText();
    // Writes the text (or, when the printer's range is the selection, the selected text) to the printer.
    void PrintTo(QPrinter& printer);
    // Whether the print dialog may offer "selection".
    bool CanPrintSelection() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The question about unsaved changes; false when the action must not go on (Cancel, or Yes and the save
    // was not completed).
    bool askToSaveChanges();
    bool writeTo(const QString& fileName);
    QString startFolder() const;
    void rememberFolder(const QString& fileName);

    std::unique_ptr<Ui::TFormEdit> ui;
    QString fileName_;
    bool openAtPaint_ = false;
    std::unique_ptr<QPrinter> printer_;
    QString lastFind_;
};

} // namespace cordavo
