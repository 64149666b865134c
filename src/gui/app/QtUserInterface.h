#pragma once
#include "platform/ui/UserInterface.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace cordavo {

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

private:
    static QWidget* parentWidget();
    QPointer<QProgressDialog> progress_;
};

} // namespace cordavo
