#include "gui/link/LinkWindows.h"

#include "core/app/MessageBox.h"
#include "core/app/Settings.h"
#include "core/app/Translation.h"
#include "core/link/LinkMessages.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormEdit.h"
#include "gui/link/FormPsw.h"
#include "gui/link/FormTerminal.h"

#include <QApplication>

namespace cordavo {

namespace {
// Opens the session the log-on dialog describes; a failure is told at once, with its reason.
bool TryOpenSession(TLinkora* link, bool takeOver) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!link->Active) {
        link->SetActive(true);
        if (!link->Active) {
            QApplication::restoreOverrideCursor();
            ShowMsg(link->IsNotAvailable() ? Translate("Komponente Linkora ist nicht verfügbar!")
                                           : Translate("Fehler beim Öffnen von Komponente Linkora"),
                    MsgError, BtnOk, false);
            return false;
        }
    }
    link->Stop = false;
    bool opened = false;
    // The log-on talks to the PBX: on the link thread, while the dialog keeps painting.
    RunOnLinkThread([&] {
        if (takeOver) {
            link->ConnectByDialog();
            opened = link->IsConnected();
            return;
        }
        // A connection left from a refused try is closed, so the chosen one is the one opened.
        if (link->IsConnected() && !link->SessionHeld) link->CloseConnection();
        // A hold whose log-on the PBX refused is no session: it is given up again.
        opened = link->HoldSession() && link->IsLoggedOn();
        if (!opened) link->ReleaseSession();
    });
    QApplication::restoreOverrideCursor();
    if (!opened) {
        const QString reason = LinkFailureText(*link);
        ShowMsg(reason.isEmpty() ? Translate("Fehler beim Öffnen von Komponente Linkora") : reason, MsgError,
                BtnOk, false);
    }
    return opened;
}
} // namespace

bool OpenPbxSession(TFormMain* main, TLinkora* link) {
    if (!link) link = ProgramLink();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    delete FormPsw;
    FormPsw = new TFormPsw(main, link);
    bool opened = false;
    FormPsw->Attempt = [&opened, link] {
        opened = TryOpenSession(link, FormPsw->TakeOverConnection);
        return opened;
    };
    QApplication::restoreOverrideCursor();
    FormPsw->exec();
    FormPsw->Attempt = nullptr;
    if (opened && main) main->SetSessionOpenedState();
    if (main) {
        main->activateWindow();
        main->raise();
    }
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
