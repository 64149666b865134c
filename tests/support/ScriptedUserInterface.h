#pragma once
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

namespace cordavo::test {

// Answers from a queue and records every message. A question (a message with a choice, a file, folder or text
// prompt) with no queued answer fails the running test. Installs itself for its lifetime.
class ScriptedUserInterface : public UserInterface {
public:
    struct Record {
        MessageKind kind;
        QString caption;
        QString text;
        int buttons;
        int defaultButton = 0;
        bool list = false; // shown as an error list
    };
    struct Answer {
        int button = BtnOk; // for messages
        QString text;       // for file, folder and text prompts
        bool accept = true; // false: the prompt is cancelled
    };

    ScriptedUserInterface();
    ~ScriptedUserInterface() override;

    void AnswerButton(int button) { answers_.push_back(Answer{button, {}, true}); }
    void AnswerText(const QString& text, bool accept = true) {
        answers_.push_back(Answer{BtnOk, text, accept});
    }
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }

    const QList<Record>& Messages() const { return messages_; }
    // Every file dialog asked for, in order.
    const QList<FileRequest>& FileRequests() const { return fileRequests_; }
    QStringList Texts() const;
    void Clear() { messages_.clear(); }
    int ProgressUpdates() const { return progressUpdates_; }
    // Makes UpdateProgress answer "stop" from the n-th call on (0: never).
    void StopProgressAt(int n) { stopAt_ = n; }

    int ShowMessage(const MessageRequest& request) override;
    void ShowList(const QString& caption, const QStringList& lines) override;
    QString ChooseFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& caption, const QString& startFolder) override;
    bool PromptText(const QString& caption, const QString& label, QString& value, bool secret) override;
    void BeginProgress(const QString&, const QString&, int) override {}
    bool UpdateProgress(int, const QString&) override;
    void EndProgress() override {}
    // An unattended run's interface: nobody there to answer.
    void SetInteractive(bool interactive) { interactive_ = interactive; }
    bool IsInteractive() const override { return interactive_; }

private:
    bool take(const QString& what, Answer& answer);
    std::deque<Answer> answers_;
    QList<Record> messages_;
    QList<FileRequest> fileRequests_;
    int progressUpdates_ = 0;
    int stopAt_ = 0;
    bool interactive_ = true;
};

} // namespace cordavo::test
