#pragma once
#include "core/base/TracePointTable.h"

#include <QString>

namespace cordavo {

// The trace points live in the program context's table (Program().TracePoints()), loaded once at start-up.

// Reads "TracePoints.txt" ("xxx NAME = number;" per line) into the context's table, which is emptied first.
// Returns false with errorText set when the file cannot be read or a line's number is no integer; the lines
// before that stay loaded. Definitions beyond the table's size are not stored and reported in errorText (the
// result stays true).
bool LoadTracePoints(const QString& fileName, QString* errorText = nullptr);

// Decimal Number of the first entry named exactly name; "0" when none.
void TracePointNumber(const QString& name, QString& numberText);
QString TracePointNumber(const QString& name);
// Name of the first entry with that number; "" when none.
QString TracePointName(qint32 number);
int TracePointGroup(const QString& name);
bool TracePointSupportsIdType(const QString& name, int idType);
// Text of the first entry whose name occurs in text (case-insensitive), with "   (group)" for groups 1..3;
// "0" when none.
QString TracePointDisplayText(const QString& text);

} // namespace cordavo
