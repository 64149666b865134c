#pragma once
#include <QString>
#include <QVariantList>

namespace cordavo {

class Feedback;
class RecordSet;

// Small database, text and folder routines the editors, generators and database tools share. A "database"
// argument is a node folder; every value reaches SQL as a bound parameter.

// --- Record status and node state ---
// value <= 1 is stored as it is; a flag above 1 is merged into a generated row (bit 0 cleared) and ignored
// for a row never generated. Posts; false when anything failed (the row may stay in edit mode).
bool SetRecordStatus(RecordSet& dataset, int value);
// QMX_VERS 4 becomes 2 (posted) in the open GLOBAL table.
void NormalizeQmxVersion(RecordSet& global);
// The highest KRMB of the folder (0 when none) written into BRQ_MAX_CARD_NUM of the given GLOBAL row /
// of the folder's GLOBAL; returned. 0 on any error.
int UpdateMaxCardNumber(const QString& nodeFolder, RecordSet& global);
int UpdateMaxCardNumberInDb(const QString& nodeFolder);

// --- Queries ---
// Rows of the SELECT; 0 on any error.
int QueryCount(const QString& database, const QString& statement, const QVariantList& params = {});
// Runs the statement; false when it failed.
bool ExecSql(const QString& database, const QString& statement, const QVariantList& params = {});
// The highest port below 152 a live subscriber of the board uses, plus one; 88 when none; -1 on an error.
int NextFreePort(const QString& database, int board);
// Rufnummer of a live master (Master = 1) on one of the ports and boards of the live rows of callNumber;
// "NO_MASTER" when none. Raises StoreError on a database error.
void GetMasterCallNumber(const QString& callNumber, const QString& database, QString& master);
// A port of the board in the node folder that no live master uses, searched from the upper port down
// (fromTop) or from 88 up. Raises StoreError on a database error.
void FindFreeMasterPortIn(const QString& database, const QString& board, int pbxVersion, bool fromTop,
                          int& port, bool& found);

// --- Checks on text ---
// IsInteger and at most 6 characters, 12 with switch bit 23.
bool IsValidCallNumber(const QString& text, bool virtualNumbering);
bool IsInRange(const QString& text, qint64 min, qint64 max);
// Letters A-Z a-z, digits, blank, "(", ")", "." and "_" only; badPosition: first other character (1-based),
// 0 when all pass.
bool CheckNameChars(const QString& text, int& badPosition);
// A rejected first character is removed, a rejected later one becomes "_".
void ReplaceInvalidNameChars(const QString& text, QString& result);

// --- Folders, files and paths ('/' in place of the backslash) ---
// DB_NAME of the catalogue row whose DB_COUNT is the number of the folder User<n>.DB; empty when none.
void NodeNameFromPath(const QString& nodeFolder, QString& name);
// The text after Data/Net up to the next ".".
void NetNumberFromPath(const QString& netFolder, QString& number);
// Deletes the folder with its content; false when it does not exist or something stays. When the folder
// itself stays, fb is told its name.
bool DeleteDirectoryTree(const QString& folder, Feedback& fb);
// source padded with padText at the end (append) or in front until it is at least length long.
void PadText(bool append, int length, const QString& padText, const QString& source, QString& result);

// --- Handset menu languages (18 entries) ---
inline constexpr int kHandsetLanguageCount = 18;
int HandsetLanguageCode(int index);                 // outside 0..17: 2
int HandsetLanguageIndex(int code);                 // unknown code: 1
void HandsetLanguageName(int index, QString& name); // outside 0..17: "deutsch"

} // namespace cordavo
