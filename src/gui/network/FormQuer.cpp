/*
 * Shows and edits the numbers with which the members of a network reach one another, as a matrix
 * of calling member (row) and target (column). The numbering (0 open, 1 hidden, 2 individual)
 * decides the columns, the input rules and what is stored. FormShow reads the members, then builds
 * the grid and fills it from the store; edits stay in the cells until SaveQuer turns them into
 * rows. filling_ is set while code writes cells, so that its own changes are not checked as input.
 * The functions at the end connect the matrix and the network-wide check to the network window.
 */
#include "gui/network/FormQuer.h"

#include "core/base/Feedback.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/netplan/NetChecks.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "platform/store/StoreError.h"
#include "ui_FormQuer.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>

namespace cordavo {

TFormQuer::TFormQuer(QWidget* parent, const QString& netDir, int numbering)
    : QDialog(parent), ui(std::make_unique<Ui::TFormQuer>()), netDir_(netDir), numbering_(numbering) {
    ui->setupUi(this);
    const QPalette p = palette();
    window_ = p.color(QPalette::Base);
    shadow_ = p.color(QPalette::Mid);
    darkShadow_ = p.color(QPalette::Shadow);
    ui->Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    ui->Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // itemChanged is also emitted when code changes a text, colour or flag, hence the filling_
    // test. Qt counts cells from 0, the matrix from 1, hence the added 1.
    connect(ui->Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!filling_) GridAfterEdit(i->column() + 1, i->row() + 1);
    });
    connect(ui->Grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { GridDblClick(col + 1, row + 1); });
    connect(ui->BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // Runs here and not on a show event, so the grid is filled before exec and can be used without
    // showing the dialog.
    FormShow();
}

TFormQuer::~TFormQuer() = default;

QTableWidget* TFormQuer::Grid() const {
    return ui->Grid;
}

// Matrix cell (1, 1) is Qt item (0, 0). A header or outside position gives nullptr, which the
// callers below turn into an empty result or no action.
QTableWidgetItem* TFormQuer::item(int col, int row) const {
    return ui->Grid->item(row - 1, col - 1);
}

QString TFormQuer::Cell(int col, int row) const {
    const QTableWidgetItem* i = item(col, row);
    return i ? i->text() : QString();
}

void TFormQuer::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* i = item(col, row)) i->setText(text);
}

QColor TFormQuer::CellColor(int col, int row) const {
    const QTableWidgetItem* i = item(col, row);
    return i ? i->background().color() : QColor();
}

bool TFormQuer::CellEditable(int col, int row) const {
    const QTableWidgetItem* i = item(col, row);
    return i && (i->flags() & Qt::ItemIsEditable);
}

// Colour and edit flag carry meaning and must change together: GridAfterEdit knows an access code
// cell by its aqua colour, SaveQuer by its edit flag.
void TFormQuer::setColor(int col, int row, const QColor& color, bool editable) {
    QTableWidgetItem* i = item(col, row);
    if (!i) return;
    i->setBackground(color);
    i->setFlags(editable ? (i->flags() | Qt::ItemIsEditable) : (i->flags() & ~Qt::ItemIsEditable));
}

// Turns a stored nodeCount into the 1-based place in the matrix; 0 means that it is not among the
// members. With nodeCounts 3, 7 and 9, position(7) is 2.
int TFormQuer::position(int nodeCount) const {
    for (int k = 0; k < members_.size(); ++k)
        if (members_[k].nodeCount == nodeCount) return k + 1;
    return 0;
}

QString TFormQuer::header(const QuerMember& m) const {
    return m.hasGlobal ? m.nodeNr + "\n" + m.name : QStringLiteral("?");
}

void TFormQuer::FormShow() {
    TranslateControls(this);
    ui->btnDefault->setVisible(Program().IsSwitchSet(Switch::CrossDialDefault));
    setWindowTitle(numbering_ == 0   ? Translate("Querwahlen")
                   : numbering_ == 1 ? Translate("Zielknotennummern")
                                     : Translate("Nummerierung, Zielknotennummern und Querwahlen"));
    try {
        // The members come first: both later steps take the grid's size and the places of the
        // pairs from members_.
        members_ = QuerMembers(netDir_);
        CreateGrid();
        FillGrid();
    } catch (const StoreError&) {
        ShowMsg(QStringLiteral("Fehler beim Öffnen der Knotendatenbank."), MessageKind::Error);
    }
}

void TFormQuer::CreateGrid() {
    filling_ = true;
    const int n = int(members_.size());
    const bool pairs = numbering_ != 0;
    QTableWidget* grid = ui->Grid;
    grid->clear();
    grid->setRowCount(n);
    // Three members give 3 columns with open numbering and 6 with the other two.
    grid->setColumnCount(pairs ? 2 * n : n);
    for (int r = 1; r <= n; ++r) {
        grid->setVerticalHeaderItem(r - 1, new QTableWidgetItem(header(members_[r - 1])));
        for (int c = 1; c <= grid->columnCount(); ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r - 1, c - 1, cell);
            // Target member of the column: in pairs, columns 3 and 4 both give 2. Where it equals
            // the row, a member would dial itself, so the cell is locked.
            const int k = pairs ? (c + 1) / 2 : c;
            if (k == r) {
                setColor(c, r, shadow_, false);
            } else if (!pairs || c % 2 == 1) {
                setColor(c, r, window_, true);
            } else if (numbering_ == 1) {
                // Whether an access code is needed depends on both ends of the pair, so it is
                // decided per cell and not per column.
                const bool code = NeedsAccessCode(members_[r - 1], members_[k - 1]);
                setColor(c, r, code ? AquaColor() : darkShadow_, code);
            } else {
                // The numbering text is not typed; GridDblClick switches it.
                setColor(c, r, window_, false);
            }
        }
    }
    for (int k = 1; k <= n; ++k) {
        if (!pairs) {
            grid->setHorizontalHeaderItem(k - 1, new QTableWidgetItem(header(members_[k - 1])));
            continue;
        }
        grid->setHorizontalHeaderItem(2 * k - 2, new QTableWidgetItem(header(members_[k - 1])));
        grid->setHorizontalHeaderItem(
            2 * k - 1,
            new QTableWidgetItem(numbering_ == 1 ? Translate("Virtual Node") + "\n" + Translate("Access Code")
                                                 : Translate("Nummerierung")));
    }
    filling_ = false;
}

void TFormQuer::FillGrid() {
    filling_ = true;
    for (const QuerRow& q : ReadQuer(netDir_)) {
        const int r = position(q.from), c = position(q.to);
        // Rows naming a member that is not shown, or one member twice, have no editable cell and
        // are left out.
        if (r == 0 || c == 0 || r == c) continue;
        if (numbering_ == 0) {
            SetCell(c, r, q.number);
        } else if (numbering_ == 1) {
            SetCell(2 * c - 1, r, q.number);
            if (NeedsAccessCode(members_[r - 1], members_[c - 1]))
                SetCell(2 * c, r, q.vnac);
            else
                setColor(2 * c, r, darkShadow_, false);
        } else {
            SetCell(2 * c - 1, r, q.number);
            // A stored value other than 1, null included, shows as "offen".
            SetCell(2 * c, r, q.numbering.toInt() == 1 ? Translate("verdeckt") : Translate("offen"));
        }
    }
    filling_ = false;
}

// Puts the cursor on the cell before the message comes up. The text stays as it is; the callers
// that want "0" there write it afterwards.
void TFormQuer::RejectCell(int col, int row, const QString& message) {
    ui->Grid->setCurrentCell(row - 1, col - 1);
    ui->Grid->setFocus();
    ShowMsg(message, MessageKind::Error);
}

void TFormQuer::GridAfterEdit(int col, int row) {
    const QString t = Cell(col, row);
    // A cleared cell is a pair without a row.
    if (t.isEmpty()) return;
    QString message;
    if (numbering_ == 1) {
        // An access code is taken as typed; the other column must hold a target node number.
        if (CellColor(col, row) != AquaColor() && !IsTargetNodeNumber(t))
            message = QStringLiteral("Es sind nur Werte zwischen 0 und 255 erlaubt!");
    } else if (numbering_ == 2) {
        if (col % 2 == 0) return;
        // The rule for the number depends on the numbering text in the column to its right.
        if (Cell(col + 1, row) != Translate("offen")) {
            if (!IsTargetNodeNumber(t))
                message =
                    QStringLiteral("Es ist bei verdeckter Nummerierung nur die Eingabe von Zielknotennummern "
                                   "zwischen 0 und 255 erlaubt!");
        } else if (!IsHashNumber(t)) {
            message = QStringLiteral(
                "Es sind bei offener Nummerierung nur die für QMX-Vernetzung gültigen Querwahlen zulässig!");
        }
    } else if (!IsHashNumber(t)) {
        message = QStringLiteral("Es sind nur die für QMX-Vernetzung gültigen Querwahlen zulässig!");
    }
    if (message.isEmpty()) return;
    RejectCell(col, row, message);
    // Without the flag, writing the "0" would start this check again.
    filling_ = true;
    SetCell(col, row, QStringLiteral("0"));
    filling_ = false;
}

void TFormQuer::GridDblClick(int col, int row) {
    // Only the numbering column of a pair off the diagonal reacts. Column 4 in row 1 belongs to
    // target 2 and switches; in row 2 it is the member itself and is ignored.
    if (numbering_ != 2 || col <= 1 || col % 2 != 0 || col / 2 == row) return;
    filling_ = true;
    if (Cell(col, row) != Translate("offen")) {
        SetCell(col, row, Translate("offen"));
    } else {
        SetCell(col, row, Translate("verdeckt"));
        // A number entered under open numbering may not be a target node number, so it is checked
        // again when the pair becomes hidden.
        if (!IsTargetNodeNumber(Cell(col - 1, row))) {
            RejectCell(col - 1, row,
                       QStringLiteral("Es sind nur Zielknotennummern zwischen 0 und 255 erlaubt!"));
            SetCell(col - 1, row, QStringLiteral("0"));
        }
    }
    filling_ = false;
    ui->Grid->viewport()->update();
}

// Overwrites the number of each pair with the target's own node number. Individual numbering also
// becomes "verdeckt" throughout; access codes are left alone.
void TFormQuer::btnDefaultClick() {
    filling_ = true;
    const int n = int(members_.size());
    for (int r = 1; r <= n; ++r)
        for (int k = 1; k <= n; ++k) {
            if (k == r) continue;
            if (numbering_ == 0) {
                SetCell(k, r, members_[k - 1].nodeNr);
                continue;
            }
            SetCell(2 * k - 1, r, members_[k - 1].nodeNr);
            if (numbering_ == 2) SetCell(2 * k, r, Translate("verdeckt"));
        }
    filling_ = false;
}

// Collects the whole matrix before writing, so a missing access code ends the save with the store
// untouched.
bool TFormQuer::SaveQuer() {
    QList<QuerRow> rows;
    const int n = int(members_.size());
    for (int r = 1; r <= n; ++r)
        for (int k = 1; k <= n; ++k) {
            // Column of the number: for target 3 it is 3 with open numbering and 5 in pairs, with
            // its partner in column 6.
            const int j = numbering_ == 0 ? k : 2 * k - 1;
            const QString number = Cell(j, r);
            if (k == r || number.isEmpty()) continue;
            QuerRow row{members_[r - 1].nodeCount, members_[k - 1].nodeCount, number, QVariant(), QString()};
            if (numbering_ == 2) {
                row.numbering = Cell(j + 1, r) == Translate("verdeckt") ? 1 : 0;
            } else if (numbering_ == 1) {
                // A locked cell cannot be filled in, so its pair gets a fixed value instead of
                // being refused as empty.
                if (!CellEditable(j + 1, r)) {
                    row.vnac = QStringLiteral("9999");
                } else if (Cell(j + 1, r).isEmpty()) {
                    // Stored without its access code the pair could not be dialled: the cell must be filled.
                    RejectCell(j + 1, r,
                               QStringLiteral("Bitte füllen Sie die Querwahlen/Zielknoten Matrix aus!"));
                    return false;
                } else {
                    row.vnac = Cell(j + 1, r);
                }
            }
            rows << row;
        }
    try {
        // The qualifier is needed: inside the class, the plain name finds this method and not the
        // function that writes the rows.
        cordavo::SaveQuer(netDir_, rows);
        return true;
    } catch (const StoreError& e) {
        ShowMsg(Translate("Datenbankfehler:") + " " + e.Message(), MessageKind::Error, BtnOk, false);
        return false;
    }
}

void TFormQuer::BtnOKClick() {
    if (SaveQuer()) accept();
}

void TFormQuer::BtnHelpClick() {
    TFormNet::ShowHelpFor(this);
}

void ShowFormQuer(TFormNet& window) {
    Feedback fb = UserFeedback();
    QStringList lines;
    if (!CheckGlobal({window.CurrentNetDir, window.NumberingIndex(), false, {}}, lines, fb)) {
        window.ErrorLines = lines;
        window.ShowErrorList();
        return;
    }
    TFormQuer dialog(&window, window.CurrentNetDir, window.NumberingIndex());
    CenterForm(&dialog);
    dialog.exec();
}

void BtnCheckClick(TFormNet& window) {
    bool adminPorts = false;
    // The sub-dialogs exist only while the window is open; without this one the check runs with
    // adminPorts false. The result of exec is not needed, since only OK closes the dialog.
    if (TFormNetAdminPorts* ports = window.FormNetAdminPorts()) {
        ports->exec();
        adminPorts = ports->ItemIndex() == 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Feedback fb = UserFeedback();
    const NetCheckOutcome out = CheckNet({window.CurrentNetDir, window.NumberingIndex(), adminPorts, {}}, fb);
    // Restored before the result is shown, so that the messages do not appear under the hourglass.
    QApplication::restoreOverrideCursor();
    if (out.ok) {
        if (QCheckBox* box = window.CbxCheckNet()) box->setChecked(false);
        ShowMsg(QStringLiteral("Keine Fehler festgestellt."), MessageKind::Information);
        return;
    }
    window.ErrorLines = out.lines;
    window.ShowErrorList();
}

NetWindowActions NetNumberingActions() {
    NetWindowActions actions;
    actions.Quer = ShowFormQuer;
    actions.Check = BtnCheckClick;
    return actions;
}

} // namespace cordavo
