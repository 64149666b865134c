/*
 * Builds a generation request whose callbacks lead to the user interface and whose options come
 * from the running program.
 */
#include "support/GenerationRequests.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"

namespace cordavo::test {

GenerationRequest AskingRequest() {
    GenerationRequest request;
    request.Fb = UserFeedback();
    // Ui() is looked up when the callback runs, so an interface installed after this call still
    // gets the question.
    request.ChooseFile = [](const FileRequest& file) { return Ui().ChooseFile(file); };
    request.PromptVariable = [](const QString& caption, const QString& label, QString& value) {
        return Ui().PromptText(caption, label, value);
    };
    // A pointer, not a copy: the request must not outlive the program's settings.
    request.Settings = &Program().Settings();
    request.Switches = GenerationSwitchesOf(Program());
    request.Language = Program().LanguageIndex;
    return request;
}

} // namespace cordavo::test
