/*
 * Carries out the program's user interface requests with Qt dialogs. A message request is first
 * built as a QMessageBox; if that would outgrow the screen, the same request goes to
 * LongMessageWindow, and OurButton turns the result of either into the program's button code.
 * Requests with custom buttons take a separate path and return a position instead. Progress is the
 * one state kept between calls: BeginProgress creates the dialog, UpdateProgress moves it and
 * reports cancelling, EndProgress deletes it.
 */
#include "gui/app/QtUserInterface.h"

#include "core/base/Translation.h"
#include "gui/app/FormErrorList.h"
#include "gui/app/FormSelectDir.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

namespace cordavo {

namespace {
struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};
// Read in both directions: StandardButtonsOf goes from the program's bits to Qt's, OurButton back
// again. A button missing here could be neither shown nor reported. Qt has no plain "All" button,
// so SaveAll takes that place.
const ButtonMap kButtons[] = {
    {BtnOk, QMessageBox::Ok},           {BtnCancel, QMessageBox::Cancel},
    {BtnYes, QMessageBox::Yes},         {BtnNo, QMessageBox::No},
    {BtnAbort, QMessageBox::Abort},     {BtnRetry, QMessageBox::Retry},
    {BtnIgnore, QMessageBox::Ignore},   {BtnYesToAll, QMessageBox::YesToAll},
    {BtnNoToAll, QMessageBox::NoToAll}, {BtnAll, QMessageBox::SaveAll},
    {BtnHelp, QMessageBox::Help},
};

QMessageBox::Icon iconFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}
} // namespace

// Asked anew for each dialog; null when no window of the program is active, which leaves the
// dialog without a parent.
QWidget* QtUserInterface::parentWidget() {
    return QApplication::activeWindow();
}

void QtUserInterface::ShowList(const QString& caption, const QStringList& lines) {
    TFormErrorList list(parentWidget());
    if (!caption.isEmpty()) list.setWindowTitle(caption);
    list.ListBox()->addItems(lines);
    // The size must be set before the move, because centring uses the window's own rectangle.
    list.resize(700, 260);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        list.move(screen->availableGeometry().center() - list.rect().center());
    list.exec();
}

void QtUserInterface::BringAppToFront() {
    // Stops at the first visible main window; hidden ones and other top-level windows are passed
    // over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}

namespace {
// The most a long message window takes at first, whatever the screen: it fits the smallest screens in use
// (1024 x 768) with room for the task bar.
constexpr QSize kLongMessageMost(980, 680);

// The German UI shows German button captions whatever the desktop's language.
template <typename Box> void GermanCaptions(const MessageRequest& request, Box& box) {
    if (request.languageId != 1031) return;
    static const std::pair<QMessageBox::StandardButton, const char*> kGerman[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Abbrechen"},
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
        {QMessageBox::Abort, "&Abbrechen"},
        {QMessageBox::Retry, "&Wiederholen"},
        {QMessageBox::Ignore, "&Ignorieren"},
    };
    // Works for both box types because QMessageBox and QDialogButtonBox give their standard
    // buttons the same numeric values. Buttons the box does not have come back null and are
    // skipped.
    for (const auto& [button, text] : kGerman)
        if (QAbstractButton* b = box.button(static_cast<typename Box::StandardButton>(int(button))))
            b->setText(QString::fromUtf8(text));
}

QMessageBox::StandardButtons StandardButtonsOf(const MessageRequest& request) {
    QMessageBox::StandardButtons standard;
    for (const ButtonMap& b : kButtons)
        if (request.buttons & b.ours) standard |= b.qt;
    // A request without any known button bit still gets OK, so the message can be closed by a
    // button.
    return standard == QMessageBox::NoButton ? QMessageBox::Ok : standard;
}

int OurButton(const MessageRequest& request, int result) {
    for (const ButtonMap& b : kButtons)
        if (result == b.qt) return b.ours;
    // Reached when the result is no known button, such as 0 after Escape in the long window. The
    // mildest requested answer is taken: with Yes and No that is BtnNo, with Yes, No and Cancel it
    // is BtnCancel.
    return (request.buttons & BtnCancel) ? BtnCancel : (request.buttons & BtnNo) ? BtnNo : BtnOk;
}
} // namespace

LongMessageWindow::LongMessageWindow(const MessageRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(request.caption);
    setSizeGripEnabled(true);
    // A question (more than one button) keeps its last paragraph below the list, beside its buttons.
    QString body = request.text;
    QString question;
    // OK alone leaves the text whole; any other button, even a single Cancel, counts as asking.
    const bool asks = (StandardButtonsOf(request) & ~QMessageBox::StandardButtons(QMessageBox::Ok)) != 0;
    static const QRegularExpression paragraph("(\r\n|\n|\r){2,}");
    if (asks) {
        QRegularExpressionMatch last;
        // Runs through to the last paragraph gap. "A\n\nB\n\nC?" leaves "A\n\nB" in the list and
        // puts "C?" below it. Without a gap the whole text stays in the list, and a gap at the
        // very end gives an empty question, for which no label is made.
        for (auto it = paragraph.globalMatch(body); it.hasNext();)
            last = it.next();
        if (last.hasMatch()) {
            question = body.mid(last.capturedEnd()).trimmed();
            body.truncate(last.capturedStart());
        }
    }
    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(QMessageBox::standardIcon(iconFor(request.kind))
                        .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignTop);
    list_ = new QPlainTextEdit(this);
    list_->setObjectName("MessageList");
    list_->setReadOnly(true);
    // The pair \r\n must be replaced before the single \r, otherwise one line break would turn
    // into two and add empty lines.
    list_->setPlainText(QString(body).replace("\r\n", "\n").replace('\r', '\n'));
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(list_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    if (!question.isEmpty()) {
        auto* label = new QLabel(question, this);
        label->setObjectName("MessageQuestion");
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // The flags can be carried over as a number because both Qt classes use the same button
    // values.
    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::StandardButtons::fromInt(StandardButtonsOf(request).toInt()), this);
    GermanCaptions(request, *buttons_);
    for (const ButtonMap& b : kButtons)
        if (request.defaultButton == b.ours)
            if (QPushButton* button =
                    buttons_->button(static_cast<QDialogButtonBox::StandardButton>(int(b.qt))))
                button->setDefault(true);
    // Ends the dialog with the button's own value instead of Accepted or Rejected, so that
    // OurButton can read exec() here just as it reads that of a QMessageBox.
    connect(buttons_, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* button) { done(int(buttons_->standardButton(button))); });
    layout->addWidget(buttons_);
    // As wide as the lines want, as high as they need; never beyond the screen.
    const QFontMetrics metrics = list_->fontMetrics();
    int widest = 0;
    for (const QString& line : list_->toPlainText().split('\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const int lines = int(list_->document()->blockCount());
    // The limits apply in this order, the minimum last. On a free area of 1920 x 1040, a widest
    // line of 1500, an icon of 32 and 60 lines of 16 pixels want 1612 x 1132; the screen limit of
    // 1728 x 832 makes that 1612 x 832, and kLongMessageMost makes it 980 x 680.
    wanted_ = QSize(widest + side + 80, (lines + 2) * metrics.lineSpacing() + 140)
                  .boundedTo(QSize(screen.width() * 9 / 10, screen.height() * 4 / 5))
                  .boundedTo(kLongMessageMost)
                  .expandedTo(QSize(420, 260));
    resize(wanted_);
}

QSize LongMessageWindow::sizeHint() const {
    return wanted_;
}

bool QtUserInterface::TooLongForBox(const QMessageBox& box) {
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const QSize hint = box.sizeHint();
    // Either direction is enough: on a free area of 1920 x 1040 the box is too long above 832
    // pixels of height or 1728 of width.
    return hint.height() > screen.height() * 4 / 5 || hint.width() > screen.width() * 9 / 10;
}

int QtUserInterface::ShowMessage(const MessageRequest& request) {
    QMessageBox box(iconFor(request.kind), request.caption, request.text, QMessageBox::NoButton,
                    parentWidget());
    // Custom captions replace the standard buttons entirely: the button bits, the default button
    // and the long window play no part on this path.
    if (!request.customButtons.isEmpty()) {
        QList<QAbstractButton*> buttons;
        for (const QString& caption : request.customButtons)
            buttons << box.addButton(caption, QMessageBox::ActionRole);
        box.exec();
        // Positions count from 1 so that 0 can mean that none of these buttons was clicked;
        // ChoiceDialog relies on this.
        const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
        return index < 0 ? 0 : index + 1;
    }
    // The buttons must exist before the steps below, which look them up to change their text or
    // make one the default.
    box.setStandardButtons(StandardButtonsOf(request));
    if (request.buttons & BtnAll)
        if (QAbstractButton* all = box.button(QMessageBox::SaveAll)) all->setText(QObject::tr("All"));
    for (const ButtonMap& b : kButtons)
        if (request.defaultButton == b.ours) box.setDefaultButton(b.qt);
    GermanCaptions(request, box);
    // A long outcome (the refused lines of a batch) would grow the box beyond the screen and its buttons out
    // of reach: it goes into a window that scrolls.
    if (TooLongForBox(box)) {
        // The box has not been shown at this point, so the user sees just this window.
        LongMessageWindow window(request, parentWidget());
        return OurButton(request, window.exec());
    }
    return OurButton(request, box.exec());
}

QString QtUserInterface::ChooseFile(const FileRequest& request) {
    // A file name is placed in the directory, so "D:/x" and "a.txt" start at "D:/x/a.txt"; without
    // one the dialog starts in the directory itself. Cancelling returns an empty string.
    const QString start =
        request.fileName.isEmpty() ? request.directory : QDir(request.directory).filePath(request.fileName);
    if (request.mode == FileRequest::Mode::Save)
        return QFileDialog::getSaveFileName(parentWidget(), request.caption, start, request.filter);
    return QFileDialog::getOpenFileName(parentWidget(), request.caption, start, request.filter);
}

QString QtUserInterface::ChooseFolder(const QString& caption, const QString& startFolder) {
    TfrmSelectDir dialog(parentWidget());
    if (!caption.isEmpty()) dialog.setWindowTitle(caption);
    dialog.StartDir = startFolder;
    // The root is derived from the start folder, or from the home folder when none is given;
    // StartDir stays empty in that case.
    dialog.RootDir = TfrmSelectDir::RootFor(startFolder.isEmpty() ? QDir::homePath() : startFolder);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.ChosenFolder();
}

bool QtUserInterface::PromptText(const QString& caption, const QString& label, QString& value, bool secret) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        parentWidget(), caption, label, secret ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    // The value is both the text offered and the result; after Cancel it keeps what the caller put
    // in.
    if (ok) value = answer;
    return ok;
}

void QtUserInterface::BeginProgress(const QString& caption, const QString& text, int maximum) {
    // Closes a dialog left from an earlier call, since progress_ holds just one and overwriting it
    // would leave the old dialog without anyone to end it.
    EndProgress();
    progress_ = new QProgressDialog(text, Translate("Abbrechen"), 0, maximum, parentWidget());
    progress_->setWindowTitle(caption);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(300);
    // Starts the dialog's clock: Qt uses it with the 300 ms above to decide whether the work is
    // long enough to show a window.
    progress_->setValue(0);
}

bool QtUserInterface::UpdateProgress(int value, const QString& text) {
    // Without a dialog the answer is to carry on; false is returned only after the user cancelled.
    if (!progress_) return true;
    if (!text.isEmpty()) progress_->setLabelText(text);
    // A window-modal dialog takes its input while it is set: work on this thread can still be cancelled.
    progress_->setValue(value);
    return !progress_->wasCanceled();
}

void QtUserInterface::EndProgress() {
    if (progress_) {
        progress_->close();
        // The QPointer becomes null with the delete, so a second EndProgress does nothing.
        delete progress_;
    }
}

} // namespace cordavo
