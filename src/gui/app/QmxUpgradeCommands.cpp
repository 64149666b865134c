/*
 * Connects the upgrade, its undo and the optimiser to the main window, and supplies the upgrade
 * code with what it needs from the user interface. A click fetches the current node, packs its
 * path and the program's settings into a request and passes it on with a feedback object. That
 * feedback diverts questions that have captions of their own to ChoiceDialog and leaves the others
 * to the user's normal handler.
 */
#include "gui/app/QmxUpgradeCommands.h"

#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormMain.h"
#include "gui/link/OptimizeBrqb.h"
#include "ui_FormMain.h"

namespace cordavo {

MessageButton ChoiceDialog(const QString& message, MessageKind kind, int buttons,
                           const QStringList& captions) {
    struct Known {
        MessageButton button;
        const char* german;
        const char* english;
    };
    static const Known order[] = {
        {BtnYes, "&Ja", "&Yes"},
        {BtnNo, "&Nein", "&No"},
        {BtnOk, "OK", "OK"},
        {BtnCancel, "Abbrechen", "Cancel"},
        {BtnAbort, "&Abbrechen", "&Abort"},
        {BtnRetry, "&Wiederholen", "&Retry"},
        {BtnIgnore, "&Ignorieren", "&Ignore"},
    };
    const bool english = Program().LanguageIndex == 1;
    MessageRequest request;
    request.kind = kind;
    request.caption = english ? QStringLiteral("Confirmation") : QStringLiteral("Bestätigung");
    request.text = message;
    QList<MessageButton> codes;
    // Captions go by position among the requested buttons, not by bit. Yes, No and Cancel with two
    // captions give Yes the first, No the second and Cancel its built-in text. A bit missing from
    // the table gets no button.
    for (const Known& k : order) {
        if (!(buttons & k.button)) continue;
        const int index = int(codes.size());
        request.customButtons << (index < captions.size() ? captions[index]
                                  : english               ? QString::fromLatin1(k.english)
                                                          : QString::fromLatin1(k.german));
        codes << k.button;
    }
    // The answer is a 1-based position in customButtons, so codes must be filled in the same
    // order: 2 in the example of Yes, No and Cancel gives codes[1], BtnNo. A 0, for no button
    // pressed, becomes BtnCancel.
    const int pressed = Ui().ShowMessage(request);
    return pressed >= 1 && pressed <= codes.size() ? codes[pressed - 1] : BtnCancel;
}

Feedback QmxUpgradeFeedback() {
    Feedback fb = UserFeedback();
    // The earlier handler is copied into the lambda before the assignment replaces it. Reaching it
    // through fb instead would make the handler call itself.
    fb.OnQuestion = [ask = fb.OnQuestion](const Question& q) -> int {
        const QStringList captions = QmxChoiceCaptions(q.key, Program().LanguageIndex, Program().Profile());
        if (captions.isEmpty()) return ask(q);
        return ChoiceDialog(q.text, q.kind, q.buttons, captions);
    };
    return fb;
}

QmxUpgradeRequest QmxUpgradeRequestFor(const NodeSession& node) {
    QmxUpgradeRequest request;
    request.dbPath = node.Path();
    request.readOnly = node.ReadOnly();
    request.language = Program().LanguageIndex;
    request.developer = Program().IsSwitchSet(Switch::Developer);
    request.batchFolder = GetBatchDir();
    request.chooseBatchFile = [](const FileRequest& file) { return Ui().ChooseFile(file); };
    request.build = &Program().Profile();
    return request;
}

bool CheckNodeDatabaseVersion(const NodeSession& node) {
    Feedback fb = QmxUpgradeFeedback();
    return CheckDatabaseVersion(QmxUpgradeRequestFor(node), fb);
}

void DBUpgradeMnuClick(TFormMain*) {
    NodeSession* node = CurrentNode();
    if (!node) return;
    const Result<bool> upgraded = IsQmxDatabaseUpgraded(node->Path());
    if (!ReportFailure(upgraded)) return;
    if (upgraded.Value())
        ShowMsg("Datenbank wurde bereits aktualisiert!", MessageKind::Information, BtnOk, true);
    // The check also runs after the message that the database is current. True means the database
    // must not be used, hence the change to the no-database state.
    if (CheckNodeDatabaseVersion(*node)) LeaveNoDatabase();
}

void WireQmxUpgradeCommands(TFormMain* main) {
    main->WireCommand(main->Form().DBUpgradeMnu, [main] { DBUpgradeMnuClick(main); });
    main->WireCommand(main->Form().UndoUpgradeV30V201, [] {
        const NodeSession* node = CurrentNode();
        if (!node) return;
        Feedback fb = QmxUpgradeFeedback();
        UndoDatabaseUpgrade(QmxUpgradeRequestFor(*node), fb);
    });
    main->WireCommand(main->Form().OptimizeBRQBCommands1, [main] {
        TOptimizeBrqb dialog(main);
        dialog.exec();
    });
}

} // namespace cordavo
