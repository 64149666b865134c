// The main window's utility commands: working folder, registration batch, printer, debug log and the two
// indicators, and the switch to the other build.
#include "core/app/RegistrationBatch.h"
#include "core/app/SiblingProgram.h"
#include "core/app/WorkingFolder.h"
#include "core/base/CommandResult.h"
#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormTest.h"
#include "platform/files/Paths.h"
#include "ui_FormMain.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QShortcut>

namespace cordavo {

// Each menu item and tool button of a pair gets the same call, so both start the same sibling
// program. The loop at the end adds short cuts for three items that are also wired as ordinary
// commands.
void TFormMain::WireUtilityCommands() {
    WireCommand(ui->mnuExecZdvQmx3V0, [this] { StartSiblingProgram(kOlderBuildProgram); });
    WireCommand(ui->BtnExecZdvQmx3V0, [this] { StartSiblingProgram(kOlderBuildProgram); });
    WireCommand(ui->mnuExecZdvQmx7V0, [this] { StartSiblingProgram(kNewerBuildProgram); });
    WireCommand(ui->BtnExecZdvQmx7V0, [this] { StartSiblingProgram(kNewerBuildProgram); });
    WireCommand(ui->mnuWorkingDir, [this] { mnuWorkingDirClick(); });
    WireCommand(ui->mnuAnmeld, [this] { mnuAnmeldClick(); });
    WireCommand(ui->Dru1, [this] { PrinterSetup(); });
    WireCommand(ui->DebugLog, [this] { DebugLogClick(); });
    WireCommand(ui->mnuOptoffline, [this] { mnuOptofflineClick(); });
    WireCommand(ui->mnuTest, [this] { mnuTestClick(); });
    WireCommand(ui->itmDevOnly, [this] { itmDevOnlyClick(); });
    ui->DebugLog->setCheckable(true);
    // These items stay hidden, and Qt turns off the short cuts of hidden items; theirs work all the same.
    const std::pair<QAction*, void (TFormMain::*)()> hidden[] = {
        {ui->DebugLog, &TFormMain::DebugLogClick},
        {ui->mnuOptoffline, &TFormMain::mnuOptofflineClick},
        {ui->mnuTest, &TFormMain::mnuTestClick}};
    // The key is read from the item once, here, so a short cut given to the item later is not
    // followed. The window is the parent of each QShortcut and deletes it.
    for (const auto& [item, handler] : hidden) {
        auto* shortcut = new QShortcut(item->shortcut(), this);
        connect(shortcut, &QShortcut::activated, this, [this, item, handler] {
            // A visible item answers its own short cut, so this one then does nothing. All three
            // handlers toggle, and running one twice for a single key press would undo the change.
            if (!item->isVisible()) RunCommand([this, handler] { (this->*handler)(); });
        });
    }
}

// The change itself is done by ChangeWorkingFolder. This supplies the folder dialog and the step
// that leaves the database, which does nothing while no node is open.
void TFormMain::mnuWorkingDirClick() {
    WorkingFolderChange change;
    change.ChooseFolder = [](const QString& caption, const QString& start) {
        return Ui().ChooseFolder(caption, start);
    };
    change.LeaveDatabase = [] {
        if (CurrentNode()) LeaveNoDatabase();
    };
    Feedback fb = UserFeedback();
    ChangeWorkingFolder(Program(), change, fb);
}

void TFormMain::mnuAnmeldClick() {
    RegistrationBatchRequest request;
    // Without an open node the folder is passed empty, and the command still runs.
    request.NodeFolder = CurrentNode() ? CurrentNode()->Path() : QString();
    request.ChooseFile = [](const FileRequest& file) { return Ui().ChooseFile(file); };
    Feedback fb = UserFeedback();
    WriteRegistrationBatch(Program(), request, fb);
}

void TFormMain::PrinterSetup() {
    QPrinter printer;
    // The older program keeps no orientation: the dialog only, ZDV.INI stays as it is.
    const bool stored = Program().Profile().StoresPrinterOrientation;
    // A stored 1 means portrait and any other number landscape, while only 1 or 0 is written back.
    // A stored 5 therefore opens the dialog as landscape and, if left so, is stored as 0.
    if (stored)
        printer.setPageOrientation(Program().Settings().ReadInteger("Properties", "PrinterOrientation") == 1
                                       ? QPageLayout::Portrait
                                       : QPageLayout::Landscape);
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
    if (!stored) return;
    // Stored whether confirmed or not: the printer's orientation as it now is.
    Program().Settings().WriteInteger("Properties", "PrinterOrientation",
                                      printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 0);
}

// DebugLogEnabled decides which way the click goes, not the check mark: Qt flips the mark by
// itself when the item is triggered, but not when the short cut calls this. That is why every path
// sets the mark explicitly.
void TFormMain::DebugLogClick() {
    QAction* item = ui->DebugLog;
    if (!DebugLogEnabled) {
        QString error;
        // The file is opened before the flag is set, so DebugOut never writes to a log that failed
        // to open. After a failure the flag is still false and the next click tries again.
        if (!debugLog_.Open(WithTrailingSlash(GetWorkingDir()) + "debug.log", error)) {
            item->setChecked(false);
            ShowMsg(error, MessageKind::Error, BtnOk, false);
            return;
        }
        DebugLogEnabled = true;
        item->setChecked(true);
        ShowMsg("Debug Log eingeschaltet", MessageKind::Information, BtnOk, true);
    } else {
        // Cleared before the message and before Close, so text arriving while the box is open is
        // dropped and not written to a log about to be closed.
        DebugLogEnabled = false;
        item->setChecked(false);
        ShowMsg("Debug Log ausgeschaltet", MessageKind::Information, BtnOk, true);
        debugLog_.Close();
    }
}

// Callers need not test whether the log is on: while it is off the text is dropped.
void TFormMain::DebugOut(const QString& text) {
    if (DebugLogEnabled) debugLog_.WriteLine(text);
}

void TFormMain::mnuOptofflineClick() {
    // Flipped first, so the message below names the mode now in force.
    OfflineMode = !OfflineMode;
    ShowMsg(OfflineMode ? Translate("ZDV arbeitet jetzt im Offline-Modus")
                        : Translate("ZDV arbeitet nicht mehr im Offline-Modus"),
            MessageKind::Information, BtnOk, false);
}

void TFormMain::mnuTestClick() {
    TestMode = !TestMode;
    ShowMsg(TestMode ? Translate("ZDV arbeitet jetzt im Testmodus")
                     : Translate("ZDV arbeitet nicht mehr im Testmodus"),
            MessageKind::Information, BtnOk, false);
}

void TFormMain::itmDevOnlyClick() {
    TfrmTest window(this);
    window.exec();
}

} // namespace cordavo
