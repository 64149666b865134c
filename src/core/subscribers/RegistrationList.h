#pragma once
#include "core/base/CommandResult.h"
#include "core/subscribers/SubscriberContext.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

class FolderDatabase;
class TemplateSet;

// The handset registration list: subscribers whose handsets are to be registered (or whose registration is
// to be checked), one row of eight cells each. The list itself is never stored; the registration fields it
// changes are written to USER at once (not flagged for the delta: they reach the PBX only through the
// registration batch).

enum RegistrationColumn : int {
    RegColBoard = 0,
    RegColPosition,
    RegColPort,
    RegColNode,
    RegColNumber,
    RegColType,
    RegColPin,
    RegColStatus,
    RegColumnCount
};

using RegistrationRow = QStringList; // RegColumnCount cells

// The column headers (German, translated by the window) and their widths in pixels.
const QStringList& RegistrationHeaders();
const QList<int>& RegistrationColumnWidths();

// Cell texts (translated).
QString RegistrationTypeText(const QVariant& type);
QString RegistrationPinText(const QVariant& type, const QString& cordlessPin, const QString& staticPin);
QString RegistrationStatusText(const QVariant& status);

// The row of a subscriber, read with its board; none when the number has no row.
std::optional<RegistrationRow> ReadRegistrationRow(FolderDatabase& db, const QString& number);

// The candidates of the add dialog in call-number order: live-or-not subscribers with a number above 0 and a
// board; registered ones (status 16) of any type with registeredMode, else the unregistered ones of that
// type; board -1 for all boards. Numbers already listed are left out.
QStringList RegistrationCandidates(FolderDatabase& db, int type, int board, bool registeredMode,
                                   const QStringList& listed);

// Static registration PIN (digits only, up to 8) for all numbers; new registration type (0 dynamic,
// 1 static) for all numbers. One unit each; raise StoreError (a read-only node).
void StoreStaticRegistrationPin(FolderDatabase& db, const QStringList& numbers, const QString& pin);
void StoreRegistrationType(FolderDatabase& db, const QStringList& numbers, int type);

// --- Sorting ---
enum class RegistrationCompare { Text, Numeric, Position };
// The comparison of a column: "Lage" by position, "Art der Registrierung" and "Status" as text, the others
// as numbers.
RegistrationCompare CompareModeOf(int column);
// -1, 0 or 1. Numeric: cells that hold no number sort before all numbers, as equals. Position: the three
// "-"-fields as numbers in turn.
int CompareRegistrationCells(const QString& a, const QString& b, RegistrationCompare mode);
// Ascending by selection (stable for equal cells: a later row moves up only when strictly smaller).
void SortRegistrationList(QList<RegistrationRow>& rows, int column, RegistrationCompare mode);

// --- The registration batch ---
// The rows of a static list do not all show the PIN of the first row.
bool StaticPinsDiffer(const QList<RegistrationRow>& rows);
// The first count lines of template k of the set as they stand (comment lines too); fails when the file
// cannot be read or is shorter.
Result<QStringList> FirstTemplateLines(const TemplateSet& templates, int k, int count,
                                       bool virtualNumbering = false);
// The first three lines of the registration template of the set.
Result<QStringList> RegistrationTemplateLines(const TemplateSet& templates);
// One template line for one row; every placeholder at its first occurrence. A cell that cannot enter the
// command sets fault (and gives "").
QString ExpandRegistrationLine(const RegistrationRow& row, const QString& templateLine, QString& fault);
// The three lines per row in list order; fails naming the subscriber whose cell cannot enter a command.
Result<QStringList> RegistrationBatchLines(const QList<RegistrationRow>& rows,
                                           const QStringList& templateLines);

// The list as comma-separated lines (header first), each ended by CR LF.
QByteArray RegistrationCsv(const QStringList& headers, const QList<RegistrationRow>& rows);

// Writes a file that holds PINs: whole or not at all, readable by the owner only.
CommandResult WritePinFile(const QString& fileName, const QByteArray& bytes);

// --- What the windows call: each opens the node's tables itself.

// The node's board numbers in key order. Raises StoreError.
QStringList RegistrationBoards(const QString& nodeFolder);
// ReadRegistrationRow and RegistrationCandidates on the node. Raise StoreError.
std::optional<RegistrationRow> ReadRegistrationRow(const QString& nodeFolder, const QString& number);
QStringList RegistrationCandidates(const QString& nodeFolder, int type, int board, bool registeredMode,
                                   const QStringList& listed);
// StoreStaticRegistrationPin on the node; refused on a read-only node.
CommandResult SetStaticRegistrationPin(const SubscriberAcceptContext& node, const QStringList& numbers,
                                       const QString& pin);
// StoreRegistrationType on the node, then the PIN cell of each number as it now stands (a number without a
// row is left out); refused on a read-only node.
Result<QHash<QString, QString>> SetRegistrationType(const SubscriberAcceptContext& node,
                                                    const QStringList& numbers, int type);
// The registration batch of the rows from the node's template set; fails with the reason.
Result<QStringList> RegistrationBatchOf(const QString& nodeFolder, const QList<RegistrationRow>& rows);

} // namespace cordavo
