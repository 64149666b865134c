#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
class FolderDatabase;
struct ReadBackRun;

// The record readers of the read-back answers, by the record marker their lines start with.
enum UploadRecordKind : int {
    UplBoard = 0, // "*CI" with its "*CN" lines, QMXout.log
    UplEmc = 2,   // five "*EM" lines, EMCout.log
    UplPort = 3,  // "*LI" with its "*LN" lines, PORTout.log
    UplName = 4,  // "*FD", NAMEout.log
    UplPin = 5,   // "*PE", PINout.log
};

// Splits an answer line into at most count fields (see the field rules of the read-back answers): comma
// separated, the first field without its record marker; a "*FD" line gives the number and the quoted name,
// a line holding *LN" its quoted name as the first field. In a board record a field with "?" is empty, one
// with "*" stays and any other is kept only when it is a whole number. cut is set when the line ends before
// its ";".
QStringList ReadFields(int kind, const QString& line, int count, bool* cut = nullptr);

// The DECT system identity of a board record: more than 10 characters or above 2147483647 gives the range
// message and the first nine characters, a text that is no number "FEHLERHAFTE DECT-ID" and "000000000".
struct DectIdentity {
    QString message; // empty when the text was fine
    QString identity;
};
DectIdentity CheckDECT(const QString& text);

// Reads the five record files of a configuration read-back (SplitUploadOutput) into the run's staged copy
// of the node (run.StagedFolder, made by UploadStaging): boards, the node's settings, subscribers, base
// stations, shelf nodes, names and PINs, then the fix-ups that follow them. All in one transaction: a field
// that is not of its kind, a record cut short or missing its lines, a database error fail the parse with one
// message naming file and line, and the staged copy keeps nothing of it. Fails when nothing is staged.
CommandResult ParseConfigAnswers(ReadBackRun& run, Feedback& fb);

// GLOBAL's classes of service, dial-plan and pickup groups and ring values from the first subscriber on a
// board (and the data classes from the first data subscriber with MDC_Global_Switch 1). Raises StoreError.
void UpdateGlobalCos(FolderDatabase& db);

// The shelf nodes of BRQNode told apart by their boards' LTUs and the frame table: ExtShelf of each, GLOBAL
// NODE_NR and CONFIG_FLAGS bit 0, and the run's MultiNodeState and MultiShelfNodes. shelfNodes: the
// program's switch for shelf nodes. Raises StoreError.
void UpdateShelfNodes(ReadBackRun& run, FolderDatabase& db, bool shelfNodes);

} // namespace cordavo
