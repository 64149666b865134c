#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
struct ReadBackRun;

inline constexpr const char* kUploadBatchFile = "UPLO.zdv"; // in the working directory
inline constexpr const char* kUploadLineFile = "UPLO.tmp";  // the one line being run

// The read-back batch: one "Exec-Uplo2:" line per kind (boards, extension links, ports, names from PBX
// version 6, PINs), the version tags chosen by QMX_VERS and PEXON_VERS; the same in both command languages.
struct UploadBatch {
    QStringList lines;
    QString boardTag; // the tag of the board line
};
UploadBatch BuildUploadBatch(int qmxVers, int pexonVers, bool uploadV362, bool qmxV23OrHigher,
                             const QString& ltg = {}, const QString& ltu = {}, const QString& slot = {});

// Writes UPLO.zdv from the run's values and sets its BoardTagUsed. False (told through fb) when the one
// board's location is no number or the file cannot be written: then no batch may run.
bool CreateUploadBatch(ReadBackRun& run, Feedback& fb);

// Runs UPLO.zdv one line at a time through the link; each answer is framed in mylog_tmp.txt and collected
// into mylog.txt (the first line's answer starts it). The answers of an earlier run are removed first. True
// only when every line was carried out and every answer is whole: a line not carried out (its class with
// its message), a cut or malformed answer, an unknown record, an error line, a restart or a lost connection
// ends the run with one message naming the line; the lines after it are not sent.
bool ExecuteUploadBatch(ReadBackRun& run, Feedback& fb);

// What is wrong with the answer lines of one read-back line: a record that ends before its ";" (cut, when it
// is the last line of an answer that did not complete, else malformed), a record marker no reader knows, a
// PBX error line ("F23: ..."). Empty when nothing is; else the message and the offending line.
struct AnswerFault {
    QString what; // German, translated when told
    QString line;
    bool cut = false; // the answer breaks off inside its last record
    bool IsEmpty() const { return what.isEmpty(); }
};
AnswerFault CheckUploadAnswer(const QStringList& answerLines, bool completed);

// Splits mylog.txt by the record markers at the start of each line into QMXout.log ("*CI", "*CN"),
// EMCout.log ("*EM"), PORTout.log ("*LI", "*LN"), NAMEout.log ("*FD") and PINout.log ("*PE"); CR and LF
// inside a line become blanks, every other line is dropped. Counts the "*CN" lines after each "*CI" into
// the run's NodeLineCounts. Each file is written whole or not at all; false (told) when one cannot be.
bool SplitUploadOutput(ReadBackRun& run, Feedback& fb);

// The split of lines into the five files' contents (in the order above) and the counts.
struct SplitOutput {
    QStringList files[5];
    QList<int> nodeLineCounts{0};
};
SplitOutput SplitUploadLines(const QStringList& lines);

// Offline: are the answers mylog.txt kept those of a read-back that came through, one answer per batch line,
// each carried out and whole? Told through fb when not.
bool CheckKeptUploadAnswers(Feedback& fb);

} // namespace cordavo
