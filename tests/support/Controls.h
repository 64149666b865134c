#pragma once
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace cordavo::test {

// The form's control of that type and object name; a missing one ends the test run at once.
template <typename T> T* Child(QWidget* form, const char* name) {
    T* child = form->findChild<T*>(name);
    if (!child) qFatal("control %s missing", name);
    return child;
}

// The texts of a list's items, in list order.
inline QStringList ItemTexts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs f on the modal dialog of type T as soon as it is up (the caller then opens it).
template <typename T> void WhenModal(std::function<void(T*)> f) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [f, poll] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            f(dialog);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace cordavo::test
