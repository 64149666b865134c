#pragma once
#include "core/generate/GenerateParam.h"

#include <QString>

namespace cordavo {

// Rules every value procedure shares. The resources are those of CurrentGenerator; reading a field of a table
// that is not assigned, or a field the table lacks, raises StoreError out of the expansion.

// The resources of the expanding object (raises StoreError when no expansion runs).
TGenResourcen& CurrentRes();
// The Field column of the row being evaluated.
QString RowField();

// Current board (TableKRMB), node settings (TableGlobal), base station (TableBS) and subscriber (QueryUser
// when open, else TableUser). Text: NULL gives ""; integer: NULL gives 0.
QString BoardField(const QString& name);
qint64 BoardFieldInt(const QString& name);
QString GlobalField(const QString& name);
qint64 GlobalFieldInt(const QString& name);
QString BaseStationField(const QString& name);
qint64 BaseStationFieldInt(const QString& name);
QString SubscriberField(const QString& name);
qint64 SubscriberFieldInt(const QString& name);

// "0" in front until the text has n characters (longer texts stay).
QString ZeroFill(const QString& text, int n);
// The card-data bytes of a value in hex / decimal mode, n bytes (CardBytes); a value that is no number of
// its mode or needs more than n bytes raises PlaceholderValueError naming the placeholder's field and row.
QString Hex(const QString& value, int n);
QString Dec(const QString& value, int n);
// "JA"/"NEIN" when the node's AMO_LANG is 0, "YES"/"NO" when it is 1.
QString YesNoWord(bool yes);
// Virtual numbering: the node uses the overlapping numbering plan (switch bit 23).
bool VirtualNumbering();

// Free text (names, location texts) made safe for a command line: control characters (line breaks, NUL,
// escape, line and paragraph separators), ";" and double quotes are dropped, since they would end or split
// the command. Every procedure that inserts free text calls this last.
QString CommandSafeText(const QString& text);

} // namespace cordavo
