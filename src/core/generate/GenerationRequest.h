#pragma once
#include "core/base/Feedback.h"
#include "core/generate/EnterVarPrompt.h"
#include "core/generate/GenerationSwitches.h"
#include "platform/ui/UserInterface.h"

#include <QString>
#include <functional>

namespace cordavo {

class ProgramSettings;

// Asks for the file a batch is saved into (the request proposes folder and name); empty when none was chosen.
using BatchFileChoice = std::function<QString(const FileRequest& request)>;

// What the caller of a batch decides before the run and how the run reaches whoever started it. A window
// fills it with its feedback, its file choice and its prompt; left as it is, the run tells nobody (what it
// says is kept in Fb), answers every question by its default, saves into no file and leaves an unknown
// placeholder empty.
struct GenerationRequest {
    Feedback Fb; // what the run tells and asks, in order
    BatchFileChoice ChooseFile;
    VariablePrompt PromptVariable;
    // Remembers the folder of a batch saved into a chosen file; unset: nothing is remembered.
    ProgramSettings* Settings = nullptr;
    GenerationSwitches Switches;
    // The user's language (0 German, 1 English) for the texts that come in both.
    int Language = 0;
    // The upgrade dialog generates a node of a network: the board section writes the network's node table
    // and dial plan in place of the node's own.
    bool ForUpgrade = false;
    // A first generation started from a launch file with v3ToV7=True also writes the upgrade batch.
    bool UpgradeBatch = false;

    // The file ChooseFile gives; empty without one.
    QString ChosenFile(const FileRequest& request) const {
        return ChooseFile ? ChooseFile(request) : QString();
    }
    // Keeps the folder of chosen as the next proposal; an unchanged one is not written again (each write of
    // the settings file is a sync to the disk).
    void RememberBatchFolder(const QString& chosen) const;
};

// The errors told through fb so far: a batch routine tells a failure nobody told yet, once.
qsizetype ErrorsTold(const Feedback& fb);

} // namespace cordavo
