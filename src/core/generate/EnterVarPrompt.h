#pragma once
#include <QString>

namespace cordavo {

// The prompt for a placeholder the table does not know. Shown through the user interface: an unattended run
// answers it empty (and records that in its messages), so a generation never waits for nobody.
class TFormEnterVar {
public:
    QString LabelText1;
    QString LabelText2;
    QString EditVar;

    // Sets the two labels in the command language: 0 German, 1 English; any other value leaves them.
    void Prepare(int amoLanguage, const QString& name);
    // Empties EditVar, asks, and gives what was typed (empty when nothing was, or the prompt was cancelled).
    QString ShowModal();
};

} // namespace cordavo
