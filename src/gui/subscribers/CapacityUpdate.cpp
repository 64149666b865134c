/*
 * Loads the subscribers' capability states into a grid and turns them into command batches for one
 * subscriber or for many. FillGrid keeps rows_ in step with the grid, and the command for the
 * selected subscriber takes its data from there, while the commands for many load fresh rows from
 * the store. Each of them first reads the node's command language, then fills a batch and passes
 * it to Run, which holds the checks before anything is executed.
 */
#include "gui/subscribers/CapacityUpdate.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_CapacityUpdate.h"

#include <QHeaderView>

namespace cordavo {

namespace {

// Index of the result title in kColumns; FillGrid colours this cell, so it has to move with the
// column.
constexpr int kResultColumn = 6;
// Titles, widths and the cells built in FillGrid share one order of ten columns, and the
// constructor's loop counts to the same ten. A new column has to be added in all of these places.
const char* const kColumns[] = {"Rufnummer", "BRQ",      "LTU",         "EBT",         "Port",
                                "Status",    "Ergebnis", "Registriert", "Appl. Class", "Capabilities"};
const int kWidths[] = {65, 36, 36, 49, 55, 68, 55, 58, 61, 74};

QString ResultText(const CapabilityState& s) {
    return Translate(s.ok ? "ok" : "not ok");
}

} // namespace

TFrmCapacityUpdate::TFrmCapacityUpdate(QWidget* owner, const QString& nodeFolder, bool readOnly,
                                       TLinkora* link)
    : QDialog(owner), ui(std::make_unique<Ui::TFrmCapacityUpdate>()), folder_(nodeFolder),
      readOnly_(readOnly), link_(link) {
    ui->setupUi(this);
    ui->Grid->verticalHeader()->setDefaultSectionSize(17);
    ui->Grid->verticalHeader()->hide();
    for (int c = 0; c < 10; ++c)
        ui->Grid->setColumnWidth(c, kWidths[c]);
    // The button is already checked when clicked is emitted, so FillGrid reads the new filter.
    connect(ui->RbResultOk, &QRadioButton::clicked, this, [this] { FillGrid(); });
    connect(ui->RbResultNotOk, &QRadioButton::clicked, this, [this] { FillGrid(); });
    connect(ui->RbAll, &QRadioButton::clicked, this, [this] { FillGrid(); });
    connect(ui->BtnDualSwi, &QPushButton::clicked, this, [this] { BtnDualSwiClick(); });
    connect(ui->btnSCapUpd, &QPushButton::clicked, this, [this] { btnSCapUpdClick(); });
    connect(ui->BtnDualModeConfirm, &QPushButton::clicked, this, [this] { BtnDualModeConfirmClick(); });
    connect(ui->BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmCapacityUpdate::~TFrmCapacityUpdate() = default;

void TFrmCapacityUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TranslateControls(this);
    QStringList titles;
    for (const char* t : kColumns)
        titles << Translate(t);
    ui->Grid->setHorizontalHeaderLabels(titles);
    // The update of all bad results and the refresh write or send for the whole node.
    if (readOnly_) {
        ui->BtnDualSwi->setEnabled(false);
        ui->BtnUpdate->setEnabled(false);
    }
    // Run and the refresh read the box's state even while it is hidden.
    ui->ChkOffline->setVisible(Program().IsSwitchSet(Switch::Developer));
    FillGrid();
}

CapabilityFilter TFrmCapacityUpdate::Filter() const {
    if (ui->RbResultOk->isChecked()) return CapabilityFilter::Ok;
    if (ui->RbResultNotOk->isChecked()) return CapabilityFilter::NotOk;
    return CapabilityFilter::All;
}

std::optional<int> TFrmCapacityUpdate::Language() const {
    try {
        return NodeCommandLanguage(folder_);
    } catch (const StoreError& e) {
        // Commands in a language the PBX may not speak are not sent.
        ShowMsg(Translate("Datenbankfehler!") + "\n" + e.Message(), MessageKind::Error, BtnOk, false);
        return std::nullopt;
    }
}

void TFrmCapacityUpdate::FillGrid() {
    QTableWidget* grid = ui->Grid;
    // Removes the cells but keeps the headers, so the single row left for an empty result is
    // blank.
    grid->clearContents();
    try {
        rows_ = LoadCapabilityRows(folder_, Filter());
    } catch (const StoreError&) {
        // Rows from an earlier load must not survive a failed one, or a command could act on a
        // subscriber the grid no longer shows.
        rows_.clear();
        ShowMsg(Translate("Datenbankfehler!"), MessageKind::Error, BtnOk, false);
    }
    grid->setRowCount(qMax(1, int(rows_.size())));
    for (int i = 0; i < rows_.size(); ++i) {
        const CapabilityRow& r = rows_[i];
        // The order of these cells must follow kColumns.
        const QStringList cells{r.number,
                                QString::number(r.board),
                                r.ltu,
                                r.slot,
                                r.port,
                                Translate(r.state.status),
                                ResultText(r.state),
                                RegisteredText(r.deregFlag),
                                ApplicationClassText(r.ppType),
                                CapabilitiesText(r.state.code)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == kResultColumn) item->setBackground(r.state.ok ? QColor(0, 128, 0) : QColor(255, 0, 0));
            grid->setItem(i, c, item);
        }
    }
    // Gives the command for a single subscriber a target right after filling. With no rows, the
    // blank line stays unselected.
    if (!rows_.isEmpty()) grid->selectRow(0);
}

// The captions come in untranslated and are translated here; the text must already be translated
// by the caller.
int TFrmCapacityUpdate::Ask(const QString& text, const QStringList& captions) {
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.text = text;
    for (const QString& c : captions)
        request.customButtons << Translate(c);
    return Ui().ShowMessage(request);
}

void TFrmCapacityUpdate::Run(const CapabilityBatch& batch, bool cancelled) {
    const bool offline = ui->ChkOffline->isChecked();
    // Comes before the other checks: a batch broken off halfway may already hold subscribers, and
    // these must be dropped without a message.
    if (cancelled) return;
    // Reached, for example, when every question was answered with no.
    if (batch.Lines().isEmpty()) {
        ShowMsg(Translate("Es wurde nichts an die Anlage gesendet."), MessageKind::Information, BtnOk, false);
        return;
    }
    Program().DualModeOffline = offline; // a board moved later follows the choice
    Feedback fb = UserFeedback();
    const CapabilityRunResult r = RunCapabilityBatch(batch.Lines(), offline, fb, link_);
    // An offline run is reported as information even when its outcome is not marked completed.
    ShowMsg(r.text, r.outcome.Completed || offline ? MessageKind::Information : MessageKind::Error, BtnOk,
            false);
}

// The leading space belongs to the second translation key, so it has to stay inside that text.
static QString KmtQuestion(const QString& number) {
    return Translate("Soll für Teilnehmer") + " " + number +
           Translate(" der Mobiltyp nach KMT geändert werden?") + "\n";
}

// Asks about each subscriber with a bad result, whatever filter the grid shows, and collects those
// confirmed into one batch.
void TFrmCapacityUpdate::BtnDualSwiClick() {
    const std::optional<int> lang = Language();
    if (!lang) return;
    CapabilityBatch batch(*lang);
    bool cancelled = false;
    try {
        for (const CapabilityRow& r : LoadCapabilityRows(folder_, CapabilityFilter::NotOk)) {
            const int answer = Ask(KmtQuestion(r.number), {"Ja", "Nein", "Abbrechen"});
            // The third button and closing the box both end the whole run, including subscribers
            // already confirmed; a no skips only the current one.
            if (answer != 1 && answer != 2) {
                cancelled = true;
                break;
            }
            // The flag is false for a trimmed capability of 999, so "999 " with a trailing blank
            // counts as well.
            if (answer == 1) batch.AddSubscriber(r, r.ptCap.trimmed() != "999");
        }
        // Added once after the last subscriber, not once for each.
        batch.AddBoardActivations();
    } catch (const StoreError& e) {
        ShowMsg(Translate("Datenbankfehler!") + "\n" + e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    Run(batch, cancelled);
}

void TFrmCapacityUpdate::btnSCapUpdClick() {
    const int i = ui->Grid->currentRow();
    // Without a current row the index is -1, and on the blank line of an empty list it is 0 with a
    // size of 0; both stop here.
    if (i < 0 || i >= rows_.size()) return;
    // Refers into rows_, so FillGrid must not run before the batch is built.
    const CapabilityRow& r = rows_[i];
    const QString question =
        r.state.ok ? Translate("Ausfuehrung des Silent Calls fuer Teilnehmer") + " " + r.number + "?"
                   : KmtQuestion(r.number);
    // With a single subscriber, no and cancel have the same effect.
    if (Ask(question, {"Ja", "Nein", "Abbrechen"}) != 1) return;
    const std::optional<int> lang = Language();
    if (!lang) return;
    CapabilityBatch batch(*lang);
    try {
        batch.AddSubscriber(r, r.state.status != "not started");
        batch.AddBoardActivations();
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    Run(batch, false);
}

// Builds a batch for the whole result class chosen by the radio buttons, then asks whether the
// boards are to be activated with it.
void TFrmCapacityUpdate::BtnDualModeConfirmClick() {
    const std::optional<int> language = Language();
    if (!language) return;
    const int lang = *language;
    const CapabilityFilter filter = Filter();
    // The two result classes are treated differently below, so a mixed selection is refused. The
    // notice follows the node's command language, not the program's translation.
    if (filter == CapabilityFilter::All) {
        ShowMsg(lang != 0 ? "Please select \"Result OK\" or \"Result not OK\""
                          : "\"Result OK\" bzw. \"Result not OK\" auswaehlen",
                MessageKind::Information, BtnOk, false);
        return;
    }
    CapabilityBatch batch(lang);
    try {
        // "Result OK" asks every good handset again; "Result not OK" resets all but those not started.
        for (const CapabilityRow& r : LoadCapabilityRows(folder_, filter))
            batch.AddSubscriber(r, filter == CapabilityFilter::Ok || r.ptCap.trimmed() != "999");
    } catch (const StoreError& e) {
        ShowMsg(Translate("Datenbankfehler!") + "\n" + e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    // Asked only after the batch could be filled, so a store error ends the command before this
    // question. Answer 1 adds the activations, 2 runs without them and tells the user to do that
    // by hand, and any other answer cancels.
    const int answer = Ask(Translate("Alle Teilnehmer werden nachfolgend prepariert.") + " " +
                               Translate("Wollen Sie den ReUpdate auf allen betroffenen Baugruppen") + "\n" +
                               Translate("mit oder ohne DualModeUpdate-AMO aktivieren?") + "\n",
                           {"Mit", "Ohne", "Abbrechen"});
    if (answer == 1) {
        batch.AddBoardActivations();
    } else if (answer == 2) {
        ShowMsg(
            Translate("Die Aktivierung des Dual Modes muss manuel für die betroffenen Baugruppen ausgeführt "
                      "werden."),
            MessageKind::Information, BtnOk, false);
    }
    Run(batch, answer != 1 && answer != 2);
}

void TFrmCapacityUpdate::BtnUpdateClick() {
    // The button is disabled on such a node, but the method is public, so the rule also holds for
    // a direct call.
    if (readOnly_) return;
    const bool offline = ui->ChkOffline->isChecked();
    Program().DualModeOffline = offline; // a board moved later follows the choice
    Feedback shown = UserFeedback();
    UpdatePpData(folder_, offline, shown, link_);
    // Rereads the store, so the grid shows the state after the refresh under the current filter.
    FillGrid();
}

void TFrmCapacityUpdate::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

void ShowCapacityUpdate(QWidget* owner, const QString& nodeFolder, bool readOnly) {
    // No link is passed here, so the dialog hands a null link to the runs.
    TFrmCapacityUpdate dialog(owner, nodeFolder, readOnly);
    dialog.exec();
}

} // namespace cordavo
