// The upgrade dialog's path to the other build's cordless generation (cordavo3 to QMX V7.0).
#include "core/app/SiblingLaunch.h"
#include "core/app/UpgradeHandOver.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "gui/base/WindowGeneration.h"
#include "gui/environment/FormUpgrade.h"

#include <QApplication>

namespace cordavo {

// The checks run from harmless to final: the other program must be there, the copy must succeed
// and an erase file must be chosen before the node is handed over.
void TFormUpgrade::UpgradeToOtherGeneration(int pbxCode, int cordlessCode) {
    const QString program = GetProgramDir() + QString::fromLatin1(Program().Profile().OtherGenerationProgram);
    // Nothing is copied or changed for a build that is not there.
    if (const QString fault = SiblingProgramFault(program); !fault.isEmpty()) {
        ShowMsg(
            Translate("Das Programm für die neue Cordless-Version konnte nicht gestartet werden. Die Anlage "
                      "behält ihre Versionen.") +
                "\n" + fault,
            MessageKind::Error, BtnOk, false);
        return;
    }
    const QString copy = UpgradeCopyName(session_.Name());
    Feedback fb = UserFeedback();
    // A failed copy ends the upgrade before an erase file is asked for; this method adds no
    // message of its own.
    if (!CopyNodeForUpgrade(session_.Name(), copy, fb)) return;
    ShowMsg(Translate("Datenbank ist kopiert zu") + " " + copy, MessageKind::Information, BtnOk, false);

    const QString erase = ChooseUpgradeBatch("Löschstapel speichern unter...", "ERASE.AMO");
    if (erase.isEmpty()) return; // the copy stays, the node keeps its versions

    UpgradeHandOverRequest request;
    request.nodeFolder = session_.Path();
    request.nodeName = session_.Name();
    request.eraseFile = erase;
    request.pbxCode = pbxCode;
    request.cordlessCode = cordlessCode;
    request.programFile = program;
    request.workDir = GetWorkDir();
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    // The row comes first: a window at x 40, y 25 gives "25x40". Without a parent the position
    // stays unset.
    if (main) request.mainPosition = QString::number(main->y()) + "x" + QString::number(main->x());
    request.newBatchFile = Program().NewBatchFile;
    // Both callbacks are tested because calling an empty std::function throws. AfterUpgrade runs
    // before the node is released.
    request.releaseNode = [this] {
        if (AfterUpgrade) AfterUpgrade();
        if (ReleaseNode) ReleaseNode();
    };
    // Painting and timers go on during the wait, in turns of at most 20 ms, while clicks and keys
    // stay queued.
    request.whileWaiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); };
    GenerationRequest generation = WindowGenerationRequest();
    setEnabled(false);
    const UpgradeHandOverOutcome outcome = HandUpgradeToOtherGeneration(request, generation);
    setEnabled(true);
    // An outcome that is neither Ok nor carries an error text ends without a message.
    if (outcome.Ok())
        ShowMsg(Translate("Generierung abgeschlossen"), MessageKind::Information, BtnOk, false);
    else if (!outcome.error.isEmpty())
        ShowMsg(outcome.error, MessageKind::Error, BtnOk, false);
}

} // namespace cordavo
