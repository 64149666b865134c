#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;
class JournalLines;
class TGenerateParam;

// Live subscriber rows: Status below 16384 or empty.
inline constexpr int kSubscriberDeleted = 16384;

// number is no call number of USER and, when the node has a dummy pool, no dummy number of it.
bool IsNumberFree(FolderDatabase& db, const QString& number);
// The same on the node's own read-only connection. Raises StoreError.
bool IsNumberFree(const QString& nodeFolder, const QString& number);

// The deletion mark of a live subscriber row: when a row with the negated number ("-" in front) is still
// waiting for the delta generation, the row goes at once; otherwise it keeps its data with 16384 added to
// Status and the negated number, so the number is free while the generation still knows what to remove.
void MarkSubscriberDeleted(FolderDatabase& db, const QString& number);

// The delete commands of one subscriber of board and port onto lines: template 46 for a master, 50 for a
// slave, then the dial-plan entry (68; under virtual numbering 69, and only when the number's station row
// went with it). The caller has set gen's current number and, for a slave, the master number; gen's
// resources are open on nodeFolder (its board table is positioned on board here).
void SubscriberDeleteCommands(JournalLines& lines, TGenerateParam& gen, const QString& nodeFolder, int board,
                              int master, int port);

// What DeleteUserRows did.
struct DeletedUser {
    bool found = false;
    QString board;       // the subscriber's board as text
    QString cordlessPin; // the PINs it held
    QString pbxPin;
    QStringList lines; // its delete commands, for the caller's journal
};

// Deletes the subscriber number inside a change that is already one unit with its journal (db in its
// transaction): its board record 1 -> 8, its delete commands when it is in step with the PBX (Status 1),
// returned in the order they go to DELTA.ZDV, and the deletion mark. gen: the caller's generator with open
// resources, or none (one is made for the call). Nothing when the number has no row. Raises StoreError.
DeletedUser DeleteUserRows(FolderDatabase& db, const QString& nodeFolder, const QString& number,
                           TGenerateParam* gen = nullptr);

} // namespace cordavo
