#pragma once
#include <QWidget>
#include <QtGlobal>

namespace cordavo::test {

// The form's control of that type and object name; a missing one ends the test run at once.
template <typename T> T* Child(QWidget* form, const char* name) {
    T* child = form->findChild<T*>(name);
    if (!child) qFatal("control %s missing", name);
    return child;
}

} // namespace cordavo::test
