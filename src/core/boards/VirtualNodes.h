#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;
struct TableDef;

// Virtual nodes (VirtualNodes.DB: VNID key, VNAC access code, WABE dial-plan list, DEFAULT) and the station
// count per number and dial-plan group (WabeNUN.DB) of a node folder. Every routine opens what it needs for
// the one call, so each sees the table as it is on disk now. Database errors raise StoreError to the caller.
// Both tables are made when first needed: a lookup in a missing table finds nothing, a write creates it.

// The definitions the two tables are created with.
const TableDef& VirtualNodesTableDef();
const TableDef& WabeNunTableDef();
// Creates the table (VirtualNodes or WabeNUN) in the node folder's database when it is missing.
void EnsureVirtualNumberingTable(FolderDatabase& db, const QString& table);

// True when text begins with prefix; an empty prefix never matches.
bool TextStartsWith(const QString& prefix, const QString& text);

bool HasVirtualNodePrefix(const QString& dbDir, const QString& number);
// The first VNAC (key order) that begins the number; empty when none.
void GetVirtualNodePrefix(const QString& dbDir, const QString& number, QString& vnac);
// The number without the first VNAC that begins it; unchanged when none does.
void StripVirtualNodePrefix(const QString& dbDir, const QString& number, QString& result);
QString StripVirtualNodePrefix(const QString& dbDir, const QString& number);
void GetVirtualNodeId(const QString& dbDir, const QString& number, QString& vnid);
// WABE of the first virtual node whose VNAC begins the number; when that is empty and switch bit 23 is set,
// WABE of the first WabeNUN row whose WABENo is the whole number; else empty.
void GetNumberWabe(const QString& dbDir, const QString& number, bool virtualNumbering, QString& wabe);
QString GetNumberWabe(const QString& dbDir, const QString& number, bool virtualNumbering);
void GetVnacWabe(const QString& dbDir, const QString& vnac, QString& wabe);
bool VirtualNodeHasWabe(const QString& dbDir, const QString& vnid, const QString& group);
void GetDefaultVnac(const QString& dbDir, QString& vnac);
bool HasDefaultVirtualNode(const QString& dbDir);

// The "&"-separated dial-plan list as commands carry it: fewer than ten items unchanged, else the values
// 0..15 that occur as ascending runs ("0&&4&6&&15"); up to two trailing "&" removed.
void CompressWabeList(const QString& list, QString& result);
QString CompressWabeList(const QString& list);

// One station more for (number, group); true only when the row was created now.
bool AddWabeStation(const QString& dbDir, const QString& number, const QString& wabe);
// One station less; true only when the row was deleted now (count 1 or less); false when there is none.
bool RemoveWabeStation(const QString& dbDir, const QString& number, const QString& wabe);
// Deletes every row of WabeNUN.
void ClearWabeTable(const QString& dbDir);
// Adds the rows (without a count) for every number of the node's subscribers and boards that is missing.
// A SAKENNZ that is not a number raises StoreError naming the board; nothing is added then.
void RebuildWabeTable(const QString& dbDir);

// Trimmed pieces of text between the separator characters (n separators give n + 1 pieces).
QStringList SplitByChars(const QString& text, const QString& separators);

// True when the major number of VERQMXDB in GLOBAL (the text before the first ".", the whole text without
// one) is 3 or more; a blank VERQMXDB counts as 5.00. A major part that is no number raises StoreError.
bool DatabaseFormatAtLeast3(const QString& dbDir);
// The major number of a stored card-data format (VERQMXDB); a blank one is the format this program writes,
// 5.00. Raises StoreError when it is no number.
int DatabaseFormatMajor(const QString& stored);

} // namespace cordavo
