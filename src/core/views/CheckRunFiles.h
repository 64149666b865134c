#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cordavo {

// The files of the checks that run a batch and keep the PBX's answer: the answer log of the batch runs keeps
// run after run, so a check takes only what its own run wrote.

// Where the answer log stands before a run (its size; 0 when there is none).
qint64 RunLogMark(const QString& logFile);
// What was written into the log since mark; a log that was moved aside to "<name>.1" on the way (it had grown
// full) is read on from there.
QByteArray RunLogSince(const QString& logFile, qint64 mark);

// Writes the lines (each ended with CR LF) or the bytes whole into the file: nothing is half-written. False
// when the file cannot be written.
bool WriteLinesWhole(const QString& fileName, const QStringList& lines);
bool WriteBytesWhole(const QString& fileName, const QByteArray& bytes);

// Can the file be written: it exists and is writable, or its folder exists and is? An empty name cannot.
bool CanWriteFile(const QString& fileName);

} // namespace cordavo
