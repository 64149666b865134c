#include "gui/app/LinkWindows.h"

#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/link/LinkMessages.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormEdit.h"
#include "gui/link/FormPsw.h"
#include "gui/link/FormTerminal.h"
#include "ui_FormMain.h"

#include <QApplication>
#include <memory>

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
                    MessageKind::Error, BtnOk, false);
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
        ShowMsg(reason.isEmpty() ? Translate("Fehler beim Öffnen von Komponente Linkora") : reason,
                MessageKind::Error, BtnOk, false);
    }
    return opened;
}
} // namespace

bool OpenPbxSession(TFormMain* main, TLinkora* link) {
    if (!link) link = ProgramLink();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A new log-on window each time; the main window keeps the last one, without it this call does.
    std::unique_ptr<TFormPsw> unowned;
    TFormPsw* psw = main ? main->Windows().Keep(new TFormPsw(main, link))
                         : (unowned = std::make_unique<TFormPsw>(nullptr, link)).get();
    bool opened = false;
    psw->Attempt = [&opened, link, psw] {
        opened = TryOpenSession(link, psw->TakeOverConnection);
        return opened;
    };
    QApplication::restoreOverrideCursor();
    psw->exec();
    psw->Attempt = nullptr;
    if (opened && main) main->SetSessionOpenedState();
    if (main) {
        main->activateWindow();
        main->raise();
    }
    return opened;
}

void ShowTerminal(TFormMain* main) {
    const TFormAMO* runner = main->Windows().Find<TFormAMO>();
    if (runner && runner->isVisible()) return;
    TFormTerminal* terminal = main->Windows().Get<TFormTerminal>();
    terminal->show();
    terminal->raise();
}

void ShowBatchEditor(TFormMain* main) {
    TFormEdit* editor = main->Windows().Get<TFormEdit>();
    editor->show();
    editor->raise();
}

void ShowBatchRunner(TFormMain* main) {
    main->Windows().Get<TFormAMO>()->exec();
}

void KeepLinkWindowSettings(MainSettings& settings) {
    // As stored by the windows when they closed, with the reader's rules for missing and odd values.
    const MainSettings stored = Program().Settings().ReadMain();
    settings.BatchRunnerWidth = stored.BatchRunnerWidth;
    settings.BatchRunnerHeight = stored.BatchRunnerHeight;
    settings.Polling = stored.Polling;
    settings.TerminalWidth = stored.TerminalWidth;
    settings.TerminalHeight = stored.TerminalHeight;
    settings.TerminalSplit = stored.TerminalSplit;
}

void WireLinkCommands(TFormMain* main) {
    main->Windows().Get<TFormAMO>();
    // Whatever changes the link (a run, a lost session, a window), the tool bar tells it at once.
    QObject::connect(ProgramLink(), &TLinkora::StateChanged, main, [main] { main->ShowLinkState(); });
    const Ui::TFormMain& form = main->Form();
    main->WireCommand(form.VerbindungOeffnen, [main] { OpenPbxSession(main); });
    for (QToolButton* button : {form.BtnLogonOpen, form.BtnLogonClose})
        main->WireCommand(button, [main] { OpenPbxSession(main); });
    main->WireCommand(form.VerbindungSchliessen, [main] { main->VerbindungSchliessenClick(); });
    for (QToolButton* button : {form.BtnLogoffOpen, form.BtnLogoffClose})
        main->WireCommand(button, [main] { main->VerbindungSchliessenClick(); });
    main->WireCommand(form.mnuTerminal, [main] { ShowTerminal(main); });
    main->WireCommand(form.BtnTerminal, [main] { ShowTerminal(main); });
    main->WireCommand(form.mnuAMOexec, [main] { ShowBatchRunner(main); });
    main->WireCommand(form.BtnExecAMO, [main] { ShowBatchRunner(main); });
    main->WireCommand(form.mnuAMOedit, [main] { ShowBatchEditor(main); });
    main->WireCommand(form.BtnEditAMO, [main] { ShowBatchEditor(main); });
}

} // namespace cordavo
