#include "gui/link/LinkWindows.h"

#include "core/app/MessageBox.h"
#include "core/app/Settings.h"
#include "core/app/Translation.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormEdit.h"
#include "gui/link/FormPsw.h"
#include "gui/link/FormTerminal.h"

#include <QApplication>

namespace cordavo {

bool OpenPbxSession(TFormMain* main, TLinkora* link) {
    if (!link) link = ProgramLink();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    delete FormPsw;
    FormPsw = new TFormPsw(main, link);
    QApplication::restoreOverrideCursor();
    if (FormPsw->exec() != QDialog::Accepted) return false;

    bool opened = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool usable = true;
    if (!link->Active) {
        link->SetActive(true);
        if (!link->Active) {
            ShowMsg(link->IsNotAvailable() ? Translate("Komponente Linkora ist nicht verfügbar!")
                                           : Translate("Fehler beim Öffnen von Komponente Linkora"),
                    MsgError, BtnOk, false);
            usable = false;
        }
    }
    if (usable) {
        link->Stop = false;
        if (FormPsw->TakeOverConnection) {
            link->ConnectByDialog();
            opened = link->IsConnected();
        } else {
            // A hold whose log-on the PBX refused is no session: it is given up again.
            opened = link->HoldSession() && link->IsLoggedOn();
            if (!opened) link->ReleaseSession();
        }
        if (!opened) ShowMsg(Translate("Fehler beim Öffnen von Komponente Linkora"), MsgError, BtnOk, false);
    }
    if (opened && main) main->SetSessionOpenedState();
    if (main) {
        main->activateWindow();
        main->raise();
    }
    QApplication::restoreOverrideCursor();
    return opened;
}

void ShowTerminal(TFormMain* main) {
    if (FormAMO && FormAMO->isVisible()) return;
    if (!FormTerminal) new TFormTerminal(main);
    FormTerminal->show();
    FormTerminal->raise();
}

void ShowBatchEditor(TFormMain* main) {
    if (!FormEdit) new TFormEdit(main);
    FormEdit->show();
    FormEdit->raise();
}

void ShowBatchRunner(TFormMain* main) {
    FormAMO = new TFormAMO(main);
    FormAMO->exec();
}

void KeepLinkWindowSettings(MainSettings& settings) {
    // As stored by the windows when they closed, with the reader's rules for missing and odd values.
    const MainSettings stored = ReadMainSettings();
    settings.BatchRunnerWidth = stored.BatchRunnerWidth;
    settings.BatchRunnerHeight = stored.BatchRunnerHeight;
    settings.Polling = stored.Polling;
    settings.TerminalWidth = stored.TerminalWidth;
    settings.TerminalHeight = stored.TerminalHeight;
    settings.TerminalSplit = stored.TerminalSplit;
}

void WireLinkCommands(TFormMain* main) {
    if (!FormAMO) new TFormAMO(main);
    for (const char* name : {"VerbindungOeffnen", "BtnLogonOpen", "BtnLogonClose"})
        main->WireCommand(name, [main] { OpenPbxSession(main); });
    for (const char* name : {"VerbindungSchliessen", "BtnLogoffOpen", "BtnLogoffClose"})
        main->WireCommand(name, [main] { main->VerbindungSchliessenClick(); });
    for (const char* name : {"mnuTerminal", "BtnTerminal"})
        main->WireCommand(name, [main] { ShowTerminal(main); });
    for (const char* name : {"mnuAMOexec", "BtnExecAMO"})
        main->WireCommand(name, [main] { ShowBatchRunner(main); });
    for (const char* name : {"mnuAMOedit", "BtnEditAMO"})
        main->WireCommand(name, [main] { ShowBatchEditor(main); });
}

} // namespace cordavo
