#pragma once
#include <QFile>
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
class TLinkora;

// The files the PBX's answers go into (protocol files, work files of the read-back): readable and writable by
// the owner alone, a missing one created empty first. Mode as OpenTextFile (FileRead, FileRewrite,
// FileAppend). A failure is told through fb ("Fehler beim Öffnen der Datei" and the name) and f stays closed.
bool OpenAnswerFile(const QString& fileName, int mode, QFile& f, Feedback& fb);

// Removes what an earlier run left in the file, so that a run that does not come through leaves nothing to be
// read as its answer. False (told through fb) when the file is there and cannot be removed.
bool RemoveStaleAnswer(const QString& fileName, Feedback& fb);

// Why a run cannot start now: another running copy holds the batch files of the working directory (German;
// told with translation).
QString BatchFilesBusyText();

// Reads the whole file as lines (CR LF, LF or CR); false when it cannot be read.
bool ReadAnswerLines(const QString& fileName, QStringList& lines);

// A small query batch: its commands written into zdv.tmp of the working directory and run through the link
// into an answer log, every line classified (strict) or every answer accepted.
struct QueryBatch {
    QStringList commands;
    QString logFile;             // full name; the answer of an earlier query is removed before the run
    bool strict = true;          // the first line not carried out stops the run
    bool keepConnection = true;  // a link activated here stays active afterwards
    TLinkora* link = nullptr;    // the program's link when none is given
    QStringList* echo = nullptr; // gets the lines sent
};

struct QueryBatchRun {
    bool ran = false;          // the batch went to the link
    quint8 answerClass = 1;    // of the run (AnswerClass)
    bool disconnected = false; // the link was left without a connection: it was deactivated
    QStringList lines;         // the answer log, read when the run completed (class 0, or 4: the other
                               // language's command was carried out)
};

// Runs the query batch. A missing link, the batch files held by another copy and file errors are told
// through fb; then nothing is sent.
QueryBatchRun RunQueryBatch(const QueryBatch& query, Feedback& fb);

} // namespace cordavo
