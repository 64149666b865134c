#pragma once
#include "platform/ui/UserInterface.h"

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QMessageBox;
class QPlainTextEdit;
class QProgressDialog;
class QWidget;

namespace cordavo {

// A message too long for a message box: its text in a list that scrolls, the question (the last paragraph)
// below it with the buttons, resizable and never larger than the screen. exec() gives the pressed button as
// a QMessageBox does.
class LongMessageWindow : public QDialog {
    Q_OBJECT
public:
    LongMessageWindow(const MessageRequest& request, QWidget* parent = nullptr);
    QSize sizeHint() const override;

private:
    QPlainTextEdit* list_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QSize wanted_;
};

// Message boxes, file and folder choices, prompts and progress as Qt dialogs.
class QtUserInterface : public UserInterface {
public:
    int ShowMessage(const MessageRequest& request) override;
    QString ChooseFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& caption, const QString& startFolder) override;
    bool PromptText(const QString& caption, const QString& label, QString& value, bool secret) override;
    void BeginProgress(const QString& caption, const QString& text, int maximum) override;
    bool UpdateProgress(int value, const QString& text) override;
    void EndProgress() override;
    void ShowList(const QString& caption, const QStringList& lines) override;
    void BringAppToFront() override;
    // Would the box grow beyond the screen?
    static bool TooLongForBox(const QMessageBox& box);

private:
    static QWidget* parentWidget();
    QPointer<QProgressDialog> progress_;
};

} // namespace cordavo
