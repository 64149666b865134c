/*
 * Builds the question for an unknown placeholder and returns what was typed: Prepare fills the
 * labels that ShowModal joins into one text, so it has to run first.
 */
#include "core/generate/EnterVarPrompt.h"

#include "core/base/Translation.h"

namespace cordavo {

void TFormEnterVar::Prepare(int amoLanguage, const QString& name) {
    if (amoLanguage == 0) {
        LabelText1 = "Die Variable $" + name + "$ ist unbekannt.";
        LabelText2 = QString::fromUtf8("Bitte geben Sie den gewünschten Inhalt dieser Variable ein.");
    } else if (amoLanguage == 1) {
        LabelText1 = "The variable $" + name + "$ is unknown.";
        LabelText2 = "Please enter the content of this variable.";
    }
}

QString TFormEnterVar::ShowModal() {
    EditVar.clear();
    // The callback fills a local, so text typed before a cancel does not reach EditVar.
    QString answer;
    // A cancelled prompt leaves the edit field as it was: empty.
    if (Prompt && Prompt(Translate("Variable eingeben"), LabelText1 + "\n" + LabelText2, answer))
        EditVar = answer;
    return EditVar;
}

} // namespace cordavo
