/*
 * Runs a network generation from the network window, with the generation itself on a worker and
 * every dialog on the application thread. All the buttons end in RunFromWindow, which differs for
 * them only in the kind of run and in whether the whole network or the marked nodes are meant. It
 * asks its questions first, then has WindowRequest copy the window's state and add callbacks for
 * the worker, and shows the outcome after the work has ended. Either window may disappear while a
 * dialog or the work is running, so both are watched through QPointer.
 */
#include "gui/app/NetGenerationCommands.h"

#include "core/app/NetGeneration.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/app/FormMain.h"
#include "gui/base/WindowGeneration.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FrmNetGenResult.h"
#include "platform/files/Paths.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTextEdit>

namespace cordavo {

namespace {

// The two halves are translated separately and joined by a blank, so each is looked up under its
// own text. Only Yes gives true.
bool AskDialPlanCommands() {
    const QString text =
        Translate("Sollen AE-WABE und LOE-WABE Kommandos generiert werden bei einer Vernetzung "
                  "von Systemen mit verdeckter Numerierung") +
        " " +
        Translate("die entweder alle VNR aktiv gesetzt haben oder bei Netzwerken wo nur ein Teil "
                  "der Systeme VNR aktiv gesetzt haben?");
    return ShowMsg(text, MessageKind::Confirmation, BtnYes | BtnNo, false) == BtnYes;
}

// The request of a run from the window: what this build is, what the user answered and how the run reaches
// the windows from its thread.
NetGenerationRequest WindowRequest(TFormMain* main, TFormNet& window, NetGenerationKind kind, bool whole) {
    NetGenerationRequest r;
    r.program = &Program();
    r.kind = kind;
    r.wholeNetwork = whole;
    r.netDir = window.CurrentNetDir;
    r.netName = window.CurrentNetName;
    // The selection is taken now, together with the other window values, so the worker reads them
    // from the request and not from widgets.
    r.marked = window.SelectedNodes();
    r.numbering = window.NumberingIndex();
    // Without the check box the network check counts as not wanted.
    r.checkNet = window.CbxCheckNet() && window.CbxCheckNet()->isChecked();
    const BuildProfile& build = Program().Profile();
    r.ownQmxVersion = build.OwnQmxVersion;
    r.otherProgram = GetProgramDir() + build.OtherGenerationProgram;
    r.otherTag = build.OtherGenerationTag;
    r.workDir = GetWorkingDir();
    // Top comes before left: a window at x 200 and y 100 gives "100x200".
    r.mainPosition = QString::number(main->y()) + "x" + QString::number(main->x());
    r.batchFolder = GetBatchDir();
    r.ChooseTargetDir = [](const QString& start) {
        QString chosen;
        // The answer is written into a local of the calling thread through a reference, so this
        // relies on RunOnAppThread returning only after the dialog has been answered.
        RunOnAppThread([&chosen, start] {
            chosen = Ui().ChooseFolder(Translate("Zielverzeichnis für die generierten AMO-Stapel"), start);
            // A cancelled dialog returns an empty text and leaves the remembered folder as it was.
            if (!chosen.isEmpty())
                Program().Settings().WriteString("SavePath", "Stapel", WithoutTrailingSlash(chosen));
        });
        return chosen;
    };
    r.StopRequested = [] { return WorkStopRequested(); };
    const QPointer<TFormMain> shown(main);
    r.OnMember = [shown](const QString& name) {
        RunOnAppThread([shown, name] {
            // Tested on the application thread, where windows are destroyed, so the window cannot
            // vanish between this test and its use.
            if (!shown) return;
            shown->ShowGeneratedNode(name);
            shown->SetProgress(Translate("Generiere Knoten:"), " " + name, 0);
        });
    };
    r.generation = WindowGenerationRequest();
    return r;
}

// The run beside the windows, its result list or box afterwards. askDialPlan and askPorts follow the
// buttons: a node-table run needs no dial-plan answer of its own but keeps the question as the others do.
void RunFromWindow(TFormMain* main, TFormNet& window, NetGenerationKind kind, bool whole) {
    // Refused with a beep while other long work is running or when no network is open. Nothing has
    // been changed yet, so there is nothing to undo.
    if (main->LongWorkRunning() || window.CurrentNetDir.isEmpty()) {
        QApplication::beep();
        return;
    }
    const QPointer<TFormNet> alive(&window);
    // Set before the first question, so the window counts as busy while the dialogs are open. Each
    // later exit clears it again, unless the window is gone.
    window.SetGenerationRunning(true);
    const bool wabeCommands = AskDialPlanCommands();
    bool adminPorts = false;
    if (TFormNetAdminPorts* ports = window.FormNetAdminPorts()) {
        ports->exec();
        // The first entry of the list, index 0, means yes. Without this dialog the value stays
        // false.
        adminPorts = ports->ItemIndex() == 0;
    }
    window.UpdateNGlob();
    NetGenerationRequest request = WindowRequest(main, window, kind, whole);
    request.wabeCommands = wabeCommands;
    request.adminPorts = adminPorts;
    NetGenerationOutcome out;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    main->ShowProgress();
    main->SetProgress(Translate("initialisiere..."), QString(), 0);
    const QPointer<TFormMain> shownMain(main);
    // The request and the outcome are locals captured by reference, so RunLongWork must not return
    // before the work has finished with them.
    const bool ran = main->RunLongWork([&request, &out] {
        try {
            out = RunNetGeneration(request);
        } catch (const WorkStopped&) {
            // The exception left RunNetGeneration before anything was assigned, so apart from this
            // mark the outcome still has its initial values.
            out.cancelled = true;
        }
    });
    QApplication::restoreOverrideCursor();
    if (shownMain) {
        shownMain->HideProgress();
        shownMain->HideGeneratedNode();
    }
    // From here on the window reference may only be used while this pointer is set.
    if (!alive) return;
    if (!ran) {
        window.SetGenerationRunning(false);
        return;
    }
    // A delta of marked nodes shows its lines without a summary in the title, and shows no box at
    // all when there are no lines. The other runs report their summary either way.
    const bool markedDelta = !whole && (kind == NetGenerationKind::Delta);
    // A failed check comes first: its lines go to the window's error list, and any result lines
    // are not shown.
    if (out.checkFailed) {
        window.ErrorLines = out.checkLines;
        window.ShowErrorList();
    } else if (!out.lines.isEmpty()) {
        TfrmNetGenResult result(&window);
        if (!markedDelta) result.setWindowTitle(result.windowTitle() + ":  " + Translate(out.Summary()));
        result.RichEdit1()->setPlainText(out.lines.join("\n"));
        result.exec();
    } else if (!markedDelta) {
        ShowMsg(Translate(out.Summary()), MessageKind::Information);
    }
    // Tested again because the dialogs above run their own event loop, in which the window may
    // have been destroyed.
    if (alive) window.SetGenerationRunning(false);
}

} // namespace

void BtnGenerateClick(TFormMain* main, TFormNet& window, bool nodeTableOnly) {
    RunFromWindow(main, window, nodeTableOnly ? NetGenerationKind::NodeTable : NetGenerationKind::First,
                  true);
}

void BtnGenerateDeltaClick(TFormMain* main, TFormNet& window, bool subscribersOnly) {
    RunFromWindow(main, window,
                  subscribersOnly ? NetGenerationKind::SubscriberDelta : NetGenerationKind::Delta, true);
}

void GenSingleNodeClick(TFormMain* main, TFormNet& window, bool nodeTableOnly) {
    RunFromWindow(main, window, nodeTableOnly ? NetGenerationKind::NodeTable : NetGenerationKind::First,
                  false);
}

// Shares its kind with the full delta and differs only in covering the marked nodes, which also
// makes its report quieter.
void BtnMarkedDeltaClick(TFormMain* main, TFormNet& window) {
    RunFromWindow(main, window, NetGenerationKind::Delta, false);
}

void BtnCancelClick(TFormMain* main) {
    if (main) main->StopLongWork();
}

// Only the generation actions are set, so actions filled in earlier by others are kept. The main
// window is held as a plain pointer and must outlive them.
void AddNetGenerationActions(NetWindowActions& actions, TFormMain* main) {
    actions.Generate = [main](TFormNet& w) { BtnGenerateClick(main, w, false); };
    actions.NodeTable = [main](TFormNet& w) { BtnGenerateClick(main, w, true); };
    actions.GenerateDelta = [main](TFormNet& w) { BtnGenerateDeltaClick(main, w, false); };
    actions.TlnDelta = [main](TFormNet& w) { BtnGenerateDeltaClick(main, w, true); };
    actions.GenSingleNode = [main](TFormNet& w) { GenSingleNodeClick(main, w, false); };
    actions.MarkedNodeTable = [main](TFormNet& w) { GenSingleNodeClick(main, w, true); };
    actions.MarkedDelta = [main](TFormNet& w) { BtnMarkedDeltaClick(main, w); };
    actions.CancelGeneration = [main](TFormNet&) { BtnCancelClick(main); };
}

} // namespace cordavo
