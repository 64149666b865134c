#include "gui/app/QtUserInterface.h"

#include "core/base/Translation.h"
#include "gui/app/FormErrorList.h"
#include "gui/app/FormSelectDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

namespace cordavo {

namespace {
struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};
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

QWidget* QtUserInterface::parentWidget() {
    return QApplication::activeWindow();
}

void QtUserInterface::ShowList(const QString& caption, const QStringList& lines) {
    TFormErrorList list(parentWidget());
    if (!caption.isEmpty()) list.setWindowTitle(caption);
    list.ListBox()->addItems(lines);
    list.resize(700, 260);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        list.move(screen->availableGeometry().center() - list.rect().center());
    list.exec();
}

void QtUserInterface::BringAppToFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}

int QtUserInterface::ShowMessage(const MessageRequest& request) {
    QMessageBox box(iconFor(request.kind), request.caption, request.text, QMessageBox::NoButton,
                    parentWidget());
    if (!request.customButtons.isEmpty()) {
        QList<QAbstractButton*> buttons;
        for (const QString& caption : request.customButtons)
            buttons << box.addButton(caption, QMessageBox::ActionRole);
        box.exec();
        const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
        return index < 0 ? 0 : index + 1;
    }
    QMessageBox::StandardButtons standard;
    for (const ButtonMap& b : kButtons)
        if (request.buttons & b.ours) standard |= b.qt;
    if (standard == QMessageBox::NoButton) standard = QMessageBox::Ok;
    box.setStandardButtons(standard);
    if (request.buttons & BtnAll)
        if (QAbstractButton* all = box.button(QMessageBox::SaveAll)) all->setText(QObject::tr("All"));
    for (const ButtonMap& b : kButtons)
        if (request.defaultButton == b.ours) box.setDefaultButton(b.qt);
    if (request.languageId == 1031) {
        // The German UI shows German button captions whatever the desktop's language.
        static const std::pair<QMessageBox::StandardButton, const char*> kGerman[] = {
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Cancel, "Abbrechen"},
            {QMessageBox::Yes, "&Ja"},
            {QMessageBox::No, "&Nein"},
            {QMessageBox::Abort, "&Abbrechen"},
            {QMessageBox::Retry, "&Wiederholen"},
            {QMessageBox::Ignore, "&Ignorieren"},
        };
        for (const auto& [button, text] : kGerman)
            if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(text));
    }
    const int result = box.exec();
    for (const ButtonMap& b : kButtons)
        if (result == b.qt) return b.ours;
    return (request.buttons & BtnCancel) ? BtnCancel : (request.buttons & BtnNo) ? BtnNo : BtnOk;
}

QString QtUserInterface::ChooseFile(const FileRequest& request) {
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
    dialog.RootDir = TfrmSelectDir::RootFor(startFolder.isEmpty() ? QDir::homePath() : startFolder);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.ChosenFolder();
}

bool QtUserInterface::PromptText(const QString& caption, const QString& label, QString& value, bool secret) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        parentWidget(), caption, label, secret ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

void QtUserInterface::BeginProgress(const QString& caption, const QString& text, int maximum) {
    EndProgress();
    progress_ = new QProgressDialog(text, Translate("Abbrechen"), 0, maximum, parentWidget());
    progress_->setWindowTitle(caption);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(300);
    progress_->setValue(0);
}

bool QtUserInterface::UpdateProgress(int value, const QString& text) {
    if (!progress_) return true;
    if (!text.isEmpty()) progress_->setLabelText(text);
    // A window-modal dialog takes its input while it is set: work on this thread can still be cancelled.
    progress_->setValue(value);
    return !progress_->wasCanceled();
}

void QtUserInterface::EndProgress() {
    if (progress_) {
        progress_->close();
        delete progress_;
    }
}

} // namespace cordavo
