/*
 * Loads and saves the data behind the cross-dial matrix and judges the texts entered in it.
 * QuerMembers combines the network's member rows with each active member's own GLOBAL record, and
 * NeedsAccessCode decides from two such entries. ReadQuer and SaveQuer carry the rows between the
 * QUER table and memory. The functions share no state; those that read or write tables open the
 * folders themselves.
 */
#include "core/netplan/CrossDial.h"

#include "core/base/Tools.h"
#include "core/network/NetBoardNumber.h"
#include "core/network/NetMembers.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

QList<QuerMember> QuerMembers(const QString& netDir) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    QList<QuerMember> members;
    for (const NetMemberRow& row : NetMemberRows(net)) {
        if (!row.active) continue;
        QuerMember m;
        m.nodeCount = row.nodeCount;
        m.name = row.name;
        const QString dir = MemberNodeFolder(QString::number(m.nodeCount));
        // A missing folder or a store error inside the block costs the member only its GLOBAL
        // data; it is still listed.
        try {
            if (!dir.isEmpty() && FolderDatabase::Exists(dir)) {
                FolderDatabase node(dir, FolderDatabase::Mode::ReadOnly);
                RecordSet global(node, QStringLiteral("GLOBAL"));
                global.Open();
                if (!global.IsEmpty()) {
                    m.hasGlobal = true;
                    m.nodeNr = global.FieldByName("NODE_NR").AsString().trimmed();
                    m.virtualNumbering = global.FieldByName("NUNP_ACTIVE").AsInteger() == 1;
                }
            }
        } catch (const StoreError&) {
            // A failing field read can come after hasGlobal was set, so it is taken back here.
            m.hasGlobal = false;
        }
        members << m;
    }
    return members;
}

QList<QuerRow> ReadQuer(const QString& netDir) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    // FROM and TO are SQL keywords and need the quotes.
    Query q(net, QStringLiteral("SELECT \"FROM\", \"TO\", NUMBER, NUMBERING, VNAC FROM QUER ORDER BY rowid"));
    q.Open();
    QList<QuerRow> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.append({int(q.Fields(0).AsInteger()), int(q.Fields(1).AsInteger()),
                     q.Fields(2).AsString().trimmed(), q.Fields(3).Value(),
                     q.Fields(4).AsString().trimmed()});
    return rows;
}

void SaveQuer(const QString& netDir, const QList<QuerRow>& rows) {
    FolderDatabase net(netDir);
    Transaction tx(net);
    net.Exec(QStringLiteral("DELETE FROM QUER"));
    // An empty vnac is stored as NULL, not as an empty text.
    for (const QuerRow& r : rows)
        net.Exec(QStringLiteral(
                     "INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING, VNAC) VALUES (?, ?, ?, ?, ?)"),
                 {r.from, r.to, r.number, r.numbering, r.vnac.isEmpty() ? QVariant() : QVariant(r.vnac)});
    tx.Commit();
}

bool NeedsAccessCode(const QuerMember& from, const QuerMember& to) {
    return from.hasGlobal && to.hasGlobal && from.virtualNumbering && !to.virtualNumbering;
}

bool IsHashNumber(const QString& text) {
    if (text.isEmpty()) return false;
    if (text.size() == 1) return text[0].isDigit();
    // "#12" passes because "12" is an integer text; "#" alone has already failed above, as a
    // single character must be a digit.
    return (text[0] == u'#' || text[0].isDigit()) && IsInteger(text.mid(1));
}

bool IsTargetNodeNumber(const QString& text) {
    if (text.isEmpty() || !IsInteger(text) || text == QLatin1String("-")) return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    // "255" passes and "256" fails; a text too large for int clears ok.
    return ok && v >= 0 && v <= 255;
}

} // namespace cordavo
