#include "gui/app/MainWindowLaunchRun.h"

#include "core/app/LaunchFile.h"
#include "core/app/NetMemberGeneration.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/GenerationSwitches.h"
#include "gui/app/BoardEditorCommands.h"
#include "gui/app/FormMain.h"
#include "gui/app/GenerationCommands.h"
#include "gui/db/ShownRun.h"
#include "platform/os/Clock.h"

#include <QApplication>

namespace cordavo {

LaunchRunHooks MainWindowLaunchHooks(TFormMain* form) {
    LaunchRunHooks hooks;
    hooks.PlaceMainWindow = [form](int top, int left) {
        // Shown first: the first show places the window as the settings say.
        if (!form->isVisible()) form->show();
        form->move(left, top);
    };
    hooks.HideMainWindow = [form] { form->hide(); };
    hooks.CloseMainWindow = [form] { form->close(); };
    hooks.OpenNodeDatabase = [](const QString& name) {
        // A launch-file run has nobody at the screen: a missing node folder is told, its row kept.
        ShownRun run;
        return OpenNodeDatabase(Program(), {name, Ui().IsInteractive(), CurrentNode(), &run.watch}, run.fb);
    };
    hooks.Generate = [form](bool first, bool v3ToV7) {
        return RunGenerationCommand(form, CurrentNode(), !first, v3ToV7);
    };
    hooks.GenerateNetwork = [](const QString& netName, const QString& databaseName, bool first,
                               const QString& fileName, bool wabeCommands) {
        GenerationRequest request;
        request.Fb = UserFeedback();
        request.Switches = GenerationSwitchesOf(Program());
        // The folder a whole-network run named; not the store, nor a file the program holds (the launch
        // file is the one this run's command line names).
        QString launchFile;
        GetSwitchValue("/SilentMode", launchFile);
        const QString refused = fileName.isEmpty()
                                    ? QString()
                                    : LaunchTargetRefusal(fileName, GetWorkingDir() + launchFile, true);
        if (!refused.isEmpty()) {
            request.Fb.Error(refused, false);
            return false;
        }
        return SilentGenerateNetMember(Program(), netName, databaseName, first, fileName, wabeCommands,
                                       request)
            .ok;
    };
    // The other build does not know the network upload: its run ends with the unknown command.
    if (!Program().Profile().IsOlderBuild())
        hooks.UploadNetwork = [](const QString& netDir) {
            Feedback fb; // unattended: nothing is asked, every message is a line of the run
            return RunDueMembers(netDir, CurrentClock().Now(), fb);
        };
    hooks.OpenDialog = [form](const QString& name) {
        if (name == QLatin1String("MODULES")) return OpenBoardEditor(form);
        return false;
    };
    return hooks;
}

void InstallLaunchRun(TFormMain* form, const QStringList* startMessages, LaunchRunResult* outcome) {
    form->RunLaunchFileHandler = [form, startMessages, outcome] {
        if (Program().IsSwitchSet(Switch::SilentMode))
            form->SplashPending = false; // no splash exists in this mode
        const LaunchRunResult result =
            RunLaunchFile(QApplication::arguments().mid(1), MainWindowLaunchHooks(form),
                          startMessages ? *startMessages : QStringList());
        if (outcome && result.ran) *outcome = result;
    };
}

} // namespace cordavo
