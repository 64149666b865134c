/*
 * Runs the board checks when the editor needs them: as a field loses the focus, as a position or
 * data-link text changes, and before and after storing. The checks work on the typed values and,
 * where other boards matter, on a snapshot read afresh from the node's folder. Their findings come
 * back as a CheckReport, which Present turns into corrected texts, focus and a message, and whose
 * ok tells the caller whether to go on. A store error is shown and counts as a refusal where a
 * result is returned. The register used by the block and table checks is refilled from the
 * snapshot before each use.
 */
#include "gui/boards/BoardEditorChecks.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/boards/BoardPositionChecks.h"
#include "core/boards/BoardServiceChecks.h"
#include "gui/boards/BoardEditor.h"
#include "platform/store/StoreError.h"
#include "ui_BoardEditor.h"

#include <QApplication>
#include <QFocusEvent>

namespace cordavo {

namespace {

// These fields are looked up by object name, so a name the form does not have gives null, which
// the constructor passes over.
const char* const kServiceEdits[] = {"EditCOS", "EditLCOSS", "EditLCOSD", "EditWABE", "EditVBZ"};

// While a FocusOut is being delivered, Qt already names the widget that receives the focus. A user
// on the way to Cancel is thus recognised and not held back by a check.
bool FocusGoesToCancel() {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->objectName().toLower() == QLatin1String("btncancel");
}

} // namespace

// The editor is passed as the QObject parent, so it deletes this object, and the reference to it
// stays valid for as long as the checks can run.
BoardEditorChecks::BoardEditorChecks(TFormBasestations& editor) : QObject(&editor), editor_(editor) {
    Ui::TFormBasestations& f = editor.Form();
    QList<QLineEdit*> left{f.EditPhone1, f.EditPhone2, f.EdtNodeName, f.EditDereg, f.EditBSData};
    for (const char* name : kServiceEdits)
        left << editor.findChild<QLineEdit*>(name);
    for (int i = 1; i <= 16; ++i)
        left << editor.findChild<QLineEdit*>(QStringLiteral("EditLtg%1").arg(i));
    for (QLineEdit* e : left)
        if (e) e->installEventFilter(this);
    // textChanged also fires when the program sets the text, not only on typing; PositionChanged
    // therefore begins with Skip.
    connect(f.EditPos2, &QLineEdit::textChanged, this, [this] { PositionChanged(true); });
    connect(f.EditPos3, &QLineEdit::textChanged, this, [this] { PositionChanged(false); });
    connect(f.edtDatenVLV, &QLineEdit::textChanged, this, [this] { DataLinkCountChanged(); });
    // Loading is not tested here, so the hint also follows a code that is set while a board is
    // being shown.
    connect(f.EditSAKennZ, &QLineEdit::textChanged, this, [this](const QString& code) {
        if (!editor_.Mode().olderBuild && !editor_.MultiSelect && !FocusGoesToCancel())
            editor_.Form().lblHintJT->setText(HuntingCodeHint(code, Program().LanguageIndex));
    });
}

// Each call reads the folder again, so a check sees what is stored at that moment. Reading can
// throw StoreError, so callers keep the call inside their try block.
BoardCheckSnapshot BoardEditorChecks::Snapshot(bool withSubscribers) const {
    const BoardEditorMode& mode = editor_.Mode();
    BoardCheckFlags flags;
    flags.virtualNumbering = mode.virtualNumbering;
    flags.ports152 = mode.portsAbove151;
    flags.jt6100Enabled = mode.jt6100;
    flags.readOnly = mode.readOnly;
    flags.language = Program().LanguageIndex;
    flags.olderBuild = mode.olderBuild;
    flags.withSubscribers = withSubscribers;
    BoardCheckSnapshot s = LoadBoardCheckSnapshot(editor_.Snapshot().folder, flags);
    s.ClearDeregOfSmallBoards();
    return s;
}

BoardCheckEdits BoardEditorChecks::Edits() const {
    const BoardEdits be = editor_.CollectEdits();
    Ui::TFormBasestations& f = editor_.Form();
    BoardCheckEdits e;
    e.boardKey = editor_.CurrentBoardKey;
    e.multiSelect = editor_.MultiSelect;
    // Rows are counted from 1 but grid items from 0. With nothing selected SelTop is 0, the loop
    // does not start and the list stays empty.
    for (int row = editor_.SelTop; row >= 1 && row <= editor_.SelBottom; ++row)
        if (const QTableWidgetItem* cell = f.GridBRQ->item(row - 1, editor_.ColBoard))
            e.selectedBoards << cell->text();
    e.ltu = be.ltu.trimmed();
    e.slot = be.slot.trimmed();
    e.phone1 = be.prefix;
    e.phone1Enabled = f.EditPhone1->isEnabled();
    e.virtualBoard = !editor_.Mode().olderBuild && f.CmbBRQType->currentText() == QLatin1String("vBRQ");
    e.phone2 = be.sprefix;
    e.dereg = be.deregNr;
    e.deregEnabled = f.EditDereg->isEnabled();
    e.saKennz = be.sakennz;
    e.bsData = be.bsDataNumber;
    e.rk7DataPort = be.diagPort;
    e.portAnz = be.ports.trimmed();
    e.portAnzReadOnly = f.EditPortAnz->isReadOnly();
    e.defaultPortCount =
        DefaultPortCount(editor_.CurrentBoardKey.toInt(), editor_.Snapshot().global.qmxVersion);
    e.wabe = f.EditWABE->text();
    // Without the service group the field counts as visible; with it, the group's own WABE state
    // decides.
    e.wabeVisible = !be.serviceGroupVisible || be.groupWabeVisible;
    e.eachWabe = be.eachWabe;
    e.cos = be.cos;
    e.lcoss = be.lcoss;
    e.lcosd = be.lcosd;
    e.vbz = be.vbz;
    return e;
}

bool BoardEditorChecks::Present(const CheckReport& report) {
    PendingInputError pending; // the window keeps the one pending error; this takes the report's first
    Feedback fb = UserFeedback();
    const bool post = PresentCheckReport(report, pending, fb);
    // Corrected texts go in before the focus is set, so that selectAll covers the new text.
    // setText emits textChanged, so a corrected position or data-link count can run through its
    // own check again.
    for (const auto& [field, text] : report.setTexts)
        if (QLineEdit* edit = editor_.findChild<QLineEdit*>(field)) edit->setText(text);
    if (QWidget* focus =
            report.focusField.isEmpty() ? nullptr : editor_.findChild<QWidget*>(report.focusField)) {
        focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
    }
    // The message is left to ReportInputError, which shows it after the running event; a box
    // opened in the middle of a focus change would disturb that change. A report without a field
    // passes null.
    if (post)
        editor_.ReportInputError(pending.Field().isEmpty() ? nullptr
                                                           : editor_.findChild<QLineEdit*>(pending.Field()),
                                 pending.Text());
    return report.ok;
}

bool BoardEditorChecks::BeforeApply() {
    try {
        // The lock comes first so that Edits reads the controls in the state it leaves them.
        editor_.ApplyVirtualBoardLock();
        const BoardCheckSnapshot s = Snapshot();
        const BoardCheckEdits e = Edits();
        CheckReport report = ValidateBeforeApply(s, e);
        // The service values are merged into the same report, so one call of Present deals with
        // both results.
        if (s.qmxVers > 0 && s.brqConfig > 0 && editor_.CollectEdits().serviceGroupVisible)
            report.Merge(ValidateServiceValues(e));
        return Present(report);
    } catch (const StoreError& error) {
        ShowMsg(error.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
}

bool BoardEditorChecks::BeforeOk() {
    // A range passes here without a position check; AfterOk runs checklage for it.
    if (editor_.MultiSelect) return true;
    try {
        return Present(CheckOkPosition(Snapshot(false), Edits()));
    } catch (const StoreError& error) {
        ShowMsg(error.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
}

bool BoardEditorChecks::AfterOk() {
    CheckReport report;
    try {
        // The snapshot is read after the store, so the table is checked with the new values in it.
        const BoardCheckSnapshot s = Snapshot();
        const BoardCheckEdits e = Edits();
        register_.Fill(s.boards);
        report = e.multiSelect ? checklage(s, e) : CheckBoardTable(s, e, register_);
    } catch (const StoreError& error) {
        // The whole table could not be read: the dialog stays open rather than closing unchecked.
        ShowMsg(Translate("Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden:") + " " +
                    editor_.Snapshot().folder + "\n" + error.Message(),
                MessageKind::Error, BtnOk, false);
        return false;
    }
    Present(report);
    // A report that names no board has 0 here, and the board that was current is selected again.
    if (!report.ok) SelectBoard(report.board ? report.board : editor_.CurrentBoardKey.toInt());
    return report.ok;
}

// The editor ends up on a single board even if a range was selected, because Skip would otherwise
// keep the field checks off. A board that is no longer there gives row 1.
void BoardEditorChecks::SelectBoard(int krmb) {
    // What OK stored is shown as stored, with the board the check stopped at.
    editor_.Reload();
    const int row = editor_.FillBoardGrid(krmb);
    editor_.SelectRows(row, row);
    editor_.CurrentRow = row;
    editor_.MultiSelect = false;
    editor_.ShowKRMB();
}

// Texts set by the program, an editor without a shown board, a range and a move to Cancel are all
// cases in which a field check would only get in the way.
bool BoardEditorChecks::Skip() const {
    return editor_.Loading || !editor_.BoardShown || editor_.MultiSelect || FocusGoesToCancel();
}

// The event is passed on after the check, so the field still handles its own loss of focus.
bool BoardEditorChecks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) FieldLeft(watched);
    return QObject::eventFilter(watched, event);
}

// The last branch has no test of its own: it takes whatever filtered field the earlier ones leave,
// which are the service values. A field newly added to the filter would land there too.
void BoardEditorChecks::FieldLeft(QObject* field) {
    if (Skip()) return;
    Ui::TFormBasestations& f = editor_.Form();
    const QString name = field->objectName();
    try {
        if (field == f.EditPhone1 || field == f.EditPhone2 || field == f.EdtNodeName) {
            const BoardCheckSnapshot s = Snapshot();
            register_.Fill(s.boards);
            // EditPhone1 is checked as block 0, while EditPhone2 and EdtNodeName both go in as 1.
            const CheckReport report = BlockExitCheck(s, Edits(), field == f.EditPhone1 ? 0 : 1, register_);
            Present(report);
            if (report.applyAcceptRule) editor_.UpdateAcceptButton();
        } else if (field == f.EditDereg || field == f.EditBSData) {
            Present(CheckDeregExit(Snapshot(), Edits()));
            // Here the accept rule runs even after a refusal, unlike for the delays and service
            // values, which need a passed check.
            editor_.UpdateAcceptButton();
        } else if (name.startsWith(QLatin1String("EditLtg"))) {
            if (Present(CheckLineDelay(name.mid(7).toInt(), static_cast<QLineEdit*>(field)->text())))
                editor_.UpdateAcceptButton();
        } else if (Present(CheckServiceValueField(name, static_cast<QLineEdit*>(field)->text()))) {
            editor_.UpdateAcceptButton();
        }
    } catch (const StoreError& error) {
        ShowMsg(error.Message(), MessageKind::Error, BtnOk, false);
    }
}

void BoardEditorChecks::PositionChanged(bool ltu) {
    if (Skip()) return;
    Ui::TFormBasestations& f = editor_.Form();
    QLineEdit* edit = ltu ? f.EditPos2 : f.EditPos3;
    const QString text = edit->text().trimmed();
    // An empty text in a field that still has the focus is passed on separately, since the user
    // may be about to type a new value.
    const bool focusedAndEmpty = edit->hasFocus() && text.isEmpty();
    // The slot check needs only the text, so no snapshot is read on each keystroke.
    if (!ltu) {
        Present(CheckSlotField(text, focusedAndEmpty));
        return;
    }
    try {
        const BoardCheckSnapshot s = Snapshot(false);
        // cordavo3 leaves the frame-type label as showing the board set it.
        if (Present(CheckLtuField(s, text, focusedAndEmpty)) && !text.isEmpty() && !editor_.Mode().olderBuild)
            f.LblFrameType->setText(Translate("Frametyp") + ": " + s.FrameType(text));
    } catch (const StoreError& error) {
        ShowMsg(error.Message(), MessageKind::Error, BtnOk, false);
    }
}

void BoardEditorChecks::DataLinkCountChanged() {
    Ui::TFormBasestations& f = editor_.Form();
    // Skip is not used here, so the count is also checked while a range is selected. An empty text
    // is left alone.
    if (editor_.Loading || !editor_.BoardShown || f.edtDatenVLV->text().isEmpty()) return;
    if (!Present(CheckDataLinkCount(f.edtDatenVLV->text()))) return;
    editor_.UpdateAcceptButton();
    const BoardRecord* board = editor_.Snapshot().Find(editor_.CurrentBoardKey.toInt());
    // A new valid count clears the option, so it has to be ticked again for that count. It can be
    // ticked only when the current board is found with a status above 0.
    f.CbxAnzDatVLVforEveryBRQ->setChecked(false);
    f.CbxAnzDatVLVforEveryBRQ->setEnabled(board && board->status > 0);
}

} // namespace cordavo
