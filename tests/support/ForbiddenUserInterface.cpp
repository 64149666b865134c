/*
 * Puts itself in place as the program's user interface and turns each request into one line of
 * text in calls_, in order of arrival. Nothing is displayed and no call waits, so a test runs on
 * and can print the lines afterwards.
 */
#include "support/ForbiddenUserInterface.h"

namespace cordavo::test {

ForbiddenUserInterface::ForbiddenUserInterface() {
    InstallUserInterface(this);
}

ForbiddenUserInterface::~ForbiddenUserInterface() {
    InstallUserInterface(nullptr);
}

// The caller gets NoButton, so it must cope with an answer that is none of its buttons.
int ForbiddenUserInterface::ShowMessage(const MessageRequest& request) {
    calls_ << "message: " + request.text;
    return NoButton;
}

void ForbiddenUserInterface::ShowList(const QString& caption, const QStringList& lines) {
    calls_ << "list: " + caption + ": " + lines.join(" | ");
}

QString ForbiddenUserInterface::ChooseFile(const FileRequest& request) {
    calls_ << "file: " + request.caption;
    return {};
}

QString ForbiddenUserInterface::ChooseFolder(const QString& caption, const QString&) {
    calls_ << "folder: " + caption;
    return {};
}

// The caller's value is left untouched, and false tells it that no text was entered.
bool ForbiddenUserInterface::PromptText(const QString& caption, const QString& label, QString&, bool) {
    calls_ << "prompt: " + caption + ": " + label;
    return false;
}

void ForbiddenUserInterface::BeginProgress(const QString& caption, const QString& text, int) {
    calls_ << "progress: " + caption + ": " + text;
}

bool ForbiddenUserInterface::UpdateProgress(int, const QString& text) {
    calls_ << "progress step: " + text;
    return true;
}

void ForbiddenUserInterface::EndProgress() {
    calls_ << "progress end";
}

} // namespace cordavo::test
