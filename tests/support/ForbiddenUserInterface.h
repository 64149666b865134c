#pragma once
#include "platform/ui/UserInterface.h"

#include <QStringList>

namespace cordavo::test {

// A user interface nobody may use: a core routine that should report through its outcome and its Feedback
// shows or asks nothing. Every call is recorded (and answered as if cancelled), so the test can name what
// reached it; Calls() must stay empty. Installs itself for its lifetime.
class ForbiddenUserInterface : public UserInterface {
public:
    ForbiddenUserInterface();
    ~ForbiddenUserInterface() override;

    const QStringList& Calls() const { return calls_; }

    int ShowMessage(const MessageRequest& request) override;
    void ShowList(const QString& caption, const QStringList& lines) override;
    QString ChooseFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& caption, const QString& startFolder) override;
    bool PromptText(const QString& caption, const QString& label, QString& value, bool secret) override;
    void BeginProgress(const QString& caption, const QString& text, int maximum) override;
    bool UpdateProgress(int value, const QString& text) override;
    void EndProgress() override;
    bool IsInteractive() const override { return false; }

private:
    QStringList calls_;
    UserInterface* previous_ = nullptr;
};

} // namespace cordavo::test
