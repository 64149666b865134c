#pragma once
#include "core/base/CommandResult.h"

#include <QString>

namespace cordavo {

class Feedback;
class FolderDatabase;
struct ReadBackRun;

// The repairs of an upload after its answers were read: values the PBX gives in another field or with
// extra digits, facts only implied by the answers, tables prepared for the card containers. Those the parse
// calls work on its open staged database db and raise StoreError; the others open the run's staged copy
// themselves and return their outcome.

// A highest board number of 128 or more with QMX_VERS 2 or lower raises QMX_VERS to 3 (run and GLOBAL) with
// the warning; true when it did.
bool CheckMaxBoardNumber(ReadBackRun& run, FolderDatabase& db, int highestBoard, Feedback& fb);
// The node number of board n from the node-number lines of board record k (run.SprefixMemo, then emptied):
// line n div 18, field n mod 18; "?" or text that is no number gives "", "*" stays. A board beyond what the
// record's layout covers (127 standard, 511 extended) is told "BRQ n NodeNr greater maximum" and gives "".
QString ReadNodeNumberField(ReadBackRun& run, int board, int record, Feedback& fb);
// NODETAB from the node-number lines of the last board record: one row per board number.
void ReadNodeTable(ReadBackRun& run, FolderDatabase& db, const QStringList& nodeLines);
// Empty STAT rows: 24 per board; a one-board run touches only that board's rows.
void PrepareStatRows(ReadBackRun& run, FolderDatabase& db);
// The hunting codes the link records on port 24 named (run.SakennzMemo, then emptied) into their boards.
void UpdateKrmbSAKENNZ(ReadBackRun& run, FolderDatabase& db);
// Status 1 on every row of KRMB ("KRMB") or USER (any other name): in step with the PBX.
void Writestatus(FolderDatabase& db, const QString& table);
// MSN of the subscribers from the port records whose last line marks a slave.
void UpdateMsn(ReadBackRun& run, FolderDatabase& db, const QStringList& portLines);
// SPREFIX and SAKENNZ as the PBX gives them put right (the prefix carries two digits of the station).
void CheckSprefix_SAKENNZ(ReadBackRun& run, FolderDatabase& db);
// Marks the registration subscriber (Master 1) when its PIN line is there; else tells that it is missing.
void CheckRegistrationSubscriber(ReadBackRun& run, FolderDatabase& db, const QStringList& pinLines,
                                 Feedback& fb);
// VV_Anz of every board: the extension-link records counted per location (run.HowMuchVlv).
void CountExtensionLinks(ReadBackRun& run, FolderDatabase& db);

// The 48 base-station id fields of every board (of the one board in a one-board statistics run) emptied.
CommandResult ClearBaseStationIds(ReadBackRun& run);
// The maintenance subscribers' names and each board's BS_DATA_RUFNR.
CommandResult UpdateMaintenanceNames(ReadBackRun& run);
// The virtual node's access code in front of the dereg number of each board in one of its dial-plan groups,
// unless the number already starts with it.
CommandResult PrefixDeregNumbers(ReadBackRun& run);
// Subscribers without PIN on ports above 87 become dummies and enter the dummy pool (Dummy made when
// missing).
CommandResult MarkDummySubscribers(ReadBackRun& run);

} // namespace cordavo
