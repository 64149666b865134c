/*
 * Shows the boards of one node in a grid, lets the user edit one board or a block of rows, and
 * turns the differences into change commands. OpenNode loads snapshot_, fills the grid and shows a
 * board; later mouse and key releases lead through SelectionDone to ShowKRMB or ShowRange. Storing
 * validates and applies the collected edits, then reloads the snapshot and refills the grid.
 * Changes are found by comparing the controls with snapshot_, not by a dirty flag. Loading and
 * BoardShown keep handlers from taking filled-in values for user input. CurrentRow, SelTop and
 * SelBottom count from 1, with 0 for no row, while the table widget counts from 0.
 */
#include "gui/boards/BoardEditor.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/boardchanges/BoardChangeCommands.h"
#include "core/boards/BoardGridSort.h"
#include "core/boards/BoardRange.h"
#include "core/boards/BoardValidation.h"
#include "core/db/NodeSession.h"
#include "core/db/NodeStore.h"
#include "core/generate/GenerationSections.h"
#include "gui/base/FieldCaption.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/ReadOnlyMark.h"
#include "gui/base/TranslateControls.h"
#include "gui/boards/BoardEditorChecks.h"
#include "gui/boards/FrameTable.h"
#include "gui/boards/TransPowerDialog.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"
#include "ui_BoardEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>

namespace cordavo {

namespace {

// Holds the untranslated text, so each use has to pass it through Translate, as OpenNode and
// ShowKRMB do.
constexpr const char* kNoNodeMessage =
    TrNoop("Bitte geben Sie den BRQ-Knoten ein im Dialog \"Cordless Umgebung\"!");

// The pattern also accepts an empty text, since a field must be clearable while typing: max 3
// gives [0-9]{0,3}. Only the length and the digits are limited here; value ranges are checked when
// the field is left or the board is validated. The parent owns the validator.
QValidator* Digits(QObject* parent, int max) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(max)),
                                           parent);
}

// A grey, read-only edit looks like the old program's disabled field.
void SetGrey(QLineEdit* edit, bool grey) {
    // Read-only rather than disabled, so the text can still be focused and copied. The normal
    // colour has to come from the application palette, because the edit's own Base colour has been
    // overwritten once it was grey.
    edit->setReadOnly(grey);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, grey ? edit->palette().color(QPalette::Button)
                                          : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}

// Surrounding blanks are ignored, but a sign is accepted, so "-5" is a number and callers must
// check the range themselves. Empty text and values beyond the int range give false.
bool IsNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Sets up what stays the same for every node: validators, signal connections, event filters and
// the helper objects. Nothing is loaded until OpenNode is called.
TFormBasestations::TFormBasestations(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormBasestations>()) {
    ui->setupUi(this);
    // Stays set until OpenNode has filled the controls, so that the handlers connected below
    // ignore what happens before that.
    Loading = true;
    // Values that go into commands: the position as numbers, the MAC as six hexadecimal pairs.
    ui->EditPos2->setValidator(Digits(this, 2));
    ui->EditPos3->setValidator(Digits(this, 3));
    ui->EditPortAnz->setValidator(Digits(this, 3));
    ui->edtDatenVLV->setValidator(Digits(this, 2));
    ui->EdtBSOverloadInterval->setValidator(Digits(this, 3));
    ui->EdtBSOverloadMin->setValidator(Digits(this, 2));
    ui->EdtBSOverloadMax->setValidator(Digits(this, 2));
    ui->EdtDisconnCallsInterval->setValidator(Digits(this, 3));
    for (QLineEdit* e :
         {ui->EditCOS, ui->EditLCOSS, ui->EditLCOSD, ui->EditWABE, ui->EditVBZ, ui->EditEachWabe})
        e->setValidator(Digits(this, 4));
    // The > turns letters into capitals, h allows a hexadecimal digit without demanding it, and
    // the blank after the semicolon stands for a digit not yet typed. EditMACaddrChange relies on
    // that blank to recognise an incomplete address.
    ui->EditMACaddr->setInputMask(QStringLiteral(">hh-hh-hh-hh-hh-hh; "));
    // The line fields are found by object name here and in ClearKRMB, ShowKRMB and CollectEdits,
    // so the form must keep the names EditLtg1 to EditLtg16.
    for (int i = 1; i <= 16; ++i)
        findChild<QLineEdit*>(QStringLiteral("EditLtg%1").arg(i))->setValidator(Digits(this, 5));
    // Same limits as the check in edtDatenVLVExit; change both together.
    ui->updDatenVLV->setRange(0, 64);

    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(ui->btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(ui->BtnNewBRQ, &QPushButton::clicked, this, [this] { BtnNewBRQClick(); });
    connect(ui->BtnDelBRQ, &QPushButton::clicked, this, [this] { BtnDelBRQClick(); });
    connect(ui->BtnUpdateBRQNr, &QPushButton::clicked, this, [this] { BtnUpdateBRQNrClick(); });
    // SetupBoardGrid refills this combo, which moves its index; without the Loading test that
    // would sort the grid in the middle of its setup.
    connect(ui->CmbSortierung, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!Loading) CmbSortierungChange(i);
    });
    connect(ui->CmbBRQType, &QComboBox::currentIndexChanged, this, [this] { CmbBRQTypeChange(); });
    connect(ui->CmbNodeNr, &QComboBox::currentIndexChanged, this, [this] { CmbNodeNrChange(); });
    connect(ui->EditMACaddr, &QLineEdit::textChanged, this, [this] { EditMACaddrChange(); });
    connect(ui->ChkRK7DataPort, &QCheckBox::clicked, this, [this] { ChkRK7DataPortClick(); });
    connect(ui->ChkBSOverloadEnable, &QCheckBox::clicked, this, [this] { ChkBSOverloadEnableClick(); });
    connect(ui->ChkDisconnCallsEnable, &QCheckBox::clicked, this, [this] { ChkDisconnCallsEnableClick(); });
    // The arrows write into the edit, and CollectEdits reads the edit alone. The guard keeps the
    // value that ShowKRMB sets from being copied back or pulling the focus.
    connect(ui->updDatenVLV, &QSpinBox::valueChanged, this, [this](int value) {
        if (Loading || !BoardShown) return;
        ui->edtDatenVLV->setText(QString::number(value));
        ui->edtDatenVLV->setFocus(); // its exit check runs when the user leaves the count
    });
    for (QLineEdit* e : {ui->EditDereg, ui->EditBSData})
        connect(e, &QLineEdit::textChanged, this, [this] { EditDeregChange(); });
    // Every other edit applies the accept rule as it changes.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != ui->EditMACaddr && e != ui->EditDereg && e != ui->EditBSData)
            connect(e, &QLineEdit::textChanged, this, [this] {
                if (!Loading && BoardShown) UpdateAcceptButton();
            });
    // These fields are checked when the focus leaves them, because a half-typed number may be out
    // of range for a moment.
    for (QObject* o :
         {static_cast<QObject*>(ui->EditPortAnz), static_cast<QObject*>(ui->edtDatenVLV),
          static_cast<QObject*>(ui->EdtBSOverloadInterval), static_cast<QObject*>(ui->EdtBSOverloadMin),
          static_cast<QObject*>(ui->EdtBSOverloadMax), static_cast<QObject*>(ui->EdtDisconnCallsInterval)})
        o->installEventFilter(this);
    // Mouse releases over the cells arrive at the viewport and key releases at the table itself,
    // so both need the filter for SelectionDone to see either way of selecting.
    ui->GridBRQ->viewport()->installEventFilter(this);
    ui->GridBRQ->installEventFilter(this);
    ui->GridBRQ->verticalHeader()->hide();
    connect(ui->BtnFrameType, &QPushButton::clicked, this, [this] { BtnFrameTypeClick(); });
    checks_ = new BoardEditorChecks(*this);
    transPower_ = new TfrmTransPower(this);
    connect(ui->BtnBSPorts, &QPushButton::clicked, this, [this] { BtnBSPortsClick(); });
    connect(ui->BtnTransPower, &QPushButton::clicked, this, [this] { BtnTransPowerClick(); });
    connect(ui->BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
}

// The body runs before the member ui is destroyed and before the QWidget base deletes the child
// widgets, so checks_ goes while the controls it works on still exist.
TFormBasestations::~TFormBasestations() {
    // A dialog closed while shown hides as it goes: the field checks must not run on the controls gone.
    delete checks_;
}

// ---------------------------------------------------------------------------------------------------------
// Opening

bool TFormBasestations::OpenNode(NodeSession& session) {
    // Returns false after a message when the store cannot be read or the required node is absent;
    // the dialog must then not be executed. On those ways out Loading stays set and the handlers
    // stay quiet.
    Loading = true;
    mode_ = BoardEditorMode();
    mode_.nodeIdentification = Program().IsSwitchSet(Switch::ShelfNodes);
    mode_.jt6100 = session.JT6100Enabled;
    mode_.virtualNumbering = session.VirtualNumbering;
    mode_.portsAbove151 = Program().IsSwitchSet(Switch::PortsAbove151);
    mode_.readOnly = session.ReadOnly();
    mode_.olderBuild = Program().Profile().IsOlderBuild();
    // Only a pointer is kept and BtnFrameTypeClick uses it later, so the session must outlive the
    // dialog.
    session_ = &session;
    try {
        // An exception leaves the previous snapshot in place, because the assignment happens only
        // after loading has succeeded.
        snapshot_ = LoadBoardSnapshot(session.Path());
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
    const BoardGlobals& g = snapshot_.global;
    if (mode_.nodeIdentification && snapshot_.nodes.isEmpty()) {
        ShowMsg(Translate(kNoNodeMessage), MessageKind::Information, BtnOk, false);
        return false;
    }
    ApplyShowDefaults(snapshot_, mode_);
    // This flag lives in the session, so it outlasts the dialog. It is set here but never reset
    // here.
    if (snapshot_.HasBoardOfType(kFirstListedBoardType)) session.QmxV23OrHigher = true;

    // Only the exact text "1" hides the frame type controls; an empty value counts as on.
    const bool qdclOn = g.qdcl != QLatin1String("1");
    ui->BtnFrameType->setVisible(qdclOn);
    ui->LblFrameType->setVisible(qdclOn);
    TranslateControls(this);
    MarkReadOnly(this, mode_.readOnly);
    // The two position fields share the caption of the position.
    ui->EditPos2->setAccessibleName(ui->LabelLage->text() + QStringLiteral(" (LTU)"));
    ui->EditPos3->setAccessibleName(ui->LabelLage->text() + QStringLiteral(" (SLOT)"));
    // Taken after the translation and before a board number is appended. ShowKRMB and ShowRange
    // build each title from this base, otherwise the numbers would pile up from one board to the
    // next.
    BoardGroupCaption = ui->GroupBoxKonfig->title();
    ui->BtnOK->setEnabled(!mode_.readOnly);
    ui->EditDECT->setText(g.dectSys);

    // The service values of all extension links.
    const bool serviceGroup = g.qmxVersion > 0 && g.boardConfig > 0;
    ui->GroupBoxAlleBG->setVisible(serviceGroup);
    // Either the common field EditWABE or the per-board field EditEachWabe is visible, never both.
    const bool perBoardWabe = mode_.PerBoardWabe(g);
    ui->EditWABE->setVisible(!perBoardWabe);
    ui->LabelWABE->setVisible(!perBoardWabe);
    ui->EditEachWabe->setVisible(perBoardWabe);
    ui->LblWabe->setVisible(perBoardWabe);
    if (serviceGroup) {
        ui->EditCOS->setText(g.vlvCos);
        ui->EditLCOSS->setText(g.vlvLcoss);
        ui->EditLCOSD->setText(g.vlvLcosd);
        if (!perBoardWabe) ui->EditWABE->setText(g.vlvWabe);
        ui->EditVBZ->setText(g.vlvVbz);
    }

    // The order of these names defines typeIndex. Refilling also runs CmbBRQTypeChange, which does
    // not wait for Loading, so ApplyVirtualBoardLock has to cope with a grid that has no rows yet.
    ui->CmbBRQType->clear();
    ui->CmbBRQType->addItems(BoardTypeNames(g.qmxVersion, mode_.olderBuild));
    // cordavo3 has no KRMB switch and no hunting-code hint.
    if (mode_.olderBuild) {
        ui->ChangeToKRMB->hide();
        ui->lblHintJT->hide();
    }
    ui->EditBSPorts->setVisible(g.qmxVersion > 0);
    ui->LabelBSPorts->setVisible(g.qmxVersion > 0);
    ui->BtnBSPorts->setVisible(g.qmxVersion > 0);
    ui->GroupBox2->setVisible(g.qmxVersion == 0);
    if (g.qmxVersion > 0) FillTransmitPowerChoices();
    // Ports and powers are stored with the board: nothing to do on a node that cannot be stored.
    ui->BtnUpdate->setEnabled(!mode_.readOnly);
    ui->BtnBSPorts->setEnabled(!mode_.readOnly);
    ui->BtnTransPower->setEnabled(!mode_.readOnly && !snapshot_.boards.isEmpty());
    ui->LblPhone1->setText(QStringLiteral("00..23"));

    ui->CmbNodeNr->clear();
    for (const ShelfNode& n : snapshot_.nodes)
        ui->CmbNodeNr->addItem(n.number);
    // Adding the first item makes a combo select it. Without this reset the first node would look
    // chosen before ShowNode has picked the board's own.
    ui->CmbNodeNr->setCurrentIndex(-1);
    if (!mode_.nodeIdentification) {
        ui->CmbNodeNr->hide();
        ui->EdtNodeNr->setText(snapshot_.nodes.isEmpty() ? QString() : snapshot_.nodes.first().number);
    }

    // Must come before FillBoardGrid, which writes into the Col numbers assigned here.
    SetupBoardGrid();
    if (snapshot_.boards.isEmpty()) {
        ui->GroupBoxKonfig->setEnabled(false);
        ui->GroupBox2->setEnabled(false);
        ui->GroupBoxAlleBG->setEnabled(false);
        ui->BtnOK->setEnabled(false);
        CurrentRow = 0;
        ClearKRMB();
    } else {
        // No board has the number 0, so this asks for the first row. Sorting follows inside, and
        // the returned row is where that board ended up; CurrentRow already points there when
        // ShowKRMB reads it.
        const int row = FillBoardGrid(0);
        SelectRows(row, row);
        ShowKRMB();
    }

    // Extension links: shown only with several boards.
    for (QWidget* w : {static_cast<QWidget*>(ui->LabelPhone2), static_cast<QWidget*>(ui->EditPhone2),
                       static_cast<QWidget*>(ui->LabelVLVBlock), static_cast<QWidget*>(ui->EditVVAnz),
                       static_cast<QWidget*>(ui->LabelAnzahl), static_cast<QWidget*>(ui->LabelSAKennZ),
                       static_cast<QWidget*>(ui->EditSAKennZ), static_cast<QWidget*>(ui->lblDatenVlv),
                       static_cast<QWidget*>(ui->edtDatenVLV), static_cast<QWidget*>(ui->updDatenVLV),
                       static_cast<QWidget*>(ui->CbxAnzDatVLVforEveryBRQ)})
        w->hide();
    ui->CbxAnzDatVLVforEveryBRQ->setEnabled(false);
    ui->CbxAnzDatVLVforEveryBRQ->setChecked(false);
    // The conditions nest. With boardConfig 1 and qmxVersion 1 the second number block and
    // EditSAKennZ appear but no data link count; qmxVersion 2 together with mdcSwitch 1 adds the
    // count. With boardConfig 0 or 2 everything in the list above stays hidden.
    if (g.boardConfig == 1) {
        for (QWidget* w : {static_cast<QWidget*>(ui->LabelPhone2), static_cast<QWidget*>(ui->EditPhone2),
                           static_cast<QWidget*>(ui->LabelVLVBlock), static_cast<QWidget*>(ui->EditVVAnz),
                           static_cast<QWidget*>(ui->LabelAnzahl)})
            w->show();
        if (g.qmxVersion >= 1) {
            ui->LabelSAKennZ->show();
            ui->EditSAKennZ->show();
        }
        if (g.qmxVersion > 1 && g.mdcSwitch == 1) {
            ui->lblDatenVlv->show();
            ui->edtDatenVLV->show();
            ui->updDatenVLV->show();
            ui->CbxAnzDatVLVforEveryBRQ->setVisible(snapshot_.boards.size() > 1 && !MultiSelect);
        }
    }
    // Filling the controls is no change, so there is nothing to accept yet.
    ui->btnAccept->setEnabled(false);

    // From here on the handlers take changes for the user's, so filling done later has to set the
    // flags again.
    Loading = false;
    BoardShown = !NothingShown;
    const bool wide = mode_.virtualNumbering;
    // The two block fields take two characters fewer than the full numbers: 4 against 6, or 10
    // against 12 under virtual numbering.
    ui->EditDereg->setMaxLength(wide ? 12 : 6);
    ui->EditPhone1->setMaxLength(wide ? 10 : 4);
    ui->EditPhone2->setMaxLength(wide ? 10 : 4);
    ui->EditSAKennZ->setMaxLength(wide ? 12 : 6);
    ui->EditBSData->setMaxLength(wide ? 12 : 6);
    // Call numbers and blocks take digits as they are typed; under virtual numbering also the characters of
    // an access code in front.
    const QString numberChars = wide ? QStringLiteral("[0-9A-Da-d*#]*") : QStringLiteral("[0-9]*");
    for (QLineEdit* e : {ui->EditDereg, ui->EditPhone1, ui->EditPhone2, ui->EditSAKennZ, ui->EditBSData})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(numberChars), e));
    // On a node without boards ShowKRMB has not run, so the state of the MAC field follows the
    // type combo here.
    const bool mac = CarriesMac(ui->CmbBRQType->currentText(), mode_.olderBuild);
    ui->EditMACaddr->setEnabled(mac);
    ui->Label5->setEnabled(mac);
    UpdateBoardSetButtons();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The grid

void TFormBasestations::SetupBoardGrid() {
    // Decides which columns this node needs. A column left out keeps the number -1, which the
    // filling code skips. With several nodes, jt6100, mdcSwitch 1 and boardConfig 1 the prefix is
    // column 5 and the sort key column 9; with none of these they are 4 and 6.
    const BoardGlobals& g = snapshot_.global;
    QStringList headers{QStringLiteral("BRQ"), Translate("Lage"), Translate("Typ"), QStringLiteral("Ports")};
    QList<int> widths{32, 59, 60, 40};
    ColBoard = 0;
    ColPosition = 1;
    ColType = 2;
    ColPorts = 3;
    ColNode = ColDataLinks = ColBSData = -1;
    if (snapshot_.nodes.size() > 1 && mode_.jt6100) {
        ColNode = headers.size();
        headers << Translate("Knoten");
        widths << 45;
    }
    ColPrefix = headers.size();
    headers << Translate("Rufnummerblock für BS");
    widths << 54;
    ColDereg = headers.size();
    headers << Translate("Dereg.");
    widths << 52;
    if (g.mdcSwitch == 1) {
        if (g.boardConfig > 0) {
            ColDataLinks = headers.size();
            headers << Translate("DatVLV");
            widths << 47;
        }
        ColBSData = headers.size();
        headers << QStringLiteral("BS Data");
        widths << 49;
    }
    // Hidden last column holding the position in a sortable form. It has to stay last because the
    // sort combo below leaves out exactly the last header.
    ColSortKey = headers.size();
    headers << Translate("Lage");
    widths << 0;

    QTableWidget* grid = ui->GridBRQ;
    grid->clear();
    grid->setColumnCount(headers.size());
    grid->setRowCount(1);
    grid->setHorizontalHeaderLabels(headers);
    // The widths are the least a column gets; a header is never cut.
    for (int c = 0; c < headers.size(); ++c)
        grid->setColumnWidth(c, qMax(widths[c], grid->horizontalHeader()->sectionSizeHint(c)));
    grid->setColumnHidden(ColSortKey, true);

    // The earlier value is restored instead of false, as OpenNode calls this while it is still
    // loading itself.
    const bool wasLoading = Loading;
    Loading = true;
    const int sort = ui->CmbSortierung->currentIndex();
    ui->CmbSortierung->clear();
    // The combo lists the visible columns in grid order, so its index is used directly as the
    // column number when sorting. The former choice is kept if that index still exists, otherwise
    // column 0 is taken.
    ui->CmbSortierung->addItems(headers.mid(0, headers.size() - 1));
    ui->CmbSortierung->setCurrentIndex(sort >= 0 && sort < ui->CmbSortierung->count() ? sort : 0);
    Loading = wasLoading;
}

// Rebuilds the rows from snapshot_, then sorts them by the chosen column. Returns the row, counted
// from 1, of selectBoard, or of the first board before sorting if that number is not found.
int TFormBasestations::FillBoardGrid(int selectBoard) {
    QTableWidget* grid = ui->GridBRQ;
    grid->clearContents();
    // A node without boards keeps one blank row, for which BoardOfRow gives 0.
    grid->setRowCount(qMax(1, int(snapshot_.boards.size())));
    CurrentBoardKey.clear();
    int row = 1;
    const BoardGlobals& g = snapshot_.global;
    // Ignores absent columns, so the calls below need no test for each optional one. The table
    // takes ownership of the new item.
    auto set = [grid](int r, int c, const QString& text) {
        if (c >= 0) grid->setItem(r, c, new QTableWidgetItem(text));
    };
    for (int r = 0; r < snapshot_.boards.size(); ++r) {
        const BoardRecord& b = snapshot_.boards[r];
        if (r == 0) CurrentBoardKey = QString::number(b.krmb);
        set(r, ColBoard, QString::number(b.krmb));
        set(r, ColPosition, b.PositionText());
        set(r, ColSortKey, b.PositionSortKey());
        set(r, ColType, BoardTypeName(b.TypeCode(), g.qmxVersion, mode_.olderBuild));
        set(r, ColPorts, b.ports);
        set(r, ColNode, b.nodeId);
        set(r, ColPrefix, b.prefix);
        set(r, ColDereg, b.HasDeregSubscriber() ? b.deregNr : QString());
        if (g.mdcSwitch == 1 && g.boardConfig > 0) {
            set(r, ColDataLinks, QString::number(b.ConfiguredDataLinks()));
            set(r, ColBSData, b.bsDataNumber);
        }
        if (b.krmb == selectBoard) row = r + 1;
    }
    // No cell is cut or wrapped: a column grows to its widest text.
    grid->setWordWrap(false);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        // The width before the resize is the lower limit, so the header stays readable even if all
        // cells are short. Columns therefore grow over refills but do not shrink.
        const int least = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        if (grid->columnWidth(c) < least) grid->setColumnWidth(c, least);
    }
    // Sorting passes through ConfirmLeavingBoard, which can ask about unsaved edits. A caller that
    // refills after storing has to clear BoardShown first, as AcceptBoardChanges does.
    SortBoardGrid(ui->CmbSortierung->currentIndex(), row);
    // Without a current cell currentRow is -1 and the sum 0, so the row found while filling is
    // used instead.
    return ui->GridBRQ->currentRow() + 1 > 0 ? ui->GridBRQ->currentRow() + 1 : row;
}

// Copies all texts out, gets the new order from the key column and writes the rows back, keeping
// the same board selected. Nothing is sorted if the board with open edits could not be stored.
void TFormBasestations::SortBoardGrid(int sortColumn, int selectRow) {
    // The board number is noted before the question, because storing refills the grid and makes
    // selectRow point at another board.
    const int selectBoard = BoardOfRow(selectRow);
    if (BoardOfRow(CurrentRow) > 0 && !ConfirmLeavingBoard()) return;
    if (selectBoard > 0 && RowOfBoard(selectBoard) > 0)
        selectRow = RowOfBoard(selectBoard); // storing refilled
    QTableWidget* grid = ui->GridBRQ;
    if (sortColumn < 0 || grid->rowCount() < 1) return;
    // Absent columns put -1 into this list, which can never match since a negative sortColumn has
    // already returned.
    const QList<int> numeric{ColBoard, ColPorts, ColNode, ColPrefix, ColDereg, ColDataLinks, ColBSData};
    const bool isNumeric = numeric.contains(sortColumn);
    // Sorting by position reads the hidden key instead of the displayed text.
    const int keyColumn = sortColumn == ColPosition ? ColSortKey : sortColumn;
    QStringList values;
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* cell = grid->item(r, keyColumn);
        values << BoardSortValue(cell ? cell->text() : QString(), isNumeric && keyColumn == sortColumn);
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << texts;
    }
    // Entry i is the old row that moves to row i. If the order is 1, 2, 0 and selectRow is 1, the
    // match comes at i = 2, since 0 + 1 is 1, and the board is selected in its new row 3.
    const QList<int> order = SortedBoardRows(values);
    int current = 1;
    for (int i = 0; i < order.size(); ++i) {
        // Setting an item deletes the one it replaces, so the texts must have been copied
        // beforehand.
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(rows[order[i]][c]));
        if (order[i] + 1 == selectRow) current = i + 1;
    }
    SelectRows(current, current);
    CurrentRow = current;
    grid->viewport()->update();
}

void TFormBasestations::CmbSortierungChange(int index) {
    SortBoardGrid(index, CurrentRow);
}

// Translates a row counted from 1 into a board number. The result is 0 for a row outside the grid,
// the blank row and a cell without a number, and callers use that as "no board".
int TFormBasestations::BoardOfRow(int row) const {
    if (row < 1 || row > ui->GridBRQ->rowCount()) return 0;
    const QTableWidgetItem* cell = ui->GridBRQ->item(row - 1, ColBoard);
    return cell && IsNumber(cell->text()) ? cell->text().toInt() : 0;
}

// The inverse of BoardOfRow, 0 if the board is not in the grid. Call it again after each refill or
// sort, as rows move and board numbers do not.
int TFormBasestations::RowOfBoard(int krmb) const {
    for (int r = 1; r <= ui->GridBRQ->rowCount(); ++r)
        if (BoardOfRow(r) == krmb) return r;
    return 0;
}

// Selects whole rows from code and notes them in SelTop and SelBottom, from which SelectedBoards
// reads. A top of 0 merely clears the selection.
void TFormBasestations::SelectRows(int top, int bottom) {
    QTableWidget* grid = ui->GridBRQ;
    const bool was = selecting_;
    selecting_ = true;
    grid->clearSelection();
    if (top >= 1 && bottom >= top) {
        // NoUpdate moves the current cell without touching the selection; the range is then
        // selected as a whole.
        grid->setCurrentCell(top - 1, ColBoard, QItemSelectionModel::NoUpdate);
        grid->setRangeSelected(QTableWidgetSelectionRange(top - 1, 0, bottom - 1, grid->columnCount() - 1),
                               true);
    }
    SelTop = top;
    SelBottom = bottom;
    selecting_ = was;
}

// The boards come in grid order, which depends on the sorting and need not be ascending. Rows
// without a board are left out.
QList<int> TFormBasestations::SelectedBoards() const {
    QList<int> boards;
    for (int r = SelTop; r <= SelBottom; ++r)
        if (const int b = BoardOfRow(r)) boards << b;
    return boards;
}

bool TFormBasestations::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ui->GridBRQ->viewport() && event->type() == QEvent::MouseButtonRelease) ||
        (watched == ui->GridBRQ && event->type() == QEvent::KeyRelease)) {
        // The filter sees the release before the table has handled it. Queuing lets the table
        // finish its selection first, so that SelectionDone reads the final ranges.
        QMetaObject::invokeMethod(
            this, [this] { SelectionDone(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut && !Loading) {
        if (watched == ui->EditPortAnz)
            EditPortAnzExit();
        else if (watched == ui->edtDatenVLV)
            edtDatenVLVExit();
        else if (watched == ui->EdtBSOverloadInterval || watched == ui->EdtDisconnCallsInterval)
            OutputEditExit(static_cast<QLineEdit*>(watched), 255);
        else if (watched == ui->EdtBSOverloadMin || watched == ui->EdtBSOverloadMax)
            OutputEditExit(static_cast<QLineEdit*>(watched), 11);
    }
    // The event is passed on in every case; the filter only watches and the controls behave as
    // usual.
    return QDialog::eventFilter(watched, event);
}

// Handles a selection the user has finished: settles open edits of the old boards, then shows one
// board or a range.
void TFormBasestations::SelectionDone() {
    if (selecting_ || Loading) return;
    const QList<QTableWidgetSelectionRange> ranges = ui->GridBRQ->selectedRanges();
    if (ranges.isEmpty()) return;
    // Separate ranges become one block: rows 2 and 5 picked with Ctrl give 2 to 5, including 3 and
    // 4.
    int top = ranges.first().topRow() + 1, bottom = ranges.first().bottomRow() + 1;
    for (const QTableWidgetSelectionRange& r : ranges) {
        top = qMin(top, r.topRow() + 1);
        bottom = qMax(bottom, r.bottomRow() + 1);
    }
    if (!BoardOfRow(top)) return;
    QList<int> wanted;
    for (int r = top; r <= bottom; ++r)
        wanted << BoardOfRow(r);
    // Releasing the mouse on the boards already shown must not reload them, since that would throw
    // away edits in progress.
    if (wanted == shownBoards_ && (top == bottom) == !MultiSelect) return;
    // Leaving a board with unsaved changes: store them first or drop them.
    if (!ConfirmLeavingBoard()) {
        const int old = RowOfBoard(shownBoards_.value(0));
        SelectRows(old, old + qMax(0, int(shownBoards_.size()) - 1));
        MultiSelect = false;
        return;
    }
    // Storing refilled the grid: select what the user chose.
    top = RowOfBoard(wanted.first());
    bottom = RowOfBoard(wanted.last());
    // The rows are looked up by board number again, and storing may have changed the sort order,
    // so the first board can now lie below the last.
    if (top > bottom) std::swap(top, bottom);
    SelectRows(top, bottom);
    CurrentRow = top;
    // Set before the fields are filled, because the duplicate label and the number block lock both
    // read it.
    MultiSelect = bottom > top;
    SetMultiSelectMode(MultiSelect);
    if (MultiSelect) {
        ShowRange();
    } else {
        // Comes after SetMultiSelectMode(false), which lifts the grey of the range mode; ShowKRMB
        // then sets the state that suits this board. The lock follows last, as it reads the type
        // just shown.
        ShowKRMB();
        ui->btnAccept->setEnabled(false);
        ApplyVirtualBoardLock();
    }
    UpdateBoardSetButtons();
}

// True means the caller may go on: nothing was changed, the changes were stored, or the user gave
// them up. Giving up resets nothing here; the caller overwrites the controls or closes. Without
// offerCancel a box closed unanswered counts as No.
bool TFormBasestations::ConfirmLeavingBoard(bool offerCancel) {
    if (NothingShown || !BoardShown || !HasUnsavedChanges()) return true;
    MessageRequest request;
    request.kind = MessageKind::Confirmation;
    request.caption = Translate("BRQ Baugruppe");
    request.text = Translate("Die BRQ-Daten wurden geändert. Wollen Sie die Änderung übernehmen?");
    request.buttons = BtnYes | BtnNo | (offerCancel ? BtnCancel : 0);
    request.defaultButton = BtnYes;
    const int answer = Ui().ShowMessage(request);
    if (offerCancel && answer != BtnYes && answer != BtnNo) return false; // Cancel (or the box closed): stay
    if (answer != BtnYes) return true;
    return AcceptBoardChanges();
}

// The Cancel button, Escape and the window's close button all end here, so none of them loses
// edits without asking.
void TFormBasestations::reject() {
    if (!ConfirmLeavingBoard(true)) return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------------------
// Showing

void TFormBasestations::ClearKRMB() {
    // Empties the board fields without waking the handlers. The previous Loading value is put back
    // because ShowKRMB and ShowRange call this while they are loading.
    const bool wasLoading = Loading;
    Loading = true;
    ui->LblMehrfach->hide();
    for (QLineEdit* e : {ui->EditPos2, ui->EditPos3, ui->EditPortAnz, ui->EditDereg, ui->EditPhone1,
                         ui->EditPhone2, ui->EditSAKennZ, ui->EditVVAnz, ui->EditBSPorts, ui->EditBSData})
        e->clear();
    for (int i = 1; i <= 16; ++i)
        findChild<QLineEdit*>(QStringLiteral("EditLtg%1").arg(i))->clear();
    if (ui->EditEachWabe->isVisible()) ui->EditEachWabe->clear();
    ui->edtDatenVLV->setText(QStringLiteral("0"));
    ui->CmbBRQType->setCurrentIndex(ui->CmbBRQType->count() > 0 ? 0 : -1);
    ui->GroupBoxKonfig->setTitle(BoardGroupCaption);
    ui->LblFrameType->setText(Translate("Frametyp") + ": ");
    Loading = wasLoading;
}

// An empty or unknown id leaves no node selected in the combo, and a node missing from the
// snapshot gets an empty name.
void TFormBasestations::ShowNode(const QString& nodeId) {
    const int index = ui->CmbNodeNr->findText(nodeId);
    ui->CmbNodeNr->setCurrentIndex(nodeId.isEmpty() ? -1 : index);
    ui->EdtNodeNr->setText(nodeId);
    const ShelfNode* node = snapshot_.FindNode(nodeId);
    ui->EdtNodeName->setText(node ? node->name : QString());
}

// Fills the controls from the board in CurrentRow. BoardShown is cleared first and set again only
// at the very end, so each early way out leaves a state in which HasUnsavedChanges reports
// nothing.
void TFormBasestations::ShowKRMB() {
    BoardShown = false;
    const bool wasLoading = Loading;
    Loading = true;
    ClearKRMB();
    const int krmb = BoardOfRow(CurrentRow);
    NothingShown = krmb == 0;
    shownBoards_.clear();
    if (NothingShown) {
        Loading = wasLoading;
        return;
    }
    const bool nodeCombo = mode_.nodeIdentification && mode_.jt6100;
    ui->CmbNodeNr->setVisible(nodeCombo);
    ui->EdtNodeNr->setVisible(!nodeCombo);
    CurrentBoardKey = QString::number(krmb);
    const BoardRecord* board = snapshot_.Find(krmb);
    if (!board) {
        ShowMsg(QStringLiteral("ShowKRMB-Fehler KRMBNr %1 existiert nicht in KRMB.DB").arg(krmb),
                MessageKind::Error, BtnOk, false);
        Loading = wasLoading;
        return;
    }
    shownBoards_ = {krmb};
    const BoardGlobals& g = snapshot_.global;
    const BoardEdits e = EditsOfBoard(snapshot_, *board, mode_);
    ui->GroupBoxKonfig->setTitle(BoardGroupCaption + "  " + CurrentBoardKey);
    ui->CmbNodeNr->setCurrentIndex(-1);
    ui->EdtNodeNr->clear();
    ui->EdtNodeName->clear();
    if (board->nodeId.isEmpty() && snapshot_.nodes.isEmpty()) {
        // No node table row and no NODE_NR: the node must be entered first.
        ShowMsg(Translate(kNoNodeMessage), MessageKind::Information, BtnOk, false);
        Loading = wasLoading;
        return;
    }
    ShowNode(board->nodeId);

    // Setting a box from code does not emit clicked, so the two handlers are called by hand to
    // enable the fields. They also clear them, which is why the texts must be set afterwards.
    ui->ChkDisconnCallsEnable->setChecked(e.disconnOn);
    ui->ChkBSOverloadEnable->setChecked(e.overloadOn);
    ChkBSOverloadEnableClick();
    ChkDisconnCallsEnableClick();
    ui->EdtDisconnCallsInterval->setText(e.disconnInterval);
    ui->EdtBSOverloadMax->setText(e.overloadMax);
    ui->EdtBSOverloadMin->setText(e.overloadMin);
    ui->EdtBSOverloadInterval->setText(e.overloadInterval);

    ui->EditPos2->setText(e.ltu);
    ui->EditPos3->setText(e.slot);
    ui->EditDereg->setText(e.deregNr);
    ui->EditPhone1->setText(e.prefix);
    ui->EditPhone2->setText(e.sprefix);
    ui->EditSAKennZ->setText(e.sakennz);
    if (mode_.PerBoardWabe(g)) ui->EditEachWabe->setText(e.eachWabe);
    if (!board->ltu.isEmpty()) {
        const QString frame = GetFrameType(snapshot_.folder, board->ltu.toInt());
        ui->LblFrameType->setText(Translate("Frametyp") + ": " + frame);
    }
    ui->CmbBRQType->setCurrentIndex(e.typeIndex);
    for (int i = 0; i < 16; ++i)
        findChild<QLineEdit*>(QStringLiteral("EditLtg%1").arg(i + 1))->setText(e.lineDelay[i]);

    const bool wide = board->TypeCode() > 3;
    ui->EditPortAnz->setText(e.ports);
    // A visitor board's count is fixed only if one is stored and the type code is above 3; without
    // a count the field stays open for input.
    const bool visitorFixed = wide && !e.ports.isEmpty() && IsVisitorBoard(krmb) && g.qmxVersion >= 5;
    SetGrey(ui->EditPortAnz, visitorFixed);
    ui->LabelPortsStandard->setVisible(!visitorFixed);
    const bool mac = CarriesMac(board->TypeCode(), mode_.olderBuild);
    ui->EditMACaddr->setText(mac ? e.mac : QString::fromLatin1(kEmptyMac));
    ui->EditMACaddr->setEnabled(mac);
    ui->Label5->setEnabled(mac);

    // The diagnostic subscriber is set up or removed with the board's change commands.
    const bool diagPortPossible = board->TypeCode() >= 4 && g.mdcSwitch == 1 && !mode_.readOnly;
    ui->ChkRK7DataPort->setEnabled(diagPortPossible);
    ui->ChkRK7DataPort->setChecked(e.diagPort);
    ui->EditBSData->setText(e.bsDataNumber);
    // The number stays disabled until the user ticks the box; the grey shows whether the box
    // itself can be used.
    ui->EditBSData->setEnabled(false);
    SetGrey(ui->EditBSData, !ui->ChkRK7DataPort->isEnabled());
    ui->LabelBSData->setEnabled(ui->ChkRK7DataPort->isEnabled());

    if (g.boardConfig == 1) ui->EditVVAnz->setText(e.vvAnz);
    if (g.boardConfig > 0) {
        // ShowDataLinkControls
        if (g.qmxVersion < 1) {
            ui->edtDatenVLV->clear();
        } else if (g.qmxVersion >= 2 && g.mdcSwitch == 1) {
            ui->edtDatenVLV->setText(e.dataLinks);
            ui->updDatenVLV->setValue(e.dataLinks.toInt());
            ui->edtDatenVLV->setEnabled(true);
            ui->updDatenVLV->setEnabled(true);
        } else if (g.qmxVersion >= 2) {
            ui->edtDatenVLV->setEnabled(false);
            ui->updDatenVLV->setEnabled(false);
            ui->CbxAnzDatVLVforEveryBRQ->setEnabled(false);
        }
    }
    ui->GroupBoxKonfig->setEnabled(true);
    ui->GroupBox2->setEnabled(true);
    ui->GroupBoxAlleBG->setEnabled(true);
    ui->GroupBox2->setEnabled(ui->CmbBRQType->currentIndex() < 0); // ChangeRuntime
    ui->EditBSPorts->setText(QString::number(board->OccupiedBaseStationPorts()));

    // The deregistration number: none below 152 ports; a generated board's only while it is empty.
    const bool notGenerated = board->status < 1 || board->status >= kStatusDeleted;
    // Two conditions have to hold: the board has a deregistration subscriber, and either it is not
    // generated or the number is still missing. A generated board with a number shows it greyed.
    SetEditEnabled(ui->EditDereg, board->HasDeregSubscriber() && (notGenerated || e.deregNr.isEmpty()));
    ShowTransmitPower();
    UpdateDuplicatePositionLabel();
    Loading = wasLoading;
    shownBoards_ = {krmb};
    // Last, so that nothing set above can enable the accept button.
    BoardShown = true;
}

void TFormBasestations::SetEditEnabled(QLineEdit* edit, bool on) {
    edit->setEnabled(on);
    SetGrey(edit, !on);
}

// Compares the position typed in the fields, not the stored one, with the other boards, so the
// hint follows the typing. It warns without refusing anything and stays hidden for a range.
void TFormBasestations::UpdateDuplicatePositionLabel() {
    const int krmb = CurrentBoardKey.toInt();
    bool repeated = false;
    for (const BoardRecord& b : snapshot_.boards)
        if (b.krmb != krmb && b.ltu == ui->EditPos2->text().trimmed() &&
            b.slot == ui->EditPos3->text().trimmed())
            repeated = true;
    ui->LblMehrfach->setVisible(repeated && !MultiSelect);
}

// For a range the fields that differ from board to board are cleared and greyed. Clearing them
// means any values for the range have to be filled in afterwards.
void TFormBasestations::SetMultiSelectMode(bool multi) {
    for (QLineEdit* e :
         {ui->EditPos2, ui->EditPos3, ui->EditDereg, ui->EditPhone1, ui->EditPhone2, ui->EditSAKennZ}) {
        if (multi) e->clear();
        SetGrey(e, multi);
    }
    if (multi) ui->CmbBRQType->setCurrentIndex(-1);
    ui->CmbBRQType->setEnabled(!multi);
    if (snapshot_.global.mdcSwitch == 1) {
        if (multi) ui->CbxAnzDatVLVforEveryBRQ->setChecked(false);
        ui->CbxAnzDatVLVforEveryBRQ->setVisible(!multi && ui->edtDatenVLV->isVisibleTo(this) &&
                                                snapshot_.boards.size() > 1);
        ui->CbxAnzDatVLVforEveryBRQ->setEnabled(false);
    }
    SetGrey(ui->EditBSData, multi || !ui->ChkRK7DataPort->isEnabled());
    // Can only switch the box off. Back on a single board it is ShowKRMB, called next, that
    // enables it again.
    ui->ChkRK7DataPort->setEnabled(!multi && !mode_.readOnly && ui->ChkRK7DataPort->isEnabled());
}

// Shows the values of the selected boards as ViewOfRange combines them. Clearing and the range
// mode come first, since both would wipe the values set below.
void TFormBasestations::ShowRange() {
    BoardShown = false;
    const bool wasLoading = Loading;
    Loading = true;
    ClearKRMB();
    SetMultiSelectMode(true);
    const QList<int> boards = SelectedBoards();
    const BoardRangeView view = ViewOfRange(snapshot_, boards, mode_.olderBuild);
    ui->CmbBRQType->setCurrentIndex(view.typeIndex);
    ShowNode(view.nodeId);
    if (view.nodeId.isEmpty()) ui->EdtNodeName->setText(view.nodeName);
    ui->EditPortAnz->setText(view.ports);
    // Ticked only if the boards agree; a mixed range shows the box empty, and it cannot be clicked
    // here.
    ui->ChkRK7DataPort->setChecked(view.diagPortTicked && !view.diagPortMixed);
    ui->ChkRK7DataPort->setEnabled(false);
    ui->EditBSPorts->setText(view.baseStationPorts);
    if (snapshot_.global.boardConfig > 0) ui->edtDatenVLV->setText(view.dataLinks);
    if (snapshot_.global.boardConfig == 1) ui->EditVVAnz->setText(view.vvAnz);
    ui->GroupBoxKonfig->setEnabled(true);
    ui->GroupBoxAlleBG->setEnabled(true);
    ui->GroupBoxKonfig->setTitle(BoardGroupCaption + " " + QString::number(view.firstBoard) + "-" +
                                 QString::number(view.lastBoard));
    NothingShown = boards.isEmpty();
    shownBoards_ = boards;
    Loading = wasLoading;
    BoardShown = true;
}

// Locks the number block if either the chosen type or the type in the grid is vBRQ. A stored vBRQ
// that is switched to another type thus stays locked until the change is stored. The cell is null
// while no row is current.
bool TFormBasestations::ApplyVirtualBoardLock() {
    const QTableWidgetItem* typeCell = ui->GridBRQ->item(CurrentRow - 1, ColType);
    // cordavo3 edits, checks and refocuses a vBRQ's number block like any other.
    const bool locked = !mode_.olderBuild && (ui->CmbBRQType->currentText() == QLatin1String("vBRQ") ||
                                              (typeCell && typeCell->text() == QLatin1String("vBRQ")));
    SetGrey(ui->EditPhone1, locked || MultiSelect);
    ui->EditPhone1->setEnabled(!locked);
    ui->LabelPhone1Caption->setEnabled(!locked);
    ui->LblPhone1->setEnabled(!locked);
    return locked;
}

// ---------------------------------------------------------------------------------------------------------
// Changes

BoardEdits TFormBasestations::CollectEdits() const {
    // Takes the controls as they are, unchecked, into the form that comparison, validation and
    // storing share, so all three judge the same values.
    BoardEdits e;
    e.ltu = ui->EditPos2->text();
    e.slot = ui->EditPos3->text();
    e.typeIndex = ui->CmbBRQType->currentIndex();
    e.nodeId = mode_.nodeIdentification ? ui->CmbNodeNr->currentText() : ui->EdtNodeNr->text();
    e.ports = ui->EditPortAnz->text();
    e.deregNr = ui->EditDereg->text();
    e.prefix = ui->EditPhone1->text();
    e.sprefix = ui->EditPhone2->text();
    e.sakennz = ui->EditSAKennZ->text();
    e.vvAnz = ui->EditVVAnz->text();
    // isVisibleTo asks whether the control would show if the dialog did, so the answer is also
    // right before the dialog appears.
    e.vvAnzVisible = ui->EditVVAnz->isVisibleTo(this);
    e.dataLinks = ui->edtDatenVLV->isVisibleTo(this) ? ui->edtDatenVLV->text() : QString();
    e.eachWabe = ui->EditEachWabe->text();
    // displayText keeps the blanks of missing digits, so an incomplete address still has its full
    // length.
    e.mac = ui->EditMACaddr->displayText();
    e.diagPort = ui->ChkRK7DataPort->isChecked();
    e.bsDataNumber = ui->EditBSData->text();
    e.overloadOn = ui->ChkBSOverloadEnable->isChecked();
    e.overloadMax = ui->EdtBSOverloadMax->text();
    e.overloadMin = ui->EdtBSOverloadMin->text();
    e.overloadInterval = ui->EdtBSOverloadInterval->text();
    e.disconnOn = ui->ChkDisconnCallsEnable->isChecked();
    e.disconnInterval = ui->EdtDisconnCallsInterval->text();
    e.serviceGroupVisible = ui->GroupBoxAlleBG->isVisibleTo(this);
    e.groupWabeVisible = e.serviceGroupVisible && ui->EditWABE->isVisibleTo(this);
    if (e.serviceGroupVisible) {
        e.cos = ui->EditCOS->text();
        e.lcoss = ui->EditLCOSS->text();
        e.lcosd = ui->EditLCOSD->text();
        e.wabe = ui->EditWABE->text();
        e.vbz = ui->EditVBZ->text();
    }
    for (int i = 0; i < 16; ++i)
        e.lineDelay[i] = findChild<QLineEdit*>(QStringLiteral("EditLtg%1").arg(i + 1))->text();
    return e;
}

// Each call compares the controls with the snapshot again, so typing a value back to what is
// stored makes the change disappear. A read-only node never has changes.
bool TFormBasestations::HasUnsavedChanges() const {
    if (NothingShown || !BoardShown || mode_.readOnly) return false;
    const BoardEdits edits = CollectEdits();
    // These values belong to the node and not to a board, so they are compared once, before the
    // boards.
    if (edits.serviceGroupVisible && ServiceValuesChanged(snapshot_.global, edits)) return true;
    for (int krmb : shownBoards_) {
        const BoardRecord* board = snapshot_.Find(krmb);
        if (!board) continue;
        if (ClassifyBoardChange(snapshot_, *board, edits, mode_, MultiSelect).Any()) return true;
        // MAC address, line delays and base station data count for a single board only; a range
        // does not compare them.
        if (!MultiSelect && (MacAddressChanged(*board, edits) ||
                             LineDelaysChanged(snapshot_.global, *board, edits) || BaseStationDataChanged()))
            return true;
    }
    return false;
}

void TFormBasestations::UpdateAcceptButton() {
    ui->btnAccept->setEnabled(!mode_.readOnly && HasUnsavedChanges());
    UpdateDuplicatePositionLabel();
}

// The returned text is the object name of the refused field and is empty if all is well. That name
// finds the control that gets the focus.
bool TFormBasestations::ValidateBoardChanges(int krmb) {
    Feedback fb = UserFeedback();
    const QString refused = ValidateBoardEdits(snapshot_, krmb, CollectEdits(), mode_, MultiSelect, fb);
    if (!refused.isEmpty()) {
        if (QWidget* field = findChild<QWidget*>(refused)) field->setFocus();
        return false;
    }
    return checks_->BeforeApply();
}

bool TFormBasestations::ApplyBoardChanges(int krmb) {
    if (mode_.readOnly) return false;
    // A board no longer in the snapshot has nothing to store and does not stop the rest of a
    // range.
    if (!snapshot_.Find(krmb)) return true;
    BoardApplyOptions options;
    options.range = MultiSelect;
    options.quietPortsHint = focusWidget() == ui->BtnBSPorts;
    options.everyBoardDataLinks = ui->CbxAnzDatVLVforEveryBRQ->isChecked();
    options.subscriberRules = SubscriberRulesOf(Program());
    // A range asks about moving for its top row only; the other boards follow that answer.
    if (!MultiSelect || krmb == shownBoards_.value(0)) rangeMoveAnswer_ = -1;
    options.moveAnswer = rangeMoveAnswer_;
    if (!MultiSelect && BaseStationDataChanged()) options.baseStations = ShownBaseStationSettings();
    options.dualModeOffline = Program().DualModeOffline;
    Feedback fb = UserFeedback();
    const BoardApplyOutcome outcome =
        ApplyBoardChangeCommands(snapshot_, krmb, CollectEdits(), mode_, options, fb);
    if (outcome.moveAnswer >= 0) rangeMoveAnswer_ = outcome.moveAnswer;
    // The subscriber could not be set up, so the tick is taken back, with BoardShown off to mark
    // this as no input of the user's.
    if (outcome.diagPortFailed) {
        const bool shown = BoardShown;
        BoardShown = false;
        ui->ChkRK7DataPort->setChecked(false);
        BoardShown = shown;
    }
    return outcome.result;
}

// Takes the folder from the current snapshot and applies the same defaults as OpenNode, so that
// later comparisons start from equal ground. If loading fails, the old snapshot stays.
bool TFormBasestations::Reload() {
    try {
        snapshot_ = LoadBoardSnapshot(snapshot_.folder);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
    ApplyShowDefaults(snapshot_, mode_);
    return true;
}

bool TFormBasestations::AcceptBoardChanges() {
    // The refusal of the field just left comes first and alone; storing waits for the next click.
    if (inputErrorPending_) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A copy, because showing the boards again further down rewrites shownBoards_ while the
    // numbers are still needed.
    const QList<int> boards = shownBoards_;
    bool result = true;
    for (int krmb : boards) {
        // Stops at the first refused board. The ones before it have been applied by then and are
        // not taken back here.
        if (!ValidateBoardChanges(krmb) || !ApplyBoardChanges(krmb)) {
            result = false;
            break;
        }
    }
    if (result) {
        Reload();
        const bool wasShown = BoardShown;
        BoardShown = false; // the refill is no change of the user's
        FillBoardGrid(boards.value(0));
        BoardShown = wasShown;
        // Sorting may have moved the boards, so the rows are looked up by number instead of using
        // the former ones.
        const int top = RowOfBoard(boards.value(0));
        int bottom = top;
        for (int krmb : boards)
            bottom = qMax(bottom, RowOfBoard(krmb));
        SelectRows(top, bottom);
        CurrentRow = top;
        if (MultiSelect)
            ShowRange();
        else
            ShowKRMB();
        ui->btnAccept->setEnabled(false);
    }
    UpdateDuplicatePositionLabel();
    QApplication::restoreOverrideCursor();
    return result;
}

void TFormBasestations::btnAcceptClick() {
    AcceptBoardChanges();
}

// Runs BeforeOk, then the boards, then AfterOk, and closes only if all succeed. There is no
// reload, as the dialog goes away; without boards it closes at once.
void TFormBasestations::BtnOKClick() {
    if (mode_.readOnly || inputErrorPending_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool result = true;
    if (CurrentRow > 0 && !snapshot_.boards.isEmpty()) {
        // If this refuses, the loop below gets an empty list and no board is applied.
        result = checks_->BeforeOk();
        // A range applies every board, also after one refused.
        for (int krmb : result ? shownBoards_ : QList<int>())
            if (!ValidateBoardChanges(krmb) || !ApplyBoardChanges(krmb)) {
                result = false;
                if (!MultiSelect) break;
            }
        if (result) result = checks_->AfterOk();
    }
    QApplication::restoreOverrideCursor();
    if (result) accept();
}

void TFormBasestations::BtnFrameTypeClick() {
    if (!session_) return;
    ShowFrameTable(this, *session_);
    // The table may have been edited, so the frame type is read again for the LTU now in the
    // field, stored or not.
    const QString ltu = ui->EditPos2->text().trimmed();
    if (!ltu.isEmpty())
        ui->LblFrameType->setText(Translate("Frametyp") + ": " + GetFrameType(snapshot_.folder, ltu.toInt()));
}

void TFormBasestations::BtnHelpClick() {
    auto* help = new THelpWindow(this);
    // The window frees itself when closed. As a child of this dialog it goes with it at the
    // latest.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->ShowContents();
}

// ---------------------------------------------------------------------------------------------------------
// Field handlers

bool TFormBasestations::FocusGoesToCancel() const {
    // When a field's FocusOut arrives, Qt has already moved the focus, so this names the control
    // the user went to. Leaving a bad value by way of Cancel must not bring up an error.
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->objectName().toLower() == QLatin1String("btncancel");
}

// Postpones the message until the focus change is over, since a box opened in the middle of it
// would interfere with the focus. Meanwhile inputErrorPending_ blocks Accept and OK, so the click
// that left the field stores nothing.
void TFormBasestations::ReportInputError(QLineEdit* field, const QString& message) {
    if (inputErrorPending_) return; // only the first error is shown
    inputErrorPending_ = true;
    // Becomes null if the field is destroyed before the queued call runs.
    QPointer<QLineEdit> target(field);
    QMetaObject::invokeMethod(
        this,
        [this, target, message] {
            ShowMsg(target ? FieldMessage(target, message) : message, MessageKind::Error, BtnOk, false);
            if (target) {
                target->setFocus();
                target->selectAll();
            }
            // Cleared last: putting the focus back makes another field lose it, and an error found
            // there must not queue a second message.
            inputErrorPending_ = false;
        },
        Qt::QueuedConnection);
}

// First adapts the deregistration field to the typed count, then checks the count itself. A range
// skips the first step, since its boards have different numbers.
void TFormBasestations::EditPortAnzExit() {
    if (FocusGoesToCancel() || !BoardShown) return;
    const BoardRecord* board = MultiSelect ? nullptr : snapshot_.Find(CurrentBoardKey.toInt());
    QString text = ui->EditPortAnz->text().trimmed();
    if (board && board->HasPorts() && !text.isEmpty() && IsNumber(text)) {
        const int ports = text.toInt();
        // Going from a stored count below the limit to one at or above it opens the field with the
        // stored number. The opposite way closes and empties it, and typing a high count again
        // brings the number back, because the field is read-only by then.
        if (ports >= kDeregPortLimit &&
            (board->PortCount() < kDeregPortLimit || ui->EditDereg->isReadOnly())) {
            SetEditEnabled(ui->EditDereg, true);
            ui->EditDereg->setText(board->deregNr);
        } else if (board->PortCount() >= kDeregPortLimit && ports < kDeregPortLimit) {
            SetEditEnabled(ui->EditDereg, false);
            ui->EditDereg->clear();
        }
    }
    if (MultiSelect && text.isEmpty()) return; // a range keeps each board's count
    // An emptied field is no request to delete the count; the stored one returns.
    if (board && text.isEmpty() && board->HasPorts()) {
        ui->EditPortAnz->setText(board->ports);
        text = board->ports;
    }
    // A fixed count cannot be changed by the user, so its range is not checked.
    if (ui->EditPortAnz->isReadOnly()) return;
    if (IsNumber(text) && text.toInt() >= kMinBoardPorts && text.toInt() <= kMaxBoardPorts)
        UpdateAcceptButton();
    else
        ReportInputError(ui->EditPortAnz, Translate("Ungültige Port Anzahl."));
}

void TFormBasestations::edtDatenVLVExit() {
    if (FocusGoesToCancel() || !BoardShown) return;
    const QString text = ui->edtDatenVLV->text().trimmed();
    // Both ends, 0 and 64, are allowed. Empty text is no number and is refused as well.
    if (!(IsNumber(text) && text.toInt() >= 0 && text.toInt() <= 64)) {
        MessageRequest request;
        request.kind = MessageKind::Information;
        request.caption = Translate("Mobile Datenkommunikation (MDC) einschalten");
        request.text = Translate("Der Wert ist für Daten-VLV nicht zulässig.");
        Ui().ShowMessage(request);
        ui->edtDatenVLV->setFocus();
    }
    UpdateAcceptButton();
}

void TFormBasestations::OutputEditExit(QLineEdit* edit, int max) {
    if (FocusGoesToCancel() || !BoardShown || MultiSelect) return;
    const QString text = edit->text().trimmed();
    // Empty counts as no value given and passes; otherwise 0 up to and including max is allowed,
    // which eventFilter sets to 255 for the intervals and 11 for the overload limits.
    if (text.isEmpty() || (IsNumber(text) && text.toInt() >= 0 && text.toInt() <= max)) {
        UpdateAcceptButton();
        return;
    }
    ReportInputError(edit, Translate("Nur Werte von") + " 0 " + Translate("bis") + " " +
                               QString::number(max) + " " + Translate("erlaubt."));
}

void TFormBasestations::EditMACaddrChange() {
    if (Loading || !BoardShown || FocusGoesToCancel()) return;
    const QString text = ui->EditMACaddr->displayText();
    // A complete address has 17 characters, six pairs plus five hyphens. Until the last blank is
    // filled the accept button keeps its state.
    if (text.size() != 17 || text.contains(QLatin1Char(' '))) return;
    UpdateAcceptButton();
}

// The MAC field and the lock follow the type even while loading; only the accept button waits for
// real input.
void TFormBasestations::CmbBRQTypeChange() {
    const bool mac = CarriesMac(ui->CmbBRQType->currentText(), mode_.olderBuild);
    ui->EditMACaddr->setEnabled(mac);
    ui->Label5->setEnabled(mac);
    if (!mode_.olderBuild) ApplyVirtualBoardLock();
    if (!Loading && BoardShown) UpdateAcceptButton();
}

void TFormBasestations::CmbNodeNrChange() {
    if (Loading || !BoardShown) return;
    UpdateAcceptButton();
    const ShelfNode* node = snapshot_.FindNode(ui->CmbNodeNr->currentText());
    ui->EdtNodeName->setText(node ? node->name : QString());
}

void TFormBasestations::ChkRK7DataPortClick() {
    // After this the button tells whether the box or another field differs from the stored state,
    // which is used further down.
    ui->btnAccept->setEnabled(!mode_.readOnly && HasUnsavedChanges());
    if (mode_.readOnly || !BoardShown) return;
    // Setting up the diagnostic subscriber is the change step's; here the box is refused on a board without a
    // free master port, and the number field follows the box.
    const bool checked = ui->ChkRK7DataPort->isChecked();
    if (checked) {
        std::optional<int> port;
        try {
            Feedback fb = UserFeedback();
            port = FreeDiagnosticPort(snapshot_.folder, CurrentBoardKey.toInt(),
                                      snapshot_.global.pexonVersion, fb);
        } catch (const StoreError& e) {
            ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        }
        // No port was free or the store could not be read; in both cases the tick is taken back
        // before a number is proposed.
        if (!port) {
            BoardShown = false;
            ui->ChkRK7DataPort->setChecked(false);
            BoardShown = true;
            UpdateAcceptButton();
            return;
        }
    }
    // A tick opens the number field while there is something to accept. A number already there is
    // kept; otherwise one is proposed from the stored deregistration number. Removing the tick
    // only disables the field.
    if (checked && ui->btnAccept->isEnabled()) {
        SetEditEnabled(ui->EditBSData, true);
        const BoardRecord* board = snapshot_.Find(CurrentBoardKey.toInt());
        if (ui->EditBSData->text().isEmpty() && board) ProposeDiagnosticNumber(board->deregNr);
    } else if (ui->EditBSData->isEnabled()) {
        ui->EditBSData->setEnabled(false);
    }
    SetGrey(ui->EditBSData, !ui->ChkRK7DataPort->isEnabled());
    ui->LabelBSData->setEnabled(ui->ChkRK7DataPort->isEnabled());
}

// Serves both number fields. With the box ticked and no diagnostic number, a new one is proposed
// from the deregistration number as typed. Setting it calls this handler again, which ends there
// as the field is no longer empty.
void TFormBasestations::EditDeregChange() {
    if (Loading || !BoardShown) return;
    UpdateAcceptButton();
    bool ok = false;
    const int ports = ui->EditPortAnz->text().trimmed().toInt(&ok);
    if (ui->ChkRK7DataPort->isChecked() && ui->EditBSData->text().isEmpty() &&
        !ui->EditDereg->text().isEmpty() && ok && ports > kDeregPortLimit)
        ProposeDiagnosticNumber(ui->EditDereg->text());
}

// The free number nearest below the deregistration number as the diagnostic number.
void TFormBasestations::ProposeDiagnosticNumber(const QString& from) {
    try {
        // If the store fails, the field keeps its text and the user can enter a number by hand.
        ui->EditBSData->setText(NextFreeNumber(snapshot_.folder, from, true));
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
    }
}

void TFormBasestations::ChkBSOverloadEnableClick() {
    const bool on = ui->ChkBSOverloadEnable->isChecked();
    for (QLineEdit* e : {ui->EdtBSOverloadInterval, ui->EdtBSOverloadMin, ui->EdtBSOverloadMax}) {
        SetEditEnabled(e, on);
        // Switching on clears the field too, so the user starts without old values. Code that
        // calls this handler has to fill in the texts afterwards.
        e->clear();
    }
    for (QWidget* w :
         {static_cast<QWidget*>(ui->LabelBSOverloadInterval), static_cast<QWidget*>(ui->LabelBSOverloadMin),
          static_cast<QWidget*>(ui->LabelBSOverloadMax)})
        w->setEnabled(on);
    if (!Loading && BoardShown && !MultiSelect && !FocusGoesToCancel()) UpdateAcceptButton();
}

void TFormBasestations::ChkDisconnCallsEnableClick() {
    const bool on = ui->ChkDisconnCallsEnable->isChecked();
    // Same pattern as the overload box: the interval is usable only while the box is ticked and
    // starts empty after each click.
    SetEditEnabled(ui->EdtDisconnCallsInterval, on);
    ui->EdtDisconnCallsInterval->clear();
    ui->LabelDisconnCallsInterval->setEnabled(on);
    if (!Loading && BoardShown && !MultiSelect && !FocusGoesToCancel()) UpdateAcceptButton();
}

// ---------------------------------------------------------------------------------------------------------
// Opening

bool ShowBoardEditor(QWidget* owner, NodeSession& session, const std::function<bool()>& runDirectBatch) {
    // The result tells whether the editor could be opened, not whether the user stored anything:
    // it is true after OK as well as after Cancel.
    TFormBasestations editor(owner);
    editor.RunDirectBatch = runDirectBatch;
    if (!editor.OpenNode(session)) return false;
    editor.exec();
    return true;
}

} // namespace cordavo
