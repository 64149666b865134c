/*
 * Matches call numbers against the access codes of a node folder's virtual nodes and keeps the
 * WabeNUN table, which counts stations per number and dial-plan group. The prefix lookups share
 * one search, FindVirtualNode, so they agree on which virtual node a number belongs to.
 * GetNumberWabe falls back from that search to WabeNUN. AddWabeStation and RemoveWabeStation move
 * a single count up or down, while RebuildWabeTable works out the rows that a node's subscribers
 * and boards need and adds those not there yet.
 */
#include "core/boards/VirtualNodes.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QSet>
#include <array>
#include <optional>

namespace cordavo {

namespace {

TableDef MakeVirtualNodesDef() {
    TableDef def;
    def.name = QStringLiteral("VirtualNodes");
    def.fields = {{QStringLiteral("VNID"), FieldType::Alpha, 10},
                  {QStringLiteral("VNAC"), FieldType::Alpha, 6},
                  {QStringLiteral("WABE"), FieldType::Alpha, 40},
                  {QStringLiteral("DEFAULT"), FieldType::Short, 0}};
    def.primaryKey = {QStringLiteral("VNID")};
    return def;
}

// Both columns form the key: one number may stand in several groups, each with its own count.
// FindKey callers pass the values in this order, number first.
TableDef MakeWabeNunDef() {
    TableDef def;
    def.name = QStringLiteral("WabeNUN");
    def.fields = {{QStringLiteral("WABENo"), FieldType::Alpha, 24},
                  {QStringLiteral("WABE"), FieldType::Alpha, 40},
                  {QStringLiteral("STNCount"), FieldType::Long, 0}};
    def.primaryKey = {QStringLiteral("WABENo"), QStringLiteral("WABE")};
    return def;
}

// Fields of the first virtual node (key order) whose access code begins the number.
struct VirtualNodeRow {
    QString vnid;
    QString vnac;
    QString wabe;
};

// Stops at the first code that begins the number, not at the longest. With VNID A having code 8
// and VNID B code 89, number 8912 yields A. The strings are returned by value, so they outlive the
// database opened here.
std::optional<VirtualNodeRow> FindVirtualNode(const QString& dbDir, const QString& number) {
    // Only read: a connection this thread holds on the node serves it, and a missing node has none.
    if (!FolderDatabase::Exists(dbDir)) return std::nullopt;
    FolderDatabase db(dbDir, FolderDatabase::Mode::ReadOnly);
    if (!db.TableExists(QStringLiteral("VirtualNodes"))) return std::nullopt;
    RecordSet nodes(db, QStringLiteral("VirtualNodes"));
    nodes.Open();
    const Field vnac = nodes.FieldByName("VNAC");
    for (nodes.First(); !nodes.Eof(); nodes.Next()) {
        if (TextStartsWith(vnac.AsString(), number))
            return VirtualNodeRow{nodes.FieldByName("VNID").AsString(), vnac.AsString(),
                                  nodes.FieldByName("WABE").AsString()};
    }
    return std::nullopt;
}

// WabeNUN of the folder, created when missing, opened.
void OpenWabeTable(FolderDatabase& db, RecordSet& table) {
    EnsureVirtualNumberingTable(db, QStringLiteral("WabeNUN"));
    table.Open();
}

// A board's SAKENNZ as the 64-bit number the dial plan counts with.
qint64 BoardCodeNumber(const QString& code, const QString& board) {
    // Blank text, letters and values beyond 64 bits fail the conversion and raise the error, which
    // names the board.
    bool ok = false;
    const qint64 value = code.trimmed().toLongLong(&ok);
    if (!ok)
        throw StoreError(
            QStringLiteral("KRMB %1: SAKENNZ '%2' is not a valid integer value").arg(board, code));
    return value;
}

} // namespace

const TableDef& VirtualNodesTableDef() {
    static const TableDef def = MakeVirtualNodesDef();
    return def;
}

const TableDef& WabeNunTableDef() {
    static const TableDef def = MakeWabeNunDef();
    return def;
}

void EnsureVirtualNumberingTable(FolderDatabase& db, const QString& table) {
    const QString name = FolderDatabase::TableName(table);
    if (db.TableExists(name)) return;
    if (name.compare(QLatin1String("VirtualNodes"), Qt::CaseInsensitive) == 0)
        db.CreateTable(VirtualNodesTableDef());
    else if (name.compare(QLatin1String("WabeNUN"), Qt::CaseInsensitive) == 0)
        db.CreateTable(WabeNunTableDef());
    else
        throw StoreError(QStringLiteral("No definition for table %1").arg(table));
}

bool TextStartsWith(const QString& prefix, const QString& text) {
    // QString counts an empty prefix as a match; without the first test a node with no access code
    // would claim every number.
    return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseSensitive);
}

bool HasVirtualNodePrefix(const QString& dbDir, const QString& number) {
    return FindVirtualNode(dbDir, number).has_value();
}

void GetVirtualNodePrefix(const QString& dbDir, const QString& number, QString& vnac) {
    const auto row = FindVirtualNode(dbDir, number);
    vnac = row ? row->vnac : QString();
}

// With code 71, number 712345 becomes 2345, and a number equal to the code becomes empty. Only one
// code is removed.
void StripVirtualNodePrefix(const QString& dbDir, const QString& number, QString& result) {
    const auto row = FindVirtualNode(dbDir, number);
    result = row ? number.mid(row->vnac.size()) : number;
}

QString StripVirtualNodePrefix(const QString& dbDir, const QString& number) {
    QString result;
    StripVirtualNodePrefix(dbDir, number, result);
    return result;
}

void GetVirtualNodeId(const QString& dbDir, const QString& number, QString& vnid) {
    const auto row = FindVirtualNode(dbDir, number);
    vnid = row ? row->vnid : QString();
}

// Two stages: the group list of the matching virtual node, then the number's own WabeNUN row. The
// second runs when the first gave nothing, be it no match or an empty WABE, and virtualNumbering
// is on.
void GetNumberWabe(const QString& dbDir, const QString& number, bool virtualNumbering, QString& wabe) {
    const auto row = FindVirtualNode(dbDir, number);
    wabe = row ? row->wabe : QString();
    if (!wabe.isEmpty() || !virtualNumbering) return;
    FolderDatabase db(dbDir);
    if (!db.TableExists(QStringLiteral("WabeNUN"))) return;
    RecordSet table(db, QStringLiteral("WabeNUN"));
    table.Open();
    if (table.Locate(QStringLiteral("WABENo"), number)) wabe = table.FieldByName("WABE").AsString();
}

QString GetNumberWabe(const QString& dbDir, const QString& number, bool virtualNumbering) {
    QString wabe;
    GetNumberWabe(dbDir, number, virtualNumbering, wabe);
    return wabe;
}

// Compares whole codes, unlike the prefix lookups. vnac and wabe must be different strings,
// because the result is cleared before the search value is used.
void GetVnacWabe(const QString& dbDir, const QString& vnac, QString& wabe) {
    wabe.clear();
    FolderDatabase db(dbDir);
    if (!db.TableExists(QStringLiteral("VirtualNodes"))) return;
    RecordSet nodes(db, QStringLiteral("VirtualNodes"));
    nodes.Open();
    for (nodes.First(); !nodes.Eof(); nodes.Next()) {
        if (nodes.FieldByName("VNAC").AsString() == vnac) {
            wabe = nodes.FieldByName("WABE").AsString();
            return;
        }
    }
}

bool VirtualNodeHasWabe(const QString& dbDir, const QString& vnid, const QString& group) {
    FolderDatabase db(dbDir);
    if (!db.TableExists(QStringLiteral("VirtualNodes"))) return false;
    RecordSet nodes(db, QStringLiteral("VirtualNodes"));
    nodes.Open();
    if (!nodes.FindKey({vnid})) return false;
    for (const QString& item : nodes.FieldByName("WABE").AsString().split(QLatin1Char('&'))) {
        // An empty piece ends the search: in "1&2&&5" groups 1 and 2 are found, 5 is not.
        if (item.isEmpty()) return false;
        if (item == group) return true;
    }
    return false;
}

void GetDefaultVnac(const QString& dbDir, QString& vnac) {
    vnac.clear();
    FolderDatabase db(dbDir);
    if (!db.TableExists(QStringLiteral("VirtualNodes"))) return;
    RecordSet nodes(db, QStringLiteral("VirtualNodes"));
    nodes.SetFilter(QStringLiteral("\"DEFAULT\" = ?"), {1});
    nodes.Open();
    if (!nodes.IsEmpty()) vnac = nodes.FieldByName("VNAC").AsString();
}

// Tells a default node with a blank VNAC from no default node, which the empty result of
// GetDefaultVnac cannot.
bool HasDefaultVirtualNode(const QString& dbDir) {
    FolderDatabase db(dbDir);
    if (!db.TableExists(QStringLiteral("VirtualNodes"))) return false;
    RecordSet nodes(db, QStringLiteral("VirtualNodes"));
    nodes.SetFilter(QStringLiteral("\"DEFAULT\" = ?"), {1});
    nodes.Open();
    return !nodes.IsEmpty();
}

// Long lists are turned into 16 flags and written back as runs, which sorts them and drops
// duplicates; short ones keep their order and spelling. The eleven values 0 to 4, 6 and 8 to 12
// give "0&&4&6&8&&12".
void CompressWabeList(const QString& list, QString& result) {
    // Empty pieces count too: "1&2&3&4&5&6&7&8&9&" has ten items and becomes "1&&9".
    const QStringList items = list.split(QLatin1Char('&'));
    if (items.size() < 10) {
        result = list;
    } else {
        // Only values 0..15 exist in a dial plan; anything else cannot be written as a range and is left out.
        std::array<bool, 16> present{};
        for (const QString& item : items) {
            bool ok = false;
            const int v = item.trimmed().toInt(&ok);
            if (ok && v >= 0 && v <= 15) present[v] = true;
        }
        QStringList pieces;
        for (int v = 0; v < 16;) {
            if (!present[v]) {
                ++v;
                continue;
            }
            int end = v;
            while (end + 1 < 16 && present[end + 1])
                ++end;
            // A range is written from three values up: 4 alone gives "4", 4 and 5 give "4&5", 4 to
            // 6 give "4&&6".
            if (end == v)
                pieces << QString::number(v);
            else if (end == v + 1)
                pieces << QString::number(v) << QString::number(end);
            else
                pieces << QString::number(v) + QStringLiteral("&&") + QString::number(end);
            v = end + 1;
        }
        result = pieces.join(QLatin1Char('&'));
    }
    for (int i = 0; i < 2 && result.endsWith(QLatin1Char('&')); ++i)
        result.chop(1);
}

QString CompressWabeList(const QString& list) {
    QString result;
    CompressWabeList(list, result);
    return result;
}

// The key decides between counting up and creating: a known pair with count 2 goes to 3 and gives
// false, an unknown one is appended with count 1 and gives true.
bool AddWabeStation(const QString& dbDir, const QString& number, const QString& wabe) {
    FolderDatabase db(dbDir);
    RecordSet table(db, QStringLiteral("WabeNUN"));
    OpenWabeTable(db, table);
    if (table.FindKey({number, wabe})) {
        table.Edit();
        const Field count = table.FieldByName("STNCount");
        count.SetAsInteger(count.AsInteger() + 1);
        table.Post();
        return false;
    }
    table.Append();
    table.FieldByName("WABENo").SetAsString(number);
    table.FieldByName("WABE").SetAsString(wabe);
    table.FieldByName("STNCount").SetAsInteger(1);
    table.Post();
    return true;
}

// Counterpart of AddWabeStation: count 3 goes to 2 and gives false, count 1 removes the row and
// gives true. A missing table is created on the way.
bool RemoveWabeStation(const QString& dbDir, const QString& number, const QString& wabe) {
    FolderDatabase db(dbDir);
    RecordSet table(db, QStringLiteral("WabeNUN"));
    OpenWabeTable(db, table);
    if (!table.FindKey({number, wabe})) return false;
    const Field count = table.FieldByName("STNCount");
    if (count.AsInteger() > 1) {
        table.Edit();
        count.SetAsInteger(count.AsInteger() - 1);
        table.Post();
        return false;
    }
    table.Delete();
    return true;
}

void ClearWabeTable(const QString& dbDir) {
    FolderDatabase db(dbDir);
    EnsureVirtualNumberingTable(db, QStringLiteral("WabeNUN"));
    db.EmptyTable(QStringLiteral("WabeNUN"));
}

// Works in three stages: read the rows and access codes present, collect in memory the pairs not
// yet there, then write them in one transaction. The SAKENNZ check belongs to the second stage,
// before the first row is written. Existing rows keep their STNCount.
void RebuildWabeTable(const QString& dbDir) {
    FolderDatabase db(dbDir);
    EnsureVirtualNumberingTable(db, QStringLiteral("WabeNUN"));
    QSet<QPair<QString, QString>> known;
    {
        RecordSet table(db, QStringLiteral("WabeNUN"));
        table.Open();
        for (table.First(); !table.Eof(); table.Next())
            known.insert({table.FieldByName("WABENo").AsString(), table.FieldByName("WABE").AsString()});
    }
    // The access codes in key order, read once for the hundreds of numbers of a node.
    QStringList codes;
    if (db.TableExists(QStringLiteral("VirtualNodes"))) {
        RecordSet nodes(db, QStringLiteral("VirtualNodes"));
        nodes.Open();
        for (nodes.First(); !nodes.Eof(); nodes.Next())
            codes << nodes.FieldByName("VNAC").AsString();
    }
    // Same rule as StripVirtualNodePrefix, but on the list in memory. The two must stay alike, or
    // the rebuilt rows would carry other numbers than single lookups yield.
    auto strip = [&codes](const QString& number) {
        for (const QString& code : codes)
            if (TextStartsWith(code, number)) return number.mid(code.size());
        return number;
    };
    QList<QPair<QString, QString>> missing;
    auto add = [&](const QString& number, const QString& group) {
        const QPair<QString, QString> pair{strip(number), group};
        if (known.contains(pair)) return;
        // Recorded at once, because two subscribers or boards can lead to the same pair, and
        // appending it twice would break the key.
        known.insert(pair);
        missing << pair;
    };

    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    for (users.First(); !users.Eof(); users.Next())
        add(users.FieldByName("Rufnummer").AsString(), users.FieldByName("WABE").AsString());

    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString group = boards.FieldByName("WABE_VV").AsString();
        const QString code = boards.FieldByName("SAKENNZ").AsString();
        const QString sprefix = boards.FieldByName("SPREFIX").AsString();
        const QString prefix = boards.FieldByName("PREFIX").AsString();
        const QString board = boards.FieldByName("KRMB").AsString();
        // Two numbers per board: SAKENNZ and its successor, or SPREFIX with 24 and 25. SAKENNZ
        // 7130 gives 7130 and 7131; without it, SPREFIX 71 gives 7124 and 7125.
        add(code.isEmpty() ? sprefix + QStringLiteral("24") : code, group);
        add(code.isEmpty() ? sprefix + QStringLiteral("25")
                           : QString::number(BoardCodeNumber(code, board) + 1),
            group);
        add(boards.FieldByName("DEREG_NR").AsString(), group);
        // Padded to two digits, so port 5 under PREFIX 71 is 7105 and not 715.
        for (int port = 0; port <= 23; ++port)
            add(prefix + QStringLiteral("%1").arg(port, 2, 10, QLatin1Char('0')), group);
        // Where SAKENNZ is blank, 24 and 25 were added above already and are dropped as
        // duplicates.
        for (int port = 24; port <= 87; ++port)
            add(sprefix + QString::number(port), group);
    }

    // All rows or none.
    Transaction transaction(db);
    RecordSet table(db, QStringLiteral("WabeNUN"));
    table.Open();
    for (const auto& [number, group] : missing) {
        table.Append();
        table.FieldByName("WABENo").SetAsString(number);
        table.FieldByName("WABE").SetAsString(group);
        table.Post();
    }
    transaction.Commit();
}

// Each character of separators splits on its own. "1, 2;;3" with ",;" gives 1, 2, an empty piece
// and 3; empty text gives one empty piece.
QStringList SplitByChars(const QString& text, const QString& separators) {
    QStringList parts;
    QString piece;
    for (const QChar ch : text) {
        if (separators.contains(ch)) {
            parts << piece.trimmed();
            piece.clear();
        } else {
            piece += ch;
        }
    }
    parts << piece.trimmed();
    return parts;
}

int DatabaseFormatMajor(const QString& stored) {
    const QString version = stored.trimmed();
    if (version.isEmpty()) return 5;
    bool ok = false;
    // The part before the first point is converted alone: "3.x" gives 3, "x.3" raises the error.
    const int major = version.section(u'.', 0, 0).trimmed().toInt(&ok);
    if (!ok)
        throw StoreError(QStringLiteral("GLOBAL: VERQMXDB '%1' is not a valid database format").arg(version));
    return major;
}

// A GLOBAL without a row yields empty text here, which counts as 5 and gives true.
bool DatabaseFormatAtLeast3(const QString& dbDir) {
    FolderDatabase db(dbDir);
    // The one GLOBAL row's field alone: reading the whole row set costs a statement over every column.
    return DatabaseFormatMajor(
               db.QueryValue(QStringLiteral("SELECT VERQMXDB FROM GLOBAL LIMIT 1")).toString()) >= 3;
}

} // namespace cordavo
