/*
 * Tests subscriber numbers against other numbers of a node: the boards' blocks, deregistration
 * numbers and hunting codes, and the node's registration and announcement numbers. The checks open
 * the folder database read-only, load boards and globals into memory and compare there.
 * CheckNumberOverlaps returns finished text lines for what it finds, while the others stop at the
 * first conflict and return it with a kind number that NumberConflictMessage turns into text.
 * Under virtual numbering a number is first split into access code and rest, and only rests with
 * the same code and group are compared. The checks of a whole node look boards up in an index that
 * must be filled and finished before it is asked.
 */
#include "core/subscribers/SubscriberNumberPlan.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace cordavo {

namespace {

// Two numbers overlap when one begins the other, in either direction, so equal numbers overlap
// too: 12 and 1234 do, 12 and 132 do not. The empty tests are needed because every string starts
// with the empty one; without them an unset field would collide with each number.
bool Overlap(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && (a.startsWith(b) || b.startsWith(a));
}

// Trimmed, so that a field holding nothing but blanks counts as unset in the isEmpty tests further
// down.
QString Text(RecordSet& table, const char* field) {
    return table.FieldByName(field).AsString().trimmed();
}

struct Board {
    QString krmb, prefix, sprefix, dereg, sakennz, wabeVV;
};

// The order of the list matters: the index classes name a board by its position here, and the
// first conflict reported is that of the lowest position.
QList<Board> LoadBoards(FolderDatabase& db) {
    QList<Board> boards;
    RecordSet table(db, QStringLiteral("KRMB"));
    table.Open();
    for (table.First(); !table.Eof(); table.Next())
        boards.append({Text(table, "KRMB"), Text(table, "PREFIX"), Text(table, "SPREFIX"),
                       Text(table, "DEREG_NR"), Text(table, "SAKENNZ"), Text(table, "WABE_VV")});
    return boards;
}

struct Globals {
    QString extNr, regNr, wabe, vlvWabe;
    int boardConfig = 0;
};

Globals LoadGlobals(FolderDatabase& db) {
    RecordSet table(db, QStringLiteral("GLOBAL"));
    table.Open();
    return {Text(table, "EXT_NR"), Text(table, "BRQ_REGNR"), Text(table, "WABE"), Text(table, "VLV_WABE"),
            int(table.FieldByName("BRQ_CONFIG").AsInteger())};
}

// Port 152 counts with whatever master, port 88 only with a master that is present and 0. A null
// master on port 88 therefore does not qualify, which is why hasMaster is asked before the value.
bool DeregPlace(const SubscriberPlace& place) {
    return place.hasPort && (place.port == 152 || (place.port == 88 && place.hasMaster && place.master == 0));
}

// Names all three numbers of the board, not the one that overlapped, so one line per subscriber
// and board is enough even when several of them match.
QString BoardLine(const QString& n, const Board& b) {
    return Translate("Rufnummer") + " " + n + " " + Translate("überschneidet sich mit BRQ") + " " + b.krmb +
           " : " + Translate("BRQ-RufNr-Block") + " " + b.prefix + ", " + Translate("VLV-RufNr-Block") + " " +
           b.sprefix + ", " + Translate("Dereg.-Nr") + " " + b.dereg;
}

QString ExtLine(const QString& n, const QString& ext) {
    return Translate("Rufnummer") + " " + n + " " +
           Translate("überschneidet sich mit der Rufnummer des externen Ansagegerätes") + " " + ext;
}

QString RegLine(const QString& n, const QString& reg) {
    return Translate("Rufnummer") + " " + n + " " +
           Translate("überschneidet sich mit der BRQ-Registriernummer") + " " + reg;
}

// A board with one of the three numbers unset takes no part at all, even if one of the others
// would overlap. The index built in CheckNumberOverlaps leaves out the same boards, and the two
// conditions have to stay alike.
bool BoardOverlaps(const Board& b, const QString& n) {
    return !b.prefix.isEmpty() && !b.sprefix.isEmpty() && !b.dereg.isEmpty() &&
           (Overlap(n, b.prefix) || Overlap(n, b.sprefix) || Overlap(n, b.dereg));
}

// The access codes of the node's virtual nodes in key order, read once per check: the first that begins a
// number is its code (as GetVirtualNodePrefix finds it).
class AccessCodes {
public:
    // Without the table the list stays empty, CodeOf then returns an empty code for each number,
    // and numbers are compared whole.
    explicit AccessCodes(FolderDatabase& db) {
        if (!db.TableExists(QStringLiteral("VirtualNodes"))) return;
        RecordSet nodes(db, QStringLiteral("VirtualNodes"));
        nodes.Open();
        for (nodes.First(); !nodes.Eof(); nodes.Next())
            codes_.append(nodes.FieldByName("VNAC").AsString());
    }
    // The first match wins, not the longest: with 7 listed before 71, the number 7123 gets the
    // code 7. An empty result means no code, and since mid(0) returns the whole number, callers
    // can cut by the size of the code without a special case.
    QString CodeOf(const QString& number) const {
        for (const QString& code : codes_)
            if (TextStartsWith(code, number)) return code;
        return QString();
    }

private:
    QStringList codes_;
};

// The overlap tests of the virtual plan in their order; the group each other number must share with the
// subscriber is given per test.
std::optional<NumberConflict> VirtualOverlap(const AccessCodes& codes, const QString& number,
                                             const QString& wabe, const Board& b, const Globals& g,
                                             const QString& deregGroup, const QString& blockGroup) {
    // The code is cut off before comparing, and the conflict carries the numbers without it. With
    // the code 71, the subscriber 712345 and the block 7123 are compared as 2345 and 23, which
    // overlap.
    const QString vnac = codes.CodeOf(number);
    const QString n = number.mid(vnac.size());
    // Holds references into the board, the globals and the group arguments, all of which outlive
    // the loop below.
    struct Other {
        const QString& number;
        const QString& group;
        int kind;
    };
    // The order of the rows is the order of precedence, as the first hit is returned.
    // WholeNodeIndex repeats it in its positions 4 to 8, so a change here has to be made there as
    // well.
    const Other others[] = {{b.dereg, deregGroup, 10},
                            {g.regNr, g.wabe, 11},
                            {g.extNr, g.wabe, 12},
                            {b.prefix, blockGroup, 13},
                            {b.sprefix, blockGroup, 14}};
    for (const Other& other : others) {
        if (other.number.isEmpty() || other.group != wabe) continue;
        const QString otherVnac = codes.CodeOf(other.number);
        // Numbers behind different access codes never collide. Two numbers without a code both
        // have the empty one and are compared whole.
        if (otherVnac != vnac) continue;
        const QString o = other.number.mid(otherVnac.size());
        if (Overlap(n, o)) return NumberConflict{n, o, other.kind};
    }
    return std::nullopt;
}

// Numbers with the board (its index in table order) each belongs to, found by overlap with a number: by
// its leading parts, and by the stored numbers that begin with it.
class OverlapIndex {
public:
    // Several boards may share a number, and one board may be added under several numbers; both
    // are kept here, and Boards removes the repeats.
    void Add(const QString& number, int board) {
        if (number.isEmpty()) return;
        exact_[number].append(board);
        sorted_.append({number, board});
    }
    // Has to run after the last Add and before the first Boards, whose binary search relies on the
    // sorted order.
    void Finish() {
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const Entry& a, const Entry& b) { return a.number < b.number; });
    }
    // The boards, ascending and each once, whose number overlaps n.
    QList<int> Boards(const QString& n) const {
        // Two passes cover both directions of Overlap. With 12 on board 0, 13 on board 1 and 1234
        // on board 2, the number 123 looks up 1, 12 and 123 and finds board 0, then scans the
        // sorted entries from 123 on and finds 1234 on board 2; the result is 0 and 2.
        QList<int> boards;
        if (n.isEmpty()) return boards;
        for (int length = 1; length <= n.size(); ++length)
            if (auto it = exact_.constFind(QStringView(n).left(length).toString()); it != exact_.constEnd())
                boards += *it;
        // In sorted order the entries that begin with n stand together, starting at the first one
        // not less than n, so the scan may stop at the first that does not match.
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), n,
                                   [](const Entry& e, const QString& v) { return e.number < v; });
        for (; it != sorted_.end() && it->number.startsWith(n); ++it)
            boards.append(it->board);
        // An entry equal to n is found by both passes, and a board can match with several numbers;
        // unique drops only neighbours, hence the sort before it.
        std::sort(boards.begin(), boards.end());
        boards.erase(std::unique(boards.begin(), boards.end()), boards.end());
        return boards;
    }
    // The first of them; -1 when none.
    int FirstBoard(const QString& n) const {
        const QList<int> boards = Boards(n);
        return boards.isEmpty() ? -1 : boards.first();
    }

private:
    struct Entry {
        QString number;
        int board;
    };
    QHash<QString, QList<int>> exact_;
    QList<Entry> sorted_;
};

// The whole-node check under virtual numbering compares every subscriber with every board in board order,
// and per board in this order: the deregistration number, the announcement number, the hunting code and the
// registration number as they are, then the overlaps with the deregistration, registration and announcement
// numbers (node group) and with the two blocks (link group). The index finds the first of these without
// walking the boards for each subscriber: numbers of the node are the same for every board, so they hit at
// the first board; board numbers are looked up by value, and overlaps by the leading parts of the number
// and by the stored numbers that begin with it.
class WholeNodeIndex {
public:
    // The boards are read only here and what is needed of them is copied, but g and codes are kept
    // by reference and must outlive the index.
    WholeNodeIndex(const QList<Board>& boards, const Globals& g, const AccessCodes& codes)
        : g_(g), codes_(codes) {
        // Walked backwards, so the first board with a number is the one kept.
        for (int i = int(boards.size()) - 1; i >= 0; --i) {
            const Board& b = boards[i];
            if (!b.dereg.isEmpty()) deregs_.insert(b.dereg, i);
            if (!b.sakennz.isEmpty()) codesOfHunting_.insert(b.sakennz, i);
        }
        // Each row pairs an overlap test with the group a subscriber must be in and the board
        // field to index. The group is fixed for the node here, so it can be part of the lookup
        // key.
        const Slot kinds[] = {{kDeregOverlap, g.wabe, &Board::dereg},
                              {kPrefixOverlap, g.vlvWabe, &Board::prefix},
                              {kSprefixOverlap, g.vlvWabe, &Board::sprefix}};
        for (const Slot& slot : kinds)
            for (int i = 0; i < boards.size(); ++i) {
                const QString& number = boards[i].*(slot.field);
                if (number.isEmpty()) continue;
                const QString code = codes.CodeOf(number);
                const QString bare = number.mid(code.size());
                // A number that consists of its access code alone leaves nothing to compare, and
                // an empty rest never overlaps.
                if (bare.isEmpty()) continue;
                // The separator keeps code and group apart in the key: without it, code 1 with
                // group 23 and code 12 with group 3 would share one index.
                sides_[slot.position][code + QChar(0x1f) + slot.group].Add(bare, i);
            }
        for (auto& bySide : sides_)
            for (OverlapIndex& side : bySide)
                side.Finish();
        // One entry per board, also for unset numbers, so that the position in bare_ stays the
        // board's index.
        for (int i = 0; i < boards.size(); ++i)
            bare_.append({WithoutCode(boards[i].dereg), WithoutCode(boards[i].prefix),
                          WithoutCode(boards[i].sprefix)});
        regCode_ = codes.CodeOf(g.regNr);
        extCode_ = codes.CodeOf(g.extNr);
    }

    // Each test offers its hit with board and position, and the smallest pair wins, as if the
    // boards had been walked one by one. A block hit on board 3 at position 7 loses to an overlap
    // with the registration number, offered as board 0 at position 5. Numbers of the node are
    // offered at board 0, so the list of boards must not be empty; CheckAllNumbersVirtual returns
    // before building the index in that case.
    std::optional<NumberConflict> FirstConflict(const QString& n, const QString& wabe) const {
        const QString code = codes_.CodeOf(n);
        const QString bare = n.mid(code.size());
        Hit best;
        auto offer = [&best](int board, int position, NumberConflict conflict) {
            // A fresh Hit has the board kNone, the largest int, so the first offer is always
            // taken.
            if (board < best.board || (board == best.board && position < best.position))
                best = {board, position, std::move(conflict)};
        };
        // The equality tests, positions 0 to 3, use the whole number with its access code and do
        // not look at the group. Unset board numbers were never inserted, so an empty n finds
        // nothing here.
        if (auto it = deregs_.constFind(n); it != deregs_.constEnd()) offer(*it, 0, {n, n, 0});
        if (!g_.extNr.isEmpty() && g_.extNr == n) offer(0, 1, {n, g_.extNr, 7});
        if (auto it = codesOfHunting_.constFind(n); it != codesOfHunting_.constEnd())
            offer(*it, 2, {n, n, 6});
        if (!g_.regNr.isEmpty() && g_.regNr == n) offer(0, 3, {n, g_.regNr, 8});
        // Both numbers belong to the node's group, so one comparison of the group serves both
        // tests.
        if (g_.wabe == wabe) {
            const QString reg = g_.regNr.mid(regCode_.size());
            if (!g_.regNr.isEmpty() && regCode_ == code && Overlap(bare, reg)) offer(0, 5, {bare, reg, 11});
            const QString ext = g_.extNr.mid(extCode_.size());
            if (!g_.extNr.isEmpty() && extCode_ == code && Overlap(bare, ext)) offer(0, 6, {bare, ext, 12});
        }
        if (!bare.isEmpty()) {
            const QString key = code + QChar(0x1f) + wabe;
            for (int position : {kDeregOverlap, kPrefixOverlap, kSprefixOverlap}) {
                const auto side = sides_[position].constFind(key);
                if (side == sides_[position].constEnd()) continue;
                // The lowest board is enough for each test, since a later board could never win
                // against it at the same position.
                const int board = side->FirstBoard(bare);
                if (board < 0) continue;
                // The index yields just the board; the number that overlapped is read back from
                // bare_ by the same test position.
                const BareNumbers& other = bare_[board];
                const QString& o = position == kDeregOverlap    ? other.dereg
                                   : position == kPrefixOverlap ? other.prefix
                                                                : other.sprefix;
                offer(board, position,
                      {bare, o,
                       position == kDeregOverlap    ? 10
                       : position == kPrefixOverlap ? 13
                                                    : 14});
            }
        }
        if (best.board == kNone) return std::nullopt;
        return best.conflict;
    }

private:
    // Marks a Hit that nothing was offered to.
    static constexpr int kNone = std::numeric_limits<int>::max();
    // The position is both the tie-break within a board and the index into sides_, so the array
    // needs room for the highest, 8. Positions 0 to 3 are the equality tests, 5 and 6 the overlaps
    // with the registration and announcement numbers.
    static constexpr int kDeregOverlap = 4;
    static constexpr int kPrefixOverlap = 7;
    static constexpr int kSprefixOverlap = 8;
    struct Slot {
        int position;
        QString group;
        // A pointer to member, so that one loop can fill the index from three different fields of
        // Board.
        QString Board::*field;
    };
    struct BareNumbers {
        QString dereg, prefix, sprefix;
    };
    struct Hit {
        int board = kNone;
        int position = 0;
        NumberConflict conflict;
    };
    QString WithoutCode(const QString& number) const { return number.mid(codes_.CodeOf(number).size()); }

    const Globals& g_;
    const AccessCodes& codes_;
    QHash<QString, int> deregs_;         // first board with this deregistration number
    QHash<QString, int> codesOfHunting_; // first board with this hunting code
    // By position of the overlap test: the board numbers of one access code and group, without the code.
    QHash<QString, OverlapIndex> sides_[9];
    QList<BareNumbers> bare_; // the boards' numbers without access code
    QString regCode_, extCode_;
};

} // namespace

// Language 0 gives German, any other value English. The kinds are those set by VirtualOverlap,
// WholeNodeIndex and CheckHuntingCode; a new kind needs a case here, or its message is empty.
QString NumberConflictMessage(const NumberConflict& c, int language) {
    const QString& n = c.number;
    const QString& o = c.other;
    const bool de = language == 0;
    switch (c.kind) {
    case 0:
        // Names one number only, because this kind is reported for equal numbers.
        return de ? "Teilnehmerrufnummer " + n + " und Dereg.-Nummer gleich/ineinander enthalten!"
                  : "Station Number " + n + " and Dereg.-Number identical!";
    case 6:
        return de ? "Teilnehmer " + n + " und Sa Kennzahl " + o + " gleich!"
                  : "Station Number " + n + " and Hunting group access code " + o + " are identical!";
    case 7:
        return de ? "Ext. Ansagegerät " + o + " und Teilnehmer " + n + " gleich/ineinander enthalten!"
                  : "Ext. Ann. " + o + " and Station Number " + n + " identical!";
    case 8:
        return de ? "Reg.Tln " + o + " und Teilnehmer " + n + " gleich/ineinander enthalten!"
                  : "Reg.Number " + o + " and Station Number " + n + " identical!";
    case 10:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Dereg.Nummer " + o + " vorhanden!"
                  : "Station Number " + n + " and Dereg.Number " + o + " are overlapping!";
    case 11:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Reg.Nummer " + o + " vorhanden!"
                  : "Station Number " + n + " and Reg.Number " + o + " are overlapping!";
    case 12:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Ext. Ansagegerät " + o + " vorhanden!"
                  : "Station Number " + n + " and Ext. Ann. " + o + " are overlapping!";
    case 13:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Rufnummernblock " + o + " vorhanden!"
                  : "Station Number " + n + " and Administration Numbers " + o + " are overlapping!";
    case 14:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Verlängerungsblock " + o + " vorhanden!"
                  : "Station Number " + n + " and Extension Numbers " + o + " are overlapping!";
    default:
        return QString();
    }
}

// An empty number selects the whole node; otherwise only the given number is tested, against its
// place. Both ways collect the lines found instead of stopping at the first.
QStringList CheckNumberOverlaps(const QString& nodeFolder, const QString& number,
                                const SubscriberPlace& place) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const QList<Board> boards = LoadBoards(db);
    const Globals g = LoadGlobals(db);
    QStringList lines;
    if (!number.isEmpty()) {
        // A subscriber in a deregistration place is not held against the boards, whose own
        // deregistration number it would otherwise meet.
        if (!DeregPlace(place))
            for (const Board& b : boards)
                if (BoardOverlaps(b, number)) lines << BoardLine(number, b);
        if (Overlap(number, g.extNr)) lines << ExtLine(number, g.extNr);
        if (place.hasPort && place.hasMaster && Overlap(number, g.regNr)) lines << RegLine(number, g.regNr);
        return lines;
    }
    struct Subscriber {
        QString number;
        SubscriberPlace place;
    };
    QList<Subscriber> subscribers;
    // The null test is needed because in SQL a comparison with NULL is not true, so rows without a
    // status would drop out.
    Query live(db,
               QStringLiteral("SELECT Rufnummer, Port, Master FROM USER WHERE Status < 16384 OR Status IS "
                              "NULL ORDER BY Rufnummer"));
    live.Open();
    // The fields are fetched once before the loop and read anew for each row.
    const Field numberField = live.Fields(0);
    const Field port = live.Fields(1);
    const Field master = live.Fields(2);
    for (; !live.Eof(); live.Next())
        subscribers.append(
            {numberField.AsString().trimmed(),
             {!port.IsNull(), int(port.AsInteger()), !master.IsNull(), int(master.AsInteger())}});
    // Only boards with all three numbers count; found by number rather than walked for every subscriber.
    OverlapIndex blocks;
    // The position i is added under all three numbers. A subscriber 123 that overlaps both a
    // prefix 12 and a deregistration number 1234 of the same board still gets one line, as Boards
    // returns each board once.
    for (int i = 0; i < boards.size(); ++i) {
        const Board& b = boards[i];
        if (b.prefix.isEmpty() || b.sprefix.isEmpty() || b.dereg.isEmpty()) continue;
        blocks.Add(b.prefix, i);
        blocks.Add(b.sprefix, i);
        blocks.Add(b.dereg, i);
    }
    blocks.Finish();
    // Three separate passes group the lines by what was hit: first the boards, then the
    // announcement number, then the registration number, each in order of the subscriber numbers.
    for (const Subscriber& s : subscribers)
        if (!DeregPlace(s.place))
            for (int i : blocks.Boards(s.number))
                lines << BoardLine(s.number, boards[i]);
    for (const Subscriber& s : subscribers)
        if (!DeregPlace(s.place) && Overlap(s.number, g.extNr)) lines << ExtLine(s.number, g.extNr);
    for (const Subscriber& s : subscribers)
        if (s.place.hasPort && Overlap(s.number, g.regNr)) lines << RegLine(s.number, g.regNr);
    return lines;
}

// Compares for equality, not overlap, and only when the node's BRQ_CONFIG is 1; otherwise there is
// never a conflict.
std::optional<NumberConflict> CheckHuntingCode(const QString& nodeFolder, const QString& number,
                                               bool virtualNumbering) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    if (LoadGlobals(db).boardConfig != 1) return std::nullopt;
    // The access codes are read only under virtual numbering. The comparison uses the number
    // without its code, while the conflict reports it as it was given.
    const QString n = virtualNumbering ? number.mid(AccessCodes(db).CodeOf(number).size()) : number;
    for (const Board& b : LoadBoards(db)) {
        if (b.sakennz.isEmpty()) continue;
        if (n == b.sakennz) return NumberConflict{number, b.sakennz, 6};
        bool ok = false;
        const qint64 code = b.sakennz.toLongLong(&ok);
        // A numeric code also occupies the number after it: with the code 50, both 50 and 51 are
        // refused, the second reported as 50+1. A code that is not a number is tested for equality
        // alone.
        if (ok && n == QString::number(code + 1)) return NumberConflict{number, b.sakennz + "+1", 6};
    }
    return std::nullopt;
}

// Runs the overlap tests only, so an equal number is reported as an overlap. The node's own
// numbers are tested along with each board; without boards, nothing is compared.
std::optional<NumberConflict> CheckNumberVirtual(const QString& nodeFolder, const QString& number,
                                                 const QString& subscriberWabe) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const Globals g = LoadGlobals(db);
    const AccessCodes codes(db);
    // The deregistration number is tested within the board's own group, the two blocks within the
    // group VLV_WABE of the node.
    for (const Board& b : LoadBoards(db))
        if (auto conflict = VirtualOverlap(codes, number, subscriberWabe, b, g, b.wabeVV, g.vlvWabe))
            return conflict;
    return std::nullopt;
}

// Stops at the first conflict in order of the subscriber numbers. The progress callback may be
// empty, and after a conflict it is not called again.
std::optional<NumberConflict> CheckAllNumbersVirtual(const QString& nodeFolder,
                                                     const std::function<void(int, int)>& progress) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const QList<Board> boards = LoadBoards(db);
    const int total = db.RowCount(QStringLiteral("USER"));
    if (boards.isEmpty() || total == 0) return std::nullopt;
    const Globals g = LoadGlobals(db);
    const AccessCodes codes(db);
    // Refers to g and codes, which are declared before it and so are destroyed after it.
    const WholeNodeIndex index(boards, g, codes);
    int done = 0;
    if (progress) progress(0, total);
    // Key order, as the table is walked.
    Query users(db, QStringLiteral("SELECT Rufnummer, KRMB, Port, Master, Name, WABE FROM USER ORDER BY "
                                   "Rufnummer"));
    users.Open();
    const Field numberField = users.Fields(0);
    const Field boardField = users.Fields(1);
    const Field portField = users.Fields(2);
    const Field masterField = users.Fields(3);
    const Field nameField = users.Fields(4);
    const Field wabeField = users.Fields(5);
    for (; !users.Eof(); users.Next()) {
        const QString name = nameField.AsString().trimmed();
        // The master is compared as text, so that a blank field is not taken for 0.
        const bool deregSlave =
            masterField.AsString().trimmed() == QLatin1String("0") && portField.AsInteger() == 88;
        // Rows without a board and the deregistration subscribers, known by place or by name, are
        // left out, since they would collide with the very numbers they stand for.
        if (deregSlave || boardField.AsInteger() == 0 || name == QLatin1String("DEREGISTRATION NUMBER") ||
            name.startsWith(QLatin1String("DEREGISTRIERTEILNEHMER")))
            continue;
        if (auto conflict =
                index.FirstConflict(numberField.AsString().trimmed(), wabeField.AsString().trimmed()))
            return conflict;
        // Counts only the rows that were tested, while total includes those left out, so the last
        // call after the loop is what brings the progress to its end.
        ++done;
        if (progress) progress(done, total);
    }
    if (progress) progress(total, total);
    return std::nullopt;
}

// Fills only the member that belongs to the numbering: the first conflict under virtual numbering,
// otherwise the lines. In the second case progress is never called, and the empty number asks for
// the whole node.
NumberCheckFindings CheckAllNumbers(const QString& nodeFolder, bool virtualNumbering,
                                    const std::function<void(int, int)>& progress) {
    NumberCheckFindings findings;
    if (virtualNumbering)
        findings.conflict = CheckAllNumbersVirtual(nodeFolder, progress);
    else
        findings.lines = CheckNumberOverlaps(nodeFolder, QString(), SubscriberPlace());
    return findings;
}

} // namespace cordavo
