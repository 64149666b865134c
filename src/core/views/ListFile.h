#pragma once
#include "core/base/CommandResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cordavo {

// List and text files of the views: cp1252, each line ended by CR LF, written whole.

// The text in Windows code page 1252; a character the code page lacks becomes '?'.
QByteArray EncodeCp1252(const QString& text);
// The same into out, one byte per character; returns the end of what was written.
char* EncodeCp1252(QStringView text, char* out);

// One field of a ";"-separated line: as given, or in double quotes (inner quotes doubled) when it holds ";",
// a double quote or a line break, so the line keeps its fields.
QString ListField(const QString& value);
// The fields as one line (without its line end).
QString ListLine(const QStringList& fields);

// Writes bytes as the file's whole new content: into a temporary file beside it, readable by the owner only,
// then renamed over the old one. On failure the old file stays as it was and the result names the file and
// the reason.
CommandResult WriteFileWhole(const QString& fileName, const QByteArray& bytes);
// Each line in cp1252 with CR LF, through WriteFileWhole.
CommandResult WriteListFile(const QString& fileName, const QStringList& lines);

} // namespace cordavo
