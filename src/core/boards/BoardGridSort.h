#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

// A cell made comparable for sorting the board grid: a number of a numeric column zero-padded to twelve
// digits (call numbers have at most twelve), anything else as it stands.
QString BoardSortValue(const QString& cell, bool numeric);

// SortBoardGrid's order: values[i] is row i's sort value (BoardSortValue, or the hidden position key).
// The key of a row is its value, "##" and its row number with three digits, ordered as a sorted list
// control orders text (without regard to case), so rows with equal values keep their order. Returns the
// old row indexes in their new order.
QList<int> SortedBoardRows(const QStringList& values);

} // namespace cordavo
