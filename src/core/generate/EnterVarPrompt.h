#pragma once
#include <QString>

namespace cordavo {

// The prompt for a placeholder the table does not know, shown through the user interface. An unattended run
// is never asked: its generation fails instead (a guessed empty value would make a malformed command).
class TFormEnterVar {
public:
    QString LabelText1;
    QString LabelText2;
    QString EditVar;

    // Sets the two labels in the command language: 0 German, 1 English; any other value leaves them.
    void Prepare(int amoLanguage, const QString& name);
    // Empties EditVar, asks, and gives in value what was typed (empty when nothing was, or the prompt was
    // cancelled). False, without asking, when the run has no person at it.
    bool ShowModal(QString& value);
};

} // namespace cordavo
