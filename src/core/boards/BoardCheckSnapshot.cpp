/*
 * Copies the tables a board check needs into one in-memory snapshot and answers lookups on it
 * without further queries. LoadBoardCheckSnapshot takes over the flags, reads GLOBAL first because
 * a value in it decides whether frame types are loaded, then boards, subscribers and the optional
 * tables. Subscribers are found through subscriberIndex, which holds list positions and has to be
 * rebuilt after each change to the list. The virtual node lookups all rest on VirtualNodeOf, which
 * matches a number by its leading access code.
 */
#include "core/boards/BoardCheckSnapshot.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QSet>
#include <limits>

namespace cordavo {

namespace {

// Accepts the digits 0 to 9 alone, without sign or blanks; an empty text is refused.
bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

bool IsNumberPrefix(const QString& a, const QString& b) {
    // An empty text would be a prefix of everything, so it is ruled out first. Equal numbers count
    // as prefixes of each other.
    return !a.isEmpty() && b.startsWith(a);
}

bool PrefixesEitherWay(const QString& a, const QString& b) {
    return IsNumberPrefix(a, b) || IsNumberPrefix(b, a);
}

int LastTwoDigits(const QString& number) {
    const QString tail = number.right(2);
    // "4711" gives 11 and a single "5" gives 5; an empty number or an ending such as "1a" gives
    // 10, which then looks the same as a real ending "10".
    return AllDigits(tail) ? tail.toInt() : 10;
}

QString PlusOne(const QString& number) {
    bool ok = false;
    const qint64 value = number.toLongLong(&ok, 10);
    // The conversion tolerates outer blanks, so they are refused separately; the largest value is
    // refused because adding 1 would overflow. "199" gives "200".
    if (!ok || number.trimmed() != number || value == std::numeric_limits<qint64>::max()) return QString();
    return QString::number(value + 1);
}

// The pointer leads into boards and is valid until that list is changed; null when the key names
// no board.
const CheckedBoard* BoardCheckSnapshot::Board(const QString& key) const {
    const int i = BoardIndex(key);
    return i < 0 ? nullptr : &boards[i];
}

int BoardCheckSnapshot::BoardIndex(const QString& key) const {
    bool ok = false;
    // The key is compared as a number, so "007" finds board 7; a key that is no number finds
    // nothing.
    const int number = key.toInt(&ok);
    if (!ok) return -1;
    for (int i = 0; i < boards.size(); ++i)
        if (boards[i].krmb == number) return i;
    return -1;
}

// Finds what the last IndexSubscribers call saw; the pointer is valid until subscribers is
// changed.
const CheckedSubscriber* BoardCheckSnapshot::Subscriber(const QString& number) const {
    const auto it = subscriberIndex.constFind(number);
    return it == subscriberIndex.constEnd() ? nullptr : &subscribers[*it];
}

bool BoardCheckSnapshot::HasLiveSubscriber() const {
    for (const CheckedSubscriber& s : subscribers)
        if (s.Live()) return true;
    return false;
}

QString BoardCheckSnapshot::FrameType(const QString& ltu) const {
    if (!qdclOn) return QString();
    bool ok = false;
    const int number = ltu.trimmed().toInt(&ok);
    // The typed LTU is brought to plain number form, so "01" is looked up as "1"; a text that is
    // no number is looked up as typed. An unknown LTU gives an empty text.
    return frameTypes.value(ok ? QString::number(number) : ltu);
}

// The first match in list order wins, and the loader sorts that list by VNID. A node with an empty
// access code matches nothing.
const CheckedVirtualNode* BoardCheckSnapshot::VirtualNodeOf(const QString& number) const {
    for (const CheckedVirtualNode& v : virtualNodes)
        if (IsNumberPrefix(v.vnac, number)) return &v;
    return nullptr;
}

QString BoardCheckSnapshot::AccessCode(const QString& number) const {
    const CheckedVirtualNode* v = VirtualNodeOf(number);
    return v ? v->vnac : QString();
}

QString BoardCheckSnapshot::VirtualNodeId(const QString& number) const {
    const CheckedVirtualNode* v = VirtualNodeOf(number);
    return v ? v->vnid : QString();
}

QString BoardCheckSnapshot::StripCode(const QString& number) const {
    const CheckedVirtualNode* v = VirtualNodeOf(number);
    // With the access code "8", "8123" becomes "123"; a number of no virtual node comes back
    // unchanged.
    return v ? number.mid(v->vnac.size()) : number;
}

// The first node with this vnid decides; later ones are not looked at. With the list "1&2&&3" the
// groups 1 and 2 are found, but 3 is not, as it stands behind an empty item.
bool BoardCheckSnapshot::NodeHasWabe(const QString& vnid, const QString& group) const {
    for (const CheckedVirtualNode& v : virtualNodes) {
        if (v.vnid != vnid) continue;
        // Items up to the first empty one, as the node's own lookup reads them.
        for (const QString& item : v.wabe.split(u'&')) {
            if (item.isEmpty()) return false;
            if (item == group) return true;
        }
        return false;
    }
    return false;
}

void BoardCheckSnapshot::IndexSubscribers() {
    subscriberIndex.clear();
    subscriberIndex.reserve(subscribers.size());
    for (int i = 0; i < subscribers.size(); ++i)
        subscriberIndex.insert(subscribers[i].number, i);
}

// Changes the snapshot alone, not the database. The numbers are collected first so that the
// subscribers can be removed in one pass.
void BoardCheckSnapshot::ClearDeregOfSmallBoards() {
    QSet<QString> gone;
    for (CheckedBoard& b : boards) {
        // A port count of 151 is small, 152 is not; a text that is no number reads as 0 and so
        // counts as small.
        if (b.commAnz.toInt() >= 152 || b.deregNr.isEmpty()) continue;
        gone.insert(b.deregNr);
        b.deregNr.clear();
    }
    if (gone.isEmpty()) return;
    // Matched by number alone, whatever board the subscriber is on. Removal shifts the positions
    // behind it, hence the new index.
    subscribers.removeIf([&](const CheckedSubscriber& u) { return gone.contains(u.number); });
    IndexSubscribers();
}

BoardCheckSnapshot LoadBoardCheckSnapshot(FolderDatabase& db, const BoardCheckFlags& flags) {
    BoardCheckSnapshot s;
    s.virtualNumbering = flags.virtualNumbering;
    s.ports152 = flags.ports152;
    s.jt6100Enabled = flags.jt6100Enabled;
    s.readOnly = flags.readOnly;
    s.language = flags.language;
    s.olderBuild = flags.olderBuild;

    {
        Query g(db,
                QStringLiteral("SELECT BRQ_REGNR, WABE, EXT_NR, VLV_WABE, BRQ_CONFIG, QMX_VERS, PEXON_VERS, "
                               "QDCL, VLV_COS, VLV_LCOSS, VLV_LCOSD, VLV_VBZ FROM GLOBAL LIMIT 1"));
        g.Open();
        // Without a row in GLOBAL these members keep their defaults.
        if (!g.Eof()) {
            s.regNr = g.FieldByName("BRQ_REGNR").AsString();
            s.wabe = g.FieldByName("WABE").AsString();
            s.extNr = g.FieldByName("EXT_NR").AsString();
            s.vlvWabe = g.FieldByName("VLV_WABE").AsString();
            s.brqConfig = int(g.FieldByName("BRQ_CONFIG").AsInteger());
            s.qmxVers = int(g.FieldByName("QMX_VERS").AsInteger());
            s.pexonVers = int(g.FieldByName("PEXON_VERS").AsInteger());
            // The text "1" switches this off; other texts, an empty one included, switch it on.
            s.qdclOn = g.FieldByName("QDCL").AsString() != QLatin1String("1");
            s.vlvCos = g.FieldByName("VLV_COS").AsString();
            s.vlvLcoss = g.FieldByName("VLV_LCOSS").AsString();
            s.vlvLcosd = g.FieldByName("VLV_LCOSD").AsString();
            s.vlvVbz = g.FieldByName("VLV_VBZ").AsString();
        }
    }
    {
        Query k(db,
                QStringLiteral("SELECT KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, SAKENNZ, "
                               "DEREG_NR, WABE_VV, BS_DATA_RUFNR, BRQ_OWN_NODE_ID, Status FROM KRMB "
                               "ORDER BY KRMB"));
        k.Open();
        // The fields are looked up by name once, ahead of the loop, and then read for each row.
        const Field krmb = k.FieldByName("KRMB"), ltg = k.FieldByName("LTG"), ltu = k.FieldByName("LTU"),
                    slot = k.FieldByName("SLOT"), type = k.FieldByName("BRQ_TYPE"),
                    comm = k.FieldByName("Comm_Anz"), prefix = k.FieldByName("PREFIX"),
                    sprefix = k.FieldByName("SPREFIX"), sak = k.FieldByName("SAKENNZ"),
                    dereg = k.FieldByName("DEREG_NR"), wabe = k.FieldByName("WABE_VV"),
                    bsData = k.FieldByName("BS_DATA_RUFNR"), node = k.FieldByName("BRQ_OWN_NODE_ID"),
                    status = k.FieldByName("Status");
        for (; !k.Eof(); k.Next()) {
            CheckedBoard b;
            b.krmb = int(krmb.AsInteger());
            b.ltg = ltg.AsString();
            b.ltu = ltu.AsString();
            b.slot = slot.AsString();
            b.type = int(type.AsInteger());
            b.commAnz = comm.AsString();
            b.prefix = prefix.AsString();
            b.sprefix = sprefix.AsString();
            b.sakennz = sak.AsString();
            b.deregNr = dereg.AsString();
            b.wabeVv = wabe.AsString();
            b.bsDataRufnr = bsData.AsString();
            b.nodeId = node.AsString();
            b.status = status.AsString();
            s.boards.append(std::move(b));
        }
    }
    // Without this flag the list and its index stay empty, so Subscriber finds no one.
    if (flags.withSubscribers) {
        Query u(db, QStringLiteral("SELECT Rufnummer, KRMB, Port, Master, WABE, Status FROM USER "
                                   "ORDER BY Rufnummer"));
        u.Open();
        const Field number = u.FieldByName("Rufnummer"), board = u.FieldByName("KRMB"),
                    port = u.FieldByName("Port"), master = u.FieldByName("Master"),
                    wabe = u.FieldByName("WABE"), status = u.FieldByName("Status");
        for (; !u.Eof(); u.Next()) {
            CheckedSubscriber r;
            r.number = number.AsString();
            r.board = board.AsString();
            r.port = int(port.AsInteger());
            r.master = master.AsString();
            r.wabe = wabe.AsString();
            r.statusBlank = status.IsNull();
            r.status = status.AsInteger();
            s.subscribers.append(std::move(r));
        }
        // Needed before the first Subscriber call, and possible once the list is complete.
        s.IndexSubscribers();
    }
    // This table, Frames and VirtualNodes may be absent from a database; the test avoids a query
    // on a missing table, and the list stays empty.
    if (db.TableExists(QStringLiteral("BRQNode"))) {
        Query n(db, QStringLiteral("SELECT NodeNr, ExtShelf, ShelfType FROM BRQNode ORDER BY NodeNr"));
        n.Open();
        for (; !n.Eof(); n.Next())
            s.shelfNodes.append({n.FieldByName("NodeNr").AsString(), n.FieldByName("ExtShelf").AsString(),
                                 n.FieldByName("ShelfType").AsString()});
    }
    // Skipped when qdclOn is false, since FrameType then answers with an empty text without
    // looking here.
    if (s.qdclOn && db.TableExists(QStringLiteral("Frames"))) {
        Query f(db, QStringLiteral("SELECT LTU, Frame_Type FROM Frames"));
        f.Open();
        for (; !f.Eof(); f.Next())
            s.frameTypes.insert(f.FieldByName("LTU").AsString(), f.FieldByName("Frame_Type").AsString());
    }
    if (db.TableExists(QStringLiteral("VirtualNodes"))) {
        // This order decides which node VirtualNodeOf returns when several access codes fit a
        // number.
        Query v(db, QStringLiteral("SELECT VNID, VNAC, WABE FROM VirtualNodes ORDER BY VNID"));
        v.Open();
        for (; !v.Eof(); v.Next())
            s.virtualNodes.append({v.FieldByName("VNID").AsString(), v.FieldByName("VNAC").AsString(),
                                   v.FieldByName("WABE").AsString()});
    }
    return s;
}

BoardCheckSnapshot LoadBoardCheckSnapshot(const QString& nodeFolder, const BoardCheckFlags& flags) {
    // Opened for reading and just for the length of this call; the lookups on the returned
    // snapshot do not need it.
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    return LoadBoardCheckSnapshot(db, flags);
}

} // namespace cordavo
