#pragma once
// Driving the program's windows as a user does: typing over a field, clicking a button, picking an item, and
// filling a modal window that a command brings up.
#include "support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace cordavo::test {

// How long a window may take to come up, or to close after its last step, before the road gives up on it.
// Only reached when something is wrong: the windows come and go well within a second.
constexpr int kWindowPatienceMs = 20000;

inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll(); // typed over, as a user does: the field is never empty on the way
    QTest::keyClicks(edit, text);
}

inline void Type(QWidget* window, const char* edit, const QString& text) {
    Type(Child<QLineEdit>(window, edit), text);
}

inline void Click(QWidget* window, const char* button) {
    QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

// Picks an item as the user does; false when the box has no such item.
inline bool Choose(QWidget* window, const char* name, const QString& text) {
    auto* combo = Child<QComboBox>(window, name);
    const int index = combo->findText(text);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

inline QString ClassName(QWidget* w) {
    return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("none");
}

// open brings up a modal window of type W; steps fill it and press its buttons. A window that does not come
// up (or another in its place), or that is still open a while after its steps, is closed so that the road
// never waits for a person; the answer then says what went wrong (empty when all went well).
template <typename W>
QString DriveModal(const std::function<void()>& open, const std::function<void(W*)>& steps) {
    const QString wanted = QString::fromLatin1(W::staticMetaObject.className());
    QString failure;
    QPointer<W> window;
    bool driven = false;
    QDeadlineTimer deadline(kWindowPatienceMs);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!driven) {
            if (auto* w = qobject_cast<W*>(modal)) {
                driven = true;
                window = w;
                // Typed into as the user does: the window is active, so its fields see the focus come and go.
                const QDeadlineTimer activation(kWindowPatienceMs);
                while (!w->isActiveWindow() && !activation.hasExpired()) {
                    w->activateWindow();
                    QTest::qWait(5);
                }
                if (!w->isActiveWindow()) failure = wanted + " did not become active";
                steps(w);
                deadline.setRemainingTime(kWindowPatienceMs);
            } else if (deadline.hasExpired()) {
                failure = wanted + " did not open; the active window is " + ClassName(modal);
                if (modal) modal->close();
                poll.stop();
            }
            return;
        }
        if (window && window->isVisible() && deadline.hasExpired()) {
            failure = wanted + " stayed open after its steps";
            window->reject();
        }
    });
    poll.start();
    open();
    poll.stop();
    if (!driven && failure.isEmpty()) failure = wanted + " did not open";
    return failure;
}

template <typename W> QString DriveModal(QAction* command, const std::function<void(W*)>& steps) {
    return DriveModal<W>([command] { command->trigger(); }, steps);
}

template <typename W>
QString DriveModal(QWidget* window, const char* button, const std::function<void(W*)>& steps) {
    return DriveModal<W>([window, button] { Click(window, button); }, steps);
}

// One modal window of a command that brings up several in turn: its class and the steps that fill it.
struct ModalStep {
    QString className;
    std::function<void(QDialog*)> steps;
};

// open brings up the modal windows of steps one after another (the next one after the previous closed, as a
// run that asks and then shows its result does); each is driven as DriveModal does. A window of another kind,
// or one that does not come up in time, is closed and named in the answer (empty when all went well).
inline QString DriveModals(const std::function<void()>& open, const QList<ModalStep>& steps) {
    QString failure;
    qsizetype next = 0;
    QPointer<QWidget> current;
    // The window the command is given in may be modal itself: it is no step.
    const QPointer<QWidget> base = QApplication::activeModalWidget();
    QDeadlineTimer deadline(kWindowPatienceMs);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == base) modal = nullptr;
        if (current && current == modal) {
            if (deadline.hasExpired()) {
                failure = ClassName(modal) + " stayed open after its steps";
                modal->close();
            }
            return;
        }
        if (modal && next < steps.size() && ClassName(modal) == steps[next].className) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            current = modal;
            const QDeadlineTimer activation(kWindowPatienceMs);
            while (!modal->isActiveWindow() && !activation.hasExpired()) {
                modal->activateWindow();
                QTest::qWait(5);
            }
            steps[next++].steps(dialog);
            deadline.setRemainingTime(kWindowPatienceMs);
        } else if (modal && modal != current) {
            failure = "unexpected " + ClassName(modal) +
                      (next < steps.size() ? " in place of " + steps[next].className : QString());
            modal->close();
        } else if (next < steps.size() && deadline.hasExpired()) {
            failure = steps[next].className + " did not open";
            poll.stop();
        }
    });
    poll.start();
    open();
    poll.stop();
    if (failure.isEmpty() && next < steps.size()) failure = steps[next].className + " did not open";
    return failure;
}

} // namespace cordavo::test
