#pragma once
#include <QGuiApplication>
#include <QTableWidget>

namespace cordavo {

// Small helpers the grid dialogs of the board tools share.

// The hourglass for the lifetime of the object.
struct GridWaitCursor {
    GridWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~GridWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    GridWaitCursor(const GridWaitCursor&) = delete;
    GridWaitCursor& operator=(const GridWaitCursor&) = delete;
};

// The cell's text; empty for a cell without item.
inline QString GridCell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Keys whose press in a grid is an edit: Backspace, Space, digits, letters and the minus key.
inline bool IsGridEditKey(int key) {
    return key == Qt::Key_Backspace || key == Qt::Key_Space || key == Qt::Key_Minus ||
           (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

} // namespace cordavo
