#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace cordavo {

// The cross-dial matrix of a network (QUER) as its dialog edits it: the active members in table order and
// the rows between them.
struct QuerMember {
    int nodeCount = 0;
    QString name;
    QString nodeNr = QStringLiteral("0"); // GLOBAL NODE_NR, "0" without a record
    bool hasGlobal = false;
    bool virtualNumbering = false; // NUNP_ACTIVE 1
};

struct QuerRow {
    int from = 0, to = 0;
    QString number;
    QVariant numbering; // invalid: blank
    QString vnac;       // blank when empty
};

// The active members; a member whose GLOBAL cannot be read has no record (hasGlobal false). Raises StoreError
// when the network's member table cannot be read.
QList<QuerMember> QuerMembers(const QString& netDir);
// The rows of QUER in table order; raises StoreError.
QList<QuerRow> ReadQuer(const QString& netDir);
// Replaces every row of QUER by rows, all or nothing; raises StoreError (the table then stays as it was).
void SaveQuer(const QString& netDir, const QList<QuerRow>& rows);

// The pair needs the access code of a virtual node: the source uses virtual numbering, the target does not.
bool NeedsAccessCode(const QuerMember& from, const QuerMember& to);
// A cross-dial number: one digit, or "#" or a digit followed by an integer text.
bool IsHashNumber(const QString& text);
// A target node number: an integer text from 0 to 255.
bool IsTargetNodeNumber(const QString& text);

} // namespace cordavo
