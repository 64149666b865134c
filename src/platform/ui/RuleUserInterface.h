#pragma once
#include "platform/ui/UserInterface.h"

#include <QStringList>
#include <functional>

namespace cordavo {

// Answers without a person, for unattended runs: every message is collected (and handed to an optional sink,
// such as the trace log); a message is answered with its default button, else OK, else Cancel, else No; file,
// folder and text prompts are cancelled.
class RuleUserInterface : public UserInterface {
public:
    int ShowMessage(const MessageRequest& request) override;
    QString ChooseFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& caption, const QString& startFolder) override;
    bool PromptText(const QString& caption, const QString& label, QString& value, bool secret) override;
    void BeginProgress(const QString&, const QString&, int) override {}
    bool UpdateProgress(int, const QString&) override { return true; }
    void EndProgress() override {}
    bool IsInteractive() const override { return false; }

    const QStringList& Messages() const { return messages_; }
    void ClearMessages() { messages_.clear(); }
    void SetSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }

    static int RuleAnswer(const MessageRequest& request);

private:
    void record(const QString& line);
    QStringList messages_;
    std::function<void(const QString&)> sink_;
};

} // namespace cordavo
