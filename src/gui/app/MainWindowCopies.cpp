// The main window's side of the running copies and of the switch to the other build.
#include "core/app/SiblingProgram.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTime>

namespace cordavo {

namespace {
void trace(const QString& text) {
    if (Program().IsSwitchSet(Switch::Trace)) TraceLine(text);
}

QString ownHandle() {
    return QString::number(QCoreApplication::applicationPid());
}
} // namespace

void TFormMain::ListenToCopies() {
    copies_.Listen([this](const QString& sender, int command) { BroadcastReceived(sender, command); },
                   [](const QString& text) { trace(text); });
}

void TFormMain::copyTrace(const QString& literal) {
    trace(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + "/" + windowTitle() +
          literal);
}

void TFormMain::BroadcastReceived(const QString& sender, int command) {
    if (sender == copies_.Id()) return;
    HandleBroadcast(command);
}

void TFormMain::HandleBroadcast(int command) {
    switch (command) {
    case CopyShow:
        show();
        copyTrace("  ZDVMSG_SHOW_APPL");
        // This copy is the one shown: every other copy hides.
        copies_.Broadcast(CopyHide);
        copyTrace("  SendMessage(,," + ownHandle() + ",ZDVMSG_HIDE_APPL)");
        break;
    case CopyHide:
        hide();
        copyTrace("  ZDVMSG_HIDE_APPL");
        break;
    case CopyClose:
        copyTrace("  ZDVMSG_CLOSE_APPL");
        StateSaved = true;
        SaveStateOnExit();
        close();
        break;
    default:
        break;
    }
}

bool TFormMain::StartSiblingProgram(const QString& exeName) {
    const QString parameters = SiblingParameterText(Program().Arguments.join(' '), Program().LanguageIndex);
    const QString program = GetProgramDir() + exeName;
    // Saved before the other build starts, so it reads what this copy has just written.
    StateSaved = true;
    SaveStateOnExit();
    trace("ShellExecute(" + program + "," + parameters + ")");
    const int result = StartSiblingBuild(program, parameters);
    const bool started = result > 32;
    if (!started) ShowMsg(ShellStartErrorText(result) + "\n" + program, MessageKind::Error, BtnOk, false);
    close();
    return started;
}

} // namespace cordavo
