#pragma once
#include <QComboBox>
#include <QSet>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

namespace cordavo::test {

// The texts of a combo box's entries, in list order.
inline QStringList ComboTexts(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Each row of a grid as its first columns' texts joined by '|' (all columns when columns is -1).
inline QStringList GridRows(QTableWidget* grid, int columns = -1) {
    QStringList rows;
    const int n = columns < 0 ? grid->columnCount() : columns;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// The object names of the form's named controls that are shown (as far as the form decides).
inline QSet<QString> ShownControls(QWidget* form) {
    QSet<QString> names;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
            w->isVisibleTo(form))
            names.insert(w->objectName());
    return names;
}

} // namespace cordavo::test
