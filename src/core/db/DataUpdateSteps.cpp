/*
 * Brings the data of a converted node up to date by SQL updates on its open database.
 * RunDataUpdateSteps calls the steps in a fixed order, and three of them first ask the update
 * object which GLOBAL fields the structure conversion has just added, so they leave a node alone
 * that had these fields before. The steps share no state beyond the database and that object.
 */
#include "core/db/DataUpdateSteps.h"

#include "core/db/DbUpdate.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

constexpr int kBaseStationPortsPerBoard = 16;
constexpr int kBsPortsPerBoard = 150;
constexpr int kDeletedBit = 16384;

QString sdList() {
    QStringList sets;
    for (int i = 1; i <= kBaseStationPortsPerBoard; ++i)
        sets << QStringLiteral("\"SD%1\" = 1").arg(i);
    return sets.join(QStringLiteral(", "));
}

} // namespace

// The three statements build on each other: switch the ports on in the board rows, switch on the
// BS rows that exist, then insert those that do not.
void AddBaseStationRows(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node) {
    if (!dtm.ReceivedField(node, QStringLiteral("GLOBAL"), QStringLiteral("BS_PORTS"))) return;
    // The structure step added BS from the template when the node had none.
    db.Exec(QStringLiteral("UPDATE KRMB SET %1").arg(sdList()));
    db.Exec(
        QStringLiteral("UPDATE BS SET SD = 1 WHERE Port BETWEEN 0 AND ? AND KRMB IN (SELECT KRMB FROM KRMB)"),
        {kBaseStationPortsPerBoard - 1});
    // The recursive part counts p from 0 to 15. NOT EXISTS skips pairs already there: two boards
    // with one row present get 31 new ones.
    db.Exec(
        QStringLiteral("WITH RECURSIVE ports(p) AS (SELECT 0 UNION ALL SELECT p + 1 FROM ports WHERE p < ?) "
                       "INSERT INTO BS (KRMB, Port, SD) SELECT k.KRMB, ports.p, 1 FROM KRMB k, ports "
                       "WHERE k.KRMB IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM BS b WHERE b.KRMB = k.KRMB AND b.Port = ports.p) "
                       "ORDER BY k.KRMB, ports.p"),
        {kBaseStationPortsPerBoard - 1});
}

void SetBaseStationPortCount(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node) {
    if (!dtm.ReceivedField(node, QStringLiteral("GLOBAL"), QStringLiteral("BS_PORTS"))) return;
    // Four boards give 4 * 150 = 600.
    db.Exec(QStringLiteral("UPDATE GLOBAL SET BS_PORTS = (SELECT count(*) FROM KRMB) * ?"),
            {kBsPortsPerBoard});
}

void ApplyWhich36(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node) {
    if (!dtm.ReceivedField(node, QStringLiteral("GLOBAL"), QStringLiteral("dbVers"))) return;
    db.Exec(QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = 3 WHERE PEXON_VERS = 2 AND Which36 = 1"));
}

void AddOwnNodeNumber(TdtmDBUpdate&, FolderDatabase& db, const QString&) {
    const QString nodeNr = db.QueryValue(QStringLiteral("SELECT NODE_NR FROM GLOBAL ORDER BY rowid LIMIT 1"))
                               .toString()
                               .trimmed();
    if (nodeNr.isEmpty()) return;
    bool numeric = false;
    const qint64 number = nodeNr.toLongLong(&numeric);
    // A node number that is no number ("*") names no BRQNode row.
    if (!numeric) return;
    // Looked up first, so a second run adds no duplicate row.
    if (!db.QueryValue(QStringLiteral("SELECT 1 FROM BRQNode WHERE NodeNr = ?"), {number}).isValid())
        db.Exec(QStringLiteral("INSERT INTO BRQNode (NodeNr) VALUES (?)"), {number});
    db.Exec(QStringLiteral("UPDATE KRMB SET BRQ_OWN_NODE_ID = ? WHERE BRQ_OWN_NODE_ID <= '0'"), {nodeNr});
}

// The bit is added with OR, so other status bits stay: status 1 becomes 16385. Rows that carry the
// bit already are not written again.
void MarkDeletedSubscribers(TdtmDBUpdate&, FolderDatabase& db, const QString&) {
    // Older databases marked a deleted subscriber by a negative call number, current ones by bit 14.
    // A call number read as a negative number is text that sorts before "." (blanks, then the sign): the
    // key finds those few rows without reading every subscriber.
    db.Exec(QStringLiteral("UPDATE USER SET Status = COALESCE(Status, 0) | ? "
                           "WHERE Rufnummer < '.' AND CAST(Rufnummer AS INTEGER) < 0 AND "
                           "(COALESCE(Status, 0) & ?) = 0"),
            {kDeletedBit, kDeletedBit});
}

// Stops at the first step that fails; the caller's transaction decides what becomes of the steps
// before it.
void RunDataUpdateSteps(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node) {
    using Step = void (*)(TdtmDBUpdate&, FolderDatabase&, const QString&);
    const struct {
        const char* name;
        Step run;
    } steps[] = {{"AddBaseStationRows", AddBaseStationRows},
                 {"SetBaseStationPortCount", SetBaseStationPortCount},
                 {"ApplyWhich36", ApplyWhich36},
                 {"AddOwnNodeNumber", AddOwnNodeNumber},
                 {"MarkDeletedSubscribers", MarkDeletedSubscribers}};
    for (const auto& step : steps) {
        try {
            // Inside the try block, so a StoreError from the hook also gets the step's name in
            // front.
            RunConversionStepHook(node, QStringLiteral("data:") + QLatin1String(step.name));
            step.run(dtm, db, node);
        } catch (const StoreError& e) {
            // The code is passed on, so callers can still tell errors apart by it.
            throw StoreError(QLatin1String(step.name) + QStringLiteral(": ") + e.Message(), e.Code());
        }
    }
}

} // namespace cordavo
