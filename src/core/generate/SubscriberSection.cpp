// The subscriber part of a first or delta batch: the registration subscriber, then board by board and port by
// port the new subscribers (fillers for skipped master ports), their data-subscriber part and the changes of
// generated subscribers; each generated subscriber becomes Status 1.
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/NodeSession.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/RowidUpdate.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cordavo {

namespace {

const QString kLive = QStringLiteral("(Status < 16384 OR Status IS NULL)");

// Up to this many marked subscribers a delta reads only the boards they are on; with more it reads every
// subscriber at once, which is then as quick.
constexpr int kFewChanges = 2000;

QString NumberList(const QList<qint64>& numbers) {
    QStringList texts;
    texts.reserve(numbers.size());
    for (const qint64 n : numbers)
        texts << QString::number(n);
    return texts.isEmpty() ? QStringLiteral("NULL") : texts.join(u',');
}

void ReportDatabaseError(TGenerateParam& gen, const QString& dbDir) {
    gen.Fb().Error(Translate("Datenbankfehler! Auf die Datenbank konnte nicht zugegriffen werden:") + " " +
                       dbDir,
                   false);
}

// Runs a statement; a database error is reported and the section goes on.
void Exec(TGenerateParam& gen, FolderDatabase& db, const QString& sql, const QVariantList& params = {}) {
    try {
        db.Exec(sql, params);
    } catch (const StoreError&) {
        ReportDatabaseError(gen, db.Folder());
    }
}

bool OpenQuery(Query& query, const QString& sql, const QVariantList& params) {
    query.SetSql(sql);
    query.SetParams(params);
    try {
        query.Open();
        return true;
    } catch (const StoreError&) {
        query.Close();
        return false; // the caller reports it or goes on without the rows
    }
}

bool AddStrippedStation(const QString& dbDir, const QString& number, const QString& wabe) {
    return AddWabeStation(dbDir, StripVirtualNodePrefix(dbDir, number), wabe);
}

// The fields are named by literals: each is looked up once per query.
QString Text(Query& q, const char* field) {
    return q.FieldByKey(FieldKey::Literal(field)).AsString().trimmed();
}

int Int(Query& q, const char* field) {
    return int(q.FieldByKey(FieldKey::Literal(field)).AsInteger());
}

void SetGenerated(TGenerateParam& gen, FolderDatabase& db, const QString& number) {
    Exec(gen, db, "UPDATE USER SET Status = 1 WHERE Rufnummer = ? AND " + kLive, {number});
}

// The subscribers generated on the boards, marked Status 1 by their rowid (found without the number's
// index) together at the end; a database error is reported and the section goes on.
class GeneratedMarks {
public:
    GeneratedMarks(TGenerateParam& gen, FolderDatabase& db)
        : gen_(gen), db_(db), update_(db, "USER", "Status = 1", kLive) {}

    // The rows come from the table with their rowids (BoardRows).
    void Add(qint64 rowid) { update_.Add(rowid); }
    // Before anything reads the Status of the rows again.
    void Flush() {
        try {
            update_.Flush();
        } catch (const StoreError&) {
            ReportDatabaseError(gen_, db_.Folder());
        }
    }

private:
    TGenerateParam& gen_;
    FolderDatabase& db_;
    RowidUpdate update_;
};

// The rows with Master 1 on one port of a board, seen while walking the board's subscribers by port.
class PortMasters {
public:
    void Visit(int port, bool master, Query& row) {
        if (port != port_) {
            port_ = port;
            count_ = 0;
            number_.clear();
        }
        if (master && count_++ == 0) number_ = row.FieldByName("Rufnummer").AsString();
    }
    int Count() const { return count_; }
    // The number of the only master, "" when there is none.
    const QString& Number() const { return number_; }

private:
    int port_ = -1;
    int count_ = 0;
    QString number_;
};

// Whether two stored values are equal as the database compares them (numbers by value).
bool SameValue(const Field::StoredView& a, const Field::StoredView& b) {
    using View = Field::StoredView;
    const auto number = [](const View& v) {
        return v.kind == View::Whole ? double(v.bits) : std::bit_cast<double>(v.bits);
    };
    const bool numericA = a.kind == View::Whole || a.kind == View::Floating;
    const bool numericB = b.kind == View::Whole || b.kind == View::Floating;
    if (numericA || numericB) return numericA && numericB && number(a) == number(b);
    return a.kind == b.kind && a.length == b.length &&
           (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0);
}

// The subscribers on the subscriber ports of every board, read at once (the table's rows in one pass, no
// lookup per board) and ordered as each board's own query ordered them: by board, port, Master descending
// (the masters first), rows alike in these in the order they were stored.
class BoardRows {
public:
    // Of the given boards only, when boards is given; of those not in whole, only the given rows.
    bool Read(Query& query, const QList<qint64>* boards, const QList<qint64>& whole = {},
              const QList<qint64>& rowsElsewhere = {}) {
        QString onBoards = boards ? " AND KRMB IN (" + NumberList(*boards) + ")" : QString();
        if (boards && whole.size() < boards->size())
            onBoards +=
                " AND (KRMB IN (" + NumberList(whole) + ") OR rowid IN (" + NumberList(rowsElsewhere) + "))";
        try {
            query.OpenTableRows(QStringLiteral("USER"), "Port > 87 AND Port < 216 AND " + kLive + onBoards,
                                {});
            query.SortRows(
                {{QStringLiteral("KRMB")}, {QStringLiteral("Port")}, {QStringLiteral("Master"), true}});
        } catch (const StoreError&) {
            query.Close();
            return false;
        }
        // The rows stay where they are while they are walked: the views of their values stay valid.
        const Field board = query.FieldByName("KRMB");
        const int count = query.RecordCount();
        Field::StoredView current;
        int begin = 1;
        for (int r = 1; r <= count + 1; ++r) {
            Field::StoredView value;
            if (r <= count) {
                query.MoveTo(r);
                if (!board.Stored(value)) return false;
                if (r == 1 || SameValue(value, current)) {
                    current = value;
                    continue;
                }
            }
            // Only a whole number equals a board number.
            if (r > 1 && current.kind == Field::StoredView::Whole)
                spans_.insert(int(current.bits), {begin, r});
            current = value;
            begin = r;
        }
        return true;
    }
    // The first and the one past the last row number of a board.
    std::pair<int, int> Of(int board) const { return spans_.value(board, {1, 1}); }

private:
    QHash<int, std::pair<int, int>> spans_;
};

// While skipped master ports are filled the placeholders take number and port from the resources, also when
// a template raises.
struct FreePortScope {
    TGenResourcen& res;
    explicit FreePortScope(TGenResourcen& r) : res(r) { res.FreeMasterPort = true; }
    ~FreePortScope() { res.FreeMasterPort = false; }
    FreePortScope(const FreePortScope&) = delete;
    FreePortScope& operator=(const FreePortScope&) = delete;
};

// The boards whose every row has a whole number of extended ports (Comm_Anz 152 or more): their subscribers
// up to port 215 are written. A board number with another row, or none, is not among them.
class ExtendedBoards {
public:
    void Visit(const Field& board, const Field& commAnz) {
        Field::StoredView number, ports;
        if (!board.Stored(number) || !commAnz.Stored(ports)) {
            complete_ = false;
            return;
        }
        qint64 b = 0;
        if (number.kind == Field::StoredView::Whole) {
            b = number.bits;
        } else if (number.kind == Field::StoredView::Floating) {
            // A subscriber's whole board number finds such a row too.
            const double d = std::bit_cast<double>(number.bits);
            if (!(d >= INT_MIN && d <= INT_MAX) || d != std::trunc(d)) return;
            b = qint64(d);
        } else {
            return;
        }
        if (b < INT_MIN || b > INT_MAX) return;
        const bool extended = ports.kind == Field::StoredView::Whole && ports.bits >= 152;
        auto [it, added] = boards_.try_emplace(int(b), extended);
        if (!added) it->second = it->second && extended;
    }
    bool Contains(int board) const {
        const auto it = boards_.find(board);
        return complete_ && it != boards_.end() && it->second;
    }

private:
    std::unordered_map<int, bool> boards_;
    bool complete_ = true;
};

// The subscribers a section leaves out because their board or port lies outside what it writes.
// With marked given (a delta's marked rows), only those rows are looked at: the query below keeps no other.
void NameSkippedSubscribers(TSectionContext& ctx, FolderDatabase& db, bool delta,
                            const QSet<int>& writtenBoards, const ExtendedBoards& extended,
                            const QList<qint64>* marked) {
    if (marked && marked->isEmpty()) return;
    // The rows on a written board within its ports stay in the database: on a large node they are nearly
    // all. They are found from the board index alone, only where board and port are stored as whole numbers
    // and the query below would leave them out whatever their other fields; it decides every other row, and
    // they are named in the order of that index.
    QList<qint64> candidates;
    try {
        Query index(db, "SELECT KRMB, Port, rowid FROM USER WHERE KRMB IS NOT NULL AND KRMB <> 0" +
                            (marked ? " AND rowid IN (" + NumberList(*marked) + ")" : QString()) +
                            " ORDER BY KRMB, Port, Master, rowid");
        index.Walk([&](const Field::StoredView* v) {
            const Field::StoredView &b = v[0], &p = v[1];
            if (!(b.kind == Field::StoredView::Whole && p.kind == Field::StoredView::Whole &&
                  b.bits >= INT_MIN && b.bits <= INT_MAX && writtenBoards.contains(int(b.bits)) &&
                  p.bits > 87 && (p.bits < 152 || (p.bits < 216 && extended.Contains(int(b.bits))))))
                candidates << v[2].bits;
            return true;
        });
    } catch (const StoreError&) {
        return; // best effort: the list only names what was left out, the batch stands without it
    }
    if (candidates.isEmpty()) return;

    Query q(db);
    const QString pending = delta ? QStringLiteral(" AND (Status IS NULL OR Status <> 1)") : QString();
    QString written;
    if (!writtenBoards.isEmpty()) {
        QList<int> boards = writtenBoards.values();
        std::sort(boards.begin(), boards.end());
        QStringList numbers;
        for (const int b : std::as_const(boards))
            numbers << QString::number(b);
        const QString onWrittenBoard =
            "U.KRMB IN (" + numbers.join(u',') + ") AND typeof(U.Port) = 'integer' AND U.Port > 87";
        // The first test needs no board row: the rows below port 152 leave before the board is looked up.
        written = " AND NOT (" + onWrittenBoard + " AND U.Port < 152) AND NOT (" + onWrittenBoard +
                  " AND typeof(K.Comm_Anz) IN ('integer', 'null') AND "
                  "U.Port < CASE WHEN K.Comm_Anz >= 152 THEN 216 ELSE 152 END)";
    }
    // The rowids are whole numbers the walk above read: they go into the statement as a plain list.
    QStringList rowids;
    for (const qint64 r : std::as_const(candidates))
        rowids << QString::number(r);
    if (!OpenQuery(q,
                   "SELECT U.Rufnummer, U.KRMB, U.Port, K.Comm_Anz, U.rowid AS UserRow FROM USER U LEFT JOIN "
                   "KRMB K ON K.KRMB = U.KRMB WHERE U.KRMB IS NOT NULL AND U.KRMB <> 0 AND "
                   "(U.Status < 16384 OR U.Status IS NULL)" +
                       QString(pending).replace("Status", "U.Status") + written + " AND U.rowid IN (" +
                       rowids.join(u',') + ")",
                   {}))
        return;
    // The rows the query kept, by their row in the table; a row joined to several board rows comes as often.
    std::vector<std::pair<qint64, int>> kept;
    {
        const Field row = q.FieldByName("UserRow");
        for (int r = 1; r <= q.RecordCount(); ++r) {
            q.MoveTo(r);
            kept.emplace_back(row.AsInteger(), r);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const qint64 rowid : std::as_const(candidates)) {
        auto it = std::lower_bound(kept.begin(), kept.end(), rowid,
                                   [](const std::pair<qint64, int>& k, qint64 r) { return k.first < r; });
        for (; it != kept.end() && it->first == rowid; ++it) {
            q.MoveTo(it->second);
            const int board = Int(q, "KRMB");
            const int port = Int(q, "Port");
            const int upper = Int(q, "Comm_Anz") >= 152 ? 216 : 152;
            const bool boardWritten = writtenBoards.contains(board);
            if (boardWritten && port > 87 && port < upper) continue;
            ctx.Skipped << Translate("Teilnehmer") + " " + Text(q, "Rufnummer") + " (" +
                               Translate("Baugruppe") + " " + QString::number(board) + ", Port " +
                               QString::number(port) + "): " +
                               (boardWritten
                                    ? Translate("Port außerhalb des erlaubten Bereichs")
                                    : Translate("Baugruppennummer außerhalb des erlaubten Bereichs"));
        }
    }
}

// The fields of the boards the section reads, in the order of the board table (by its key, then as stored):
// the rows are wide and the rest of them is read through the generator's board table.
void OpenBoards(Query& boards, FolderDatabase& db) {
    const TableDef def = db.ReadTableDef(QStringLiteral("KRMB"));
    QStringList order;
    for (const QString& key : def.primaryKey)
        order << QuoteIdentifier(key);
    order << QStringLiteral("rowid");
    boards.SetSql("SELECT KRMB, Comm_Anz, Status FROM " + QuoteIdentifier(def.name) + " ORDER BY " +
                  order.join(u','));
    boards.Open();
}

// The subscribers a delta has to write, found through the index of the marked rows (Status other than 1)
// instead of reading the node: their rows and the boards they are on. Not found (many of them, or an error):
// the delta reads every subscriber.
struct MarkedSubscribers {
    QList<qint64> rows;
    QList<qint64> boards; // ascending, whole board numbers only: no other value matches a board
    // The boards with a marked row that may be new (Status 0, or not a whole number): their other rows
    // decide the new rows' free ports and masters. On the other boards only the marked rows write anything.
    QSet<qint64> withNew;

    static std::optional<MarkedSubscribers> Find(FolderDatabase& db) {
        MarkedSubscribers marked;
        QSet<qint64> boards;
        bool many = false;
        try {
            Query q(db, QStringLiteral("SELECT rowid, KRMB, Status FROM USER WHERE ") + kPendingMark +
                            " AND " + kLive);
            q.Walk([&](const Field::StoredView* v) {
                many = marked.rows.size() >= kFewChanges;
                if (many) return false;
                marked.rows << v[0].bits;
                if (v[1].kind == Field::StoredView::Whole) {
                    boards.insert(v[1].bits);
                    if (v[2].kind != Field::StoredView::Whole || v[2].bits == 0)
                        marked.withNew.insert(v[1].bits);
                }
                return true;
            });
        } catch (const StoreError&) {
            return std::nullopt;
        }
        if (many) return std::nullopt;
        marked.boards = boards.values();
        std::sort(marked.boards.begin(), marked.boards.end());
        return marked;
    }
};

// The subscribers without a board (the registration subscriber).
void GenerateBoardlessSubscribers(TSectionContext& ctx, FolderDatabase& db, Query& query, bool delta) {
    TGenerateParam& gen = ctx.Gen;
    if (!OpenQuery(query, "SELECT * FROM USER WHERE (KRMB = 0 OR KRMB IS NULL) AND " + kLive, {})) {
        ReportDatabaseError(gen, ctx.NodeDir);
        return;
    }
    const bool virtualNumbering = ctx.Gen.Res.VirtualNumbering;
    for (; !query.Eof(); query.Next()) {
        const int status = Int(query, "Status");
        bool applied = false;
        if (!delta || status == 0) {
            if (virtualNumbering) {
                if (AddStrippedStation(ctx.NodeDir, Text(query, "Rufnummer"), Text(query, "WABE")))
                    gen.ProcessTemplate(TpltlnregNUNWabe);
                gen.ProcessTemplate(TpltlnregNUN);
            } else {
                gen.ProcessTemplate(Tpltlnreg);
            }
            applied = true;
        }
        if (status & 2) {
            gen.ProcessTemplate(TplTlnregchange);
            applied = true;
        }
        if (applied) SetGenerated(gen, db, Text(query, "Rufnummer"));
    }
    query.Close();
}

} // namespace

void EnsureGenerationIndexes(FolderDatabase& db) {
    const QString user = db.ResolveTable(QStringLiteral("USER"));
    if (user.isEmpty()) return;
    // One listing of the indexes the node has instead of a statement per index: a node has them after its
    // first generation.
    QSet<QString> present;
    {
        Query indexes(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        indexes.Open();
        for (const Field name = indexes.FieldByName("name"); !indexes.Eof(); indexes.Next())
            present.insert(name.AsString().toCaseFolded());
    }
    const auto ensure = [&](const QString& table, const char* name, const char* fields,
                            const QString& condition) {
        const QString index = table + "." + name;
        if (present.contains(index.toCaseFolded())) return;
        db.Exec("CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(index) + " ON " + QuoteIdentifier(table) +
                " (" + fields + ") WHERE " + condition);
    };
    ensure(user, "PENDING", "KRMB", QString::fromLatin1(kPendingMark));
    ensure(user, "DATASUBSCRIBERS", "Status, Port", QStringLiteral("User_MDC_Config > 0"));
    // The boards not at Status 1 (a board row's status is its last column, the whole row read to find it).
    const QString boards = db.ResolveTable(QStringLiteral("KRMB"));
    if (!boards.isEmpty() && db.ReadTableDef(boards).FieldIndex(QStringLiteral("Status")) >= 0)
        ensure(boards, "PENDING", "Status", QString::fromLatin1(kPendingMark));
    // The changed base stations a delta names, in the order it writes them.
    const QString stations = db.ResolveTable(QStringLiteral("BS"));
    if (stations.isEmpty()) return;
    const TableDef def = db.ReadTableDef(stations);
    if (def.FieldIndex(QStringLiteral("KRMB")) >= 0 && def.FieldIndex(QStringLiteral("Port")) >= 0 &&
        def.FieldIndex(QStringLiteral("CHANGED")) >= 0)
        ensure(stations, "CHANGED", "KRMB, Port", QString::fromLatin1(kChangedStation));
}

void GenerateSubscribers(TSectionContext& ctx, bool delta) {
    TGenerateParam& gen = ctx.Gen;
    FolderDatabase db(ctx.NodeDir);
    const int qmx = int(ctx.TableGlobal.FieldByName("QMX_VERS").AsInteger());
    const int mdcSwitch = int(ctx.TableGlobal.FieldByName("MDC_Global_Switch").AsInteger());
    gen.Res.QmxVersion = quint8(qmx);
    gen.Res.Context = ContextGeneration;
    if (ctx.SetProgress) ctx.SetProgress(QStringLiteral("Teilnehmer werden generiert"), 0);

    Exec(gen, db,
         // The boards of the marked subscribers, found through the index of the marked rows.
         QStringLiteral(
             "UPDATE KRMB SET Status = 2 WHERE Status = 1 AND KRMB IN (SELECT KRMB FROM USER WHERE ") +
             kPendingMark + ")");

    Query query(db);
    // The generator's subscriber query is this section's while it runs, also when a template raises.
    struct QueryScope {
        Query*& slot;
        Query* const previous;
        QueryScope(Query*& s, Query* q) : slot(s), previous(std::exchange(s, q)) {}
        ~QueryScope() { slot = previous; }
        QueryScope(const QueryScope&) = delete;
        QueryScope& operator=(const QueryScope&) = delete;
    } queryScope(gen.Res.QueryUser, &query);
    const bool anySubscriber = db.QueryValue("SELECT EXISTS (SELECT 1 FROM USER)").toInt() > 0;
    if (anySubscriber) GenerateBoardlessSubscribers(ctx, db, query, delta);

    const VersionLimits limits = VersionLimitsFor(qmx);
    if (ctx.Node)
        ctx.Node->ApplyVersionLimits(qmx, int(ctx.TableGlobal.FieldByName("CONFIG_FLAGS").AsInteger()));
    bool format3 = false;
    try {
        format3 = DatabaseFormatAtLeast3(ctx.NodeDir);
    } catch (const StoreError&) {
        ReportDatabaseError(gen, ctx.NodeDir);
    }
    const bool virtualNumbering = ctx.Gen.Res.VirtualNumbering;

    QSet<int> written;
    GeneratedMarks marks(gen, db);
    BoardRows rows;
    Query noRows(db);
    Query boards(db);
    OpenBoards(boards, db);
    const Field boardField = boards.FieldByName("KRMB");
    const Field commAnzField = boards.FieldByName("Comm_Anz");
    const Field boardStatusField = boards.FieldByName("Status");
    // A delta with few marked subscribers reads the boards they are on and the boards whose port table is
    // sent again; on every other board it would write nothing.
    std::optional<MarkedSubscribers> marked = delta ? MarkedSubscribers::Find(db) : std::nullopt;
    QSet<qint64> readBoards;
    QList<qint64> wholeBoards; // read with all their rows: a new subscriber or the port table sent again
    if (marked) {
        for (boards.First(); !boards.Eof(); boards.Next()) {
            if (boardStatusField.AsInteger() & 64) {
                marked->boards << boardField.AsInteger();
                marked->withNew.insert(boardField.AsInteger());
            }
        }
        std::sort(marked->boards.begin(), marked->boards.end());
        marked->boards.erase(std::unique(marked->boards.begin(), marked->boards.end()), marked->boards.end());
        readBoards = QSet<qint64>(marked->boards.cbegin(), marked->boards.cend());
        for (const qint64 b : std::as_const(marked->boards))
            if (marked->withNew.contains(b)) wholeBoards << b;
    }
    const bool rowsRead =
        marked ? rows.Read(query, &marked->boards, wholeBoards, marked->rows) : rows.Read(query, nullptr);
    if (!rowsRead) ReportDatabaseError(gen, ctx.NodeDir);
    ExtendedBoards extended;
    for (boards.First(); !boards.Eof(); boards.Next()) {
        extended.Visit(boardField, commAnzField);
        const int b = int(boardField.AsInteger());
        if (b < limits.minBoard || b > limits.maxBoard) {
            if (b != 0)
                ctx.Skipped << Translate("Baugruppe") + " " + QString::number(b) + ": " +
                                   Translate("Baugruppennummer außerhalb des erlaubten Bereichs");
            continue;
        }
        // The templates read LTU, slot and the other board fields from the generator's board table.
        if (!ctx.TableKRMB.FindKey({b})) continue;
        written.insert(b);
        if (marked && !readBoards.contains(b)) continue;
        const int commAnz = int(commAnzField.AsInteger());
        const int upper = commAnz >= 152 ? 216 : 152;
        const QVariant highest = db.QueryValue(
            "SELECT max(Port) FROM USER WHERE KRMB = ? AND Port > 87 AND Port < 152 AND " + kLive, {b});
        const int freePort = highest.isValid() ? highest.toInt() + 1 : 88;
        gen.Res.NextFreePort = freePort;
        const bool regen = boardStatusField.AsInteger() & 64;

        if (!rowsRead) continue;
        int lastMaster = 87;
        bool anyNew = false;
        int dataSubscribers = 0;
        // The masters of the current port: the rows come by port with the masters first, so a slave's master
        // is known from the rows before it when there is exactly one.
        PortMasters masters;
        const auto [first, last] = rows.Of(b);
        int visited = 0; // the board's last row, current for the templates after its rows
        for (int row = first; row < last; ++row) {
            query.MoveTo(row);
            if (query.FieldByKey("Port").AsFloat() >= upper) continue;
            visited = row;
            const int port = Int(query, "Port");
            const int status = Int(query, "Status");
            const int masterField = Int(query, "Master");
            const bool master = masterField != 0;
            const QString number = Text(query, "Rufnummer");
            const qint64 rowid = query.RowId();
            masters.Visit(port, masterField == 1, query);
            gen.Res.Port = port;
            gen.Res.NextFreePort = freePort;
            if (!delta || status == 0) {
                anyNew = true;
                if (masterField == 1 && port < freePort) {
                    const FreePortScope freePort(gen.Res);
                    for (int q = lastMaster + 1; q < port; ++q) {
                        gen.Res.Number.clear();
                        gen.Res.Port = q;
                        gen.ProcessTemplate(TplTlnmempty);
                    }
                    lastMaster = port;
                    gen.Res.Port = port;
                }
                if (virtualNumbering) {
                    if (AddStrippedStation(ctx.NodeDir, number, Text(query, "WABE")))
                        gen.ProcessTemplate(TpltlnwabeNUNWabe);
                    gen.ProcessTemplate(TpltlnwabeNUN);
                } else {
                    gen.ProcessTemplate(Tpltlnwabe);
                }
                if (master) {
                    gen.Res.MasterNumber = number;
                    if (commAnz >= 152 && port >= 152)
                        gen.ProcessTemplate(format3 ? TpltlnmErwQMXDBV3 : TpltlnmErw);
                    else
                        gen.ProcessTemplate(format3 ? TplTlnmQMXDBV3 : TplTlnm);
                } else {
                    gen.Res.MasterNumber =
                        masters.Count() <= 1
                            ? masters.Number()
                            : db.QueryValue("SELECT Rufnummer FROM USER WHERE KRMB = ? AND Port = ? AND "
                                            "Master = 1 AND " +
                                                kLive,
                                            {b, port})
                                  .toString();
                    gen.ProcessTemplate(format3 ? TplTlnsQMXDBV3 : TplTlns);
                }
                const int mdcConfig = Int(query, "User_MDC_Config");
                const QString msn = Text(query, "MSN");
                if (delta) {
                    if (mdcConfig > 0) {
                        if (msn.isEmpty()) {
                            gen.ProcessTemplate(TplTlnDee);
                        } else if (virtualNumbering) {
                            gen.ProcessTemplate(TplTlnDeeMsnNUNFirst);
                            if (AddStrippedStation(ctx.NodeDir, msn, Text(query, "WABE")))
                                gen.ProcessTemplate(TplMSNDEENUNWabe);
                            gen.ProcessTemplate(TplTlnDeeMsnNUN);
                        } else {
                            gen.ProcessTemplate(TplTlnDeeMsn);
                        }
                    }
                } else {
                    gen.Res.MasterNumber = number;
                    if (mdcConfig > 0) ++dataSubscribers;
                    const bool first = mdcConfig > 0 && dataSubscribers == 1;
                    if (ctx.GenerateDataSubscriber)
                        ctx.GenerateDataSubscriber(delta, mdcSwitch, mdcConfig, msn,
                                                   first ? Int(query, "COS1") : 0,
                                                   first ? Int(query, "COS2") : 0);
                }
                marks.Add(rowid);
            } else {
                if (master) lastMaster = port;
                if (status & 2) {
                    const bool named = !Text(query, "Name").isEmpty();
                    if (master)
                        gen.ProcessTemplate(named ? TplTlnchange
                                                  : (format3 ? TplTlnOPChangeQMXDBV3 : TplTlnOPChange));
                    else
                        gen.ProcessTemplate(named ? TplTLNSCHANGE : TplTLNSOPChange);
                }
                if (status > 1 && status < 16384) marks.Add(rowid);
            }
            if (ctx.StepProgress) ctx.StepProgress();
        }
        if (!delta || anyNew || regen) {
            // As after reading the board's own rows: its last row is current, or none is.
            if (visited > 0) {
                query.MoveTo(visited);
                gen.ProcessTemplate(TplSETLPORT);
            } else {
                if (!noRows.IsOpen()) OpenQuery(noRows, "SELECT * FROM USER WHERE 0", {});
                gen.Res.QueryUser = &noRows;
                gen.ProcessTemplate(TplSETLPORT);
                gen.Res.QueryUser = &query;
            }
        }
    }
    query.Close();
    marks.Flush();
    NameSkippedSubscribers(ctx, db, delta, written, extended, marked ? &marked->rows : nullptr);
}

} // namespace cordavo
