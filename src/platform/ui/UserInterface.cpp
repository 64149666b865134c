/*
 * Decides which interface a caller of Ui() reaches. On the application's thread that is the
 * installed one; on a worker run's thread it is a forwarding object that passes each call through
 * RunOnAppThread and waits for the answer. Both paths read the plain pointer g_ui, which is not
 * owned, so an installed interface must outlive its use.
 */
#include "platform/ui/UserInterface.h"

#include "platform/ui/RuleUserInterface.h"
#include "platform/ui/WorkerRun.h"

#include <memory>

namespace cordavo {

namespace {
UserInterface* g_ui = nullptr;

// The installed interface as seen from a worker run: each call runs on the application's thread while the run
// waits. A run that was abandoned gets the answers of the rule interface, without a person.
class HandOverUserInterface : public UserInterface {
public:
    int ShowMessage(const MessageRequest& request) override {
        // Shared with the queued call, which may still write the answer after an abandoned run has
        // left this function.
        auto answer = std::make_shared<int>(0);
        // Inside the call Ui() is evaluated on the application's thread, so it gives the installed
        // interface and not this object again.
        if (RunOnAppThread([answer, request] { *answer = Ui().ShowMessage(request); })) return *answer;
        return RuleUserInterface::RuleAnswer(request);
    }
    QString ChooseFile(const FileRequest& request) override {
        auto chosen = std::make_shared<QString>();
        if (RunOnAppThread([chosen, request] { *chosen = Ui().ChooseFile(request); })) return *chosen;
        return QString();
    }
    QString ChooseFolder(const QString& caption, const QString& startFolder) override {
        auto chosen = std::make_shared<QString>();
        if (RunOnAppThread(
                [chosen, caption, startFolder] { *chosen = Ui().ChooseFolder(caption, startFolder); }))
            return *chosen;
        return QString();
    }
    bool PromptText(const QString& caption, const QString& label, QString& value, bool secret) override {
        struct Answer {
            QString value;
            bool ok = false;
        };
        auto answer = std::make_shared<Answer>();
        answer->value = value;
        if (!RunOnAppThread([answer, caption, label, secret] {
                answer->ok = Ui().PromptText(caption, label, answer->value, secret);
            }))
            return false;
        // On cancel or abandonment the caller's text stays as it was.
        if (answer->ok) value = answer->value;
        return answer->ok;
    }
    void BeginProgress(const QString& caption, const QString& text, int maximum) override {
        RunOnAppThread([caption, text, maximum] { Ui().BeginProgress(caption, text, maximum); });
    }
    bool UpdateProgress(int value, const QString& text) override {
        auto go = std::make_shared<bool>(true);
        if (!RunOnAppThread([go, value, text] { *go = Ui().UpdateProgress(value, text); })) return false;
        // A stop requested on the run ends the work even when the interface says to go on.
        return *go && !WorkStopRequested();
    }
    void EndProgress() override {
        RunOnAppThread([] { Ui().EndProgress(); });
    }
    void ShowList(const QString& caption, const QStringList& lines) override {
        if (!RunOnAppThread([caption, lines] { Ui().ShowList(caption, lines); }))
            UserInterface::ShowList(caption, lines);
    }
    void BringAppToFront() override {
        RunOnAppThread([] { Ui().BringAppToFront(); });
    }
    // Read directly, without a hand-over to the other thread.
    bool IsInteractive() const override { return g_ui && g_ui->IsInteractive(); }
};
} // namespace

void UserInterface::ShowList(const QString& caption, const QStringList& lines) {
    MessageRequest r;
    r.kind = MessageKind::Error;
    r.caption = caption;
    r.text = lines.join('\n');
    ShowMessage(r);
}

UserInterface& Ui() {
    static RuleUserInterface fallback;
    // With nothing installed, worker threads get the fallback too.
    if (!g_ui) return fallback;
    static HandOverUserInterface handOver;
    return OnWorkerRunThread() ? handOver : *g_ui;
}

void InstallUserInterface(UserInterface* ui) {
    g_ui = ui;
}

bool AskYesNo(const QString& caption, const QString& text) {
    MessageRequest r;
    r.kind = MessageKind::Confirmation;
    r.caption = caption;
    r.text = text;
    r.buttons = BtnYes | BtnNo;
    // The rule interface picks the default button, so an unattended run answers yes.
    r.defaultButton = BtnYes;
    return Ui().ShowMessage(r) == BtnYes;
}

} // namespace cordavo
