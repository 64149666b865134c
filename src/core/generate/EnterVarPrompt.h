#pragma once
#include <QString>

#include <functional>

namespace cordavo {

// Asks for the value of a placeholder the table does not know (caption, label, the value typed); false when
// the prompt was cancelled.
using VariablePrompt = std::function<bool(const QString& caption, const QString& label, QString& value)>;

// The prompt for a placeholder the table does not know. It asks through the prompt its generator's caller
// handed in; without one (an unattended run) the value is empty, so a generation never waits for nobody.
class TFormEnterVar {
public:
    QString LabelText1;
    QString LabelText2;
    QString EditVar;
    VariablePrompt Prompt;

    // Sets the two labels in the command language: 0 German, 1 English; any other value leaves them.
    void Prepare(int amoLanguage, const QString& name);
    // Empties EditVar, asks, and gives what was typed (empty when nothing was, or the prompt was cancelled).
    QString ShowModal();
};

} // namespace cordavo
