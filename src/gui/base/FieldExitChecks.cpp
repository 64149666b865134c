/*
 * Runs a field's check when the field loses focus and puts off showing a refusal until the event
 * loop is reached again. Watch stores one callback per field and installs this object as event
 * filter; eventFilter picks the callback by field. A callback that calls PostInputError sets
 * pending_, which blocks further checks until the queued call has shown the message and moved the
 * focus back.
 */
#include "gui/base/FieldExitChecks.h"

#include "core/base/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace cordavo {

FieldExitChecks::FieldExitChecks(QWidget* dialog) : QObject(dialog), dialog_(dialog) {}

bool FieldExitChecks::FocusGoesTo(const QStringList& names) {
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget in the program no name can match, so the check runs.
    if (!focus) return false;
    const QString name = focus->objectName();
    for (const QString& n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool FieldExitChecks::FocusGoesToCancel() {
    return FocusGoesTo({QStringLiteral("btncancel")});
}

void FieldExitChecks::Watch(QWidget* field, std::function<void()> onLeft, const QStringList& alsoSkipFor) {
    if (!field) return;
    for (Watched& w : watched_)
        if (w.field == field) {
            // The filter is already installed, so only the entry's contents change.
            w.onLeft = std::move(onLeft);
            w.skipFor = alsoSkipFor;
            return;
        }
    watched_.append(Watched{field, std::move(onLeft), alsoSkipFor});
    field->installEventFilter(this);
}

void FieldExitChecks::PostInputError(QWidget* field, const QString& message, MessageKind kind) {
    if (pending_) return;
    pending_ = true;
    // The field may be deleted before the queued call runs or while the message is open; the
    // guarded pointer then reads as null.
    QPointer<QWidget> target(field);
    QMetaObject::invokeMethod(
        this,
        [this, target, message, kind] {
            if (!message.isEmpty()) ShowMsg(message, kind, BtnOk, false);
            if (target) {
                target->setFocus();
                if (auto* edit = qobject_cast<QLineEdit*>(target.data())) edit->selectAll();
            }
            // Cleared last, because setFocus makes another field lose focus, and its check must
            // not run then.
            pending_ = false;
        },
        Qt::QueuedConnection);
}

bool FieldExitChecks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !Suspended && !pending_ && !FocusGoesToCancel()) {
        for (const Watched& w : watched_) {
            if (w.field != watched) continue;
            if (!FocusGoesTo(w.skipFor) && w.onLeft) w.onLeft();
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cordavo
