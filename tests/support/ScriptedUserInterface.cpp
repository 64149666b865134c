/*
 * Stands in for the user: messages are recorded, and whatever needs a choice takes the next answer
 * from one queue shared by messages and prompts. Answers must therefore be queued in the order the
 * questions will come. Their kind is not checked, so an answer queued for a button but met by a
 * text prompt is accepted with an empty text.
 */
#include "support/ScriptedUserInterface.h"

#include <QTest>

namespace cordavo::test {

namespace {
// The one installed last: a fixture that makes its next interface before letting go of the one before
// (`ui_ = std::make_unique<...>()`) keeps the new one installed.
ScriptedUserInterface* g_installed = nullptr;
} // namespace

ScriptedUserInterface::ScriptedUserInterface() {
    g_installed = this;
    InstallUserInterface(this);
}

ScriptedUserInterface::~ScriptedUserInterface() {
    if (g_installed != this) return;
    g_installed = nullptr;
    InstallUserInterface(nullptr);
}

QStringList ScriptedUserInterface::Texts() const {
    QStringList t;
    for (const Record& r : messages_)
        t << r.text;
    return t;
}

bool ScriptedUserInterface::take(const QString& what, Answer& answer) {
    if (answers_.empty()) {
        // Recording the failure need not end the test function, so the callers still get false and
        // return a cancelling value.
        QTest::qFail(qPrintable("unexpected question: " + what), __FILE__, __LINE__);
        return false;
    }
    answer = answers_.front();
    answers_.pop_front();
    return true;
}

int ScriptedUserInterface::ShowMessage(const MessageRequest& request) {
    messages_.push_back(
        Record{request.kind, request.caption, request.text, request.buttons, request.defaultButton});
    // OK and Help leave nothing to decide: OK with Help returns at once, while OK with Cancel, or
    // any custom button, needs a queued answer.
    const bool question = !request.customButtons.isEmpty() || (request.buttons & ~(BtnOk | BtnHelp)) != 0;
    if (!question) return BtnOk;
    Answer a;
    if (!take(request.text, a)) return request.customButtons.isEmpty() ? BtnCancel : 0;
    return a.button;
}

void ScriptedUserInterface::ShowList(const QString& caption, const QStringList& lines) {
    messages_.push_back(Record{MessageKind::Error, caption, lines.join('\n'), BtnOk, 0, true});
}

QString ScriptedUserInterface::ChooseFile(const FileRequest& request) {
    fileRequests_ << request;
    Answer a;
    if (!take("file: " + request.caption, a) || !a.accept) return QString();
    return a.text;
}

QString ScriptedUserInterface::ChooseFolder(const QString& caption, const QString&) {
    Answer a;
    if (!take("folder: " + caption, a) || !a.accept) return QString();
    return a.text;
}

bool ScriptedUserInterface::PromptText(const QString& caption, const QString& label, QString& value, bool) {
    Answer a;
    if (!take("prompt: " + caption + " " + label, a) || !a.accept) return false;
    value = a.text;
    return true;
}

bool ScriptedUserInterface::UpdateProgress(int, const QString&) {
    ++progressUpdates_;
    // The call has been counted already: with stopAt_ at 3, the first two calls return true and
    // the later ones false.
    return stopAt_ == 0 || progressUpdates_ < stopAt_;
}

} // namespace cordavo::test
