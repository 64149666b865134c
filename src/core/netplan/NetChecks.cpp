// The network-wide checks of the network window.
#include "core/netplan/NetChecks.h"

#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/boards/VirtualNodes.h"
#include "core/network/NetBoardNumber.h"
#include "core/network/NetMembers.h"
#include "core/subscribers/MdcSwitch.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <QPair>

namespace cordavo {

namespace {

// Rows with a Status below this, or with none, are the ones whose call numbers CheckUser and
// CheckExtension compare.
constexpr int kLiveStatusLimit = 16384;

struct Member {
    QString name;
    int nodeCount = 0;
    QString dir;
};

// The active members in table order.
QList<Member> ActiveMembers(const QString& netDir) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    QList<Member> members;
    for (const NetMemberRow& row : NetMemberRows(net))
        if (row.active)
            members.append({row.name, row.nodeCount, MemberNodeFolder(QString::number(row.nodeCount))});
    return members;
}

// Opens the member's folder read-only; raises StoreError when it is not there.
FolderDatabase OpenMember(const Member& m) {
    // Puts a missing folder on the same path as an unreadable table, so one catch in the checks
    // handles both and goes on with the next member.
    if (m.dir.isEmpty() || !FolderDatabase::Exists(m.dir)) throw StoreError(m.dir);
    return FolderDatabase(m.dir, FolderDatabase::Mode::ReadOnly);
}

QString Text(const Field& f) {
    return f.AsString().trimmed();
}

// A work list: the first member each key was collected with.
struct Collected {
    // Name and node count of the first holder: the name goes into messages, the count selects the
    // numbering of the pair.
    QString name;
    int nodeCount = 0;
    QString value; // what else was collected with the key
};
using WorkList = QHash<QString, Collected>;

void Collect(WorkList& list, const QString& key, const Collected& c) {
    // The first holder stays. If A, B and C share a key, B and C are both compared with A, never
    // with each other.
    if (!list.contains(key)) list.insert(key, c);
}

// The numbering of every pair, read once.
class PairNumbering {
public:
    PairNumbering(const QString& netDir, int numbering) : numbering_(numbering) {
        // QUER matters only under individual numbering; otherwise Of answers with the network's
        // value and no table is opened.
        if (numbering != 2) return;
        FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
        Query q(net, QStringLiteral("SELECT \"FROM\", \"TO\", NUMBERING FROM QUER ORDER BY rowid"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QPair<int, int> key(int(q.Fields(0).AsInteger()), int(q.Fields(1).AsInteger()));
            // With duplicate rows the lowest rowid wins, which matches the LIMIT 1 in
            // GetPairNumbering.
            if (!pairs_.contains(key)) pairs_.insert(key, int(q.Fields(2).AsInteger()));
        }
    }
    // The pair is directed: 1 to 2 and 2 to 1 are separate entries. A pair without a row counts as
    // 0, so the checks that ask for 1 stay silent about it.
    int Of(int from, int to) const { return numbering_ != 2 ? numbering_ : pairs_.value({from, to}, 0); }

private:
    int numbering_;
    QHash<QPair<int, int>, int> pairs_;
};

bool Aborted(const NetCheckRequest& r) {
    // Tested first because calling an empty std::function throws.
    return r.abortRequested && r.abortRequested();
}

QString T(const char* german) {
    return Translate(QString::fromUtf8(german));
}

} // namespace

// Opens the network folder at each call under numbering 2; the checks in this namespace that walk
// many pairs use PairNumbering instead. A missing row or NULL becomes 0 through toInt.
int GetPairNumbering(const QString& netDir, int numbering, int from, int to) {
    if (numbering != 2) return numbering;
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    return net
        .QueryValue(
            QStringLiteral("SELECT NUMBERING FROM QUER WHERE \"FROM\" = ? AND \"TO\" = ? ORDER BY rowid "
                           "LIMIT 1"),
            {from, to})
        .toInt();
}

bool CheckGlobal(const NetCheckRequest& request, QStringList& lines, Feedback& fb) {
    // lines may already hold findings of earlier checks, so success means that the count has not
    // grown. Errors told to fb add no line and do not change the result.
    const qsizetype before = lines.size();
    WorkList nodeNumbers;
    QStringList systems;
    for (const Member& m : ActiveMembers(request.netDir)) {
        try {
            // Read only: a member another copy holds is still checked.
            FolderDatabase node = OpenMember(m);
            RecordSet global(node, QStringLiteral("GLOBAL"));
            global.Open();
            if (global.IsEmpty()) {
                lines << T("Die globalen Einstellungen des Knotens fehlen:") + " " + m.name;
                // Without the record no field can be read, so the other tests are skipped for this
                // member.
                continue;
            }
            const qint64 brqConfig = global.FieldByName("BRQ_CONFIG").AsInteger();
            const qint64 qmx = global.FieldByName("QMX_VERS").AsInteger();
            if (brqConfig <= 0) lines << T("Der Knoten ist mit Mono-BRQ konfiguriert:") + " " + m.name;
            QStringList keys;
            // The lowest bit of CONFIG_FLAGS selects where the node numbers come from: set, one
            // per BRQNode row; clear, the single NODE_NR of GLOBAL.
            if (global.FieldByName("CONFIG_FLAGS").AsInteger() & 1) {
                Query shelf(node, QStringLiteral("SELECT NodeNr FROM BRQNode ORDER BY NodeNr"));
                shelf.Open();
                for (shelf.First(); !shelf.Eof(); shelf.Next())
                    keys << Text(shelf.Fields(0));
            } else {
                keys << Text(global.FieldByName("NODE_NR"));
            }
            for (const QString& key : keys) {
                // Looked up before Collect, or each key would find itself. The list spans all
                // members and all keys of a member, so a repeat inside one node is found too.
                if (nodeNumbers.contains(key))
                    lines << T("Die Knotennummer ist zweimal konfiguriert:") + " " + key;
                Collect(nodeNumbers, key, {m.name, m.nodeCount, {}});
            }
            // One blank field of the five is enough, but it is reported only when PEXON_VERS is
            // above 2 and both QMX_VERS and BRQ_CONFIG are positive.
            bool vlvMissing = false;
            for (const char* f : {"VLV_COS", "VLV_LCOSS", "VLV_LCOSD", "VLV_WABE", "VLV_VBZ"})
                if (Text(global.FieldByName(f)).isEmpty()) vlvMissing = true;
            if (global.FieldByName("PEXON_VERS").AsInteger() > 2 && vlvMissing && qmx > 0 && brqConfig > 0)
                lines << T("Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren") + ": " +
                             m.name;
            if ((qmx == 2 || qmx == 3) && Text(global.FieldByName("V30_COMP")) != QLatin1String("1"))
                lines << QStringLiteral("V30 Compatibility bit is not enabed: ") + m.name;
            const QString system = Text(global.FieldByName("DECT_SYS"));
            // The first member has nothing to differ from. Each further distinct value gives one
            // line: 5, 5, 7, 7 gives one, and 5, 7, 9 gives two.
            if (!systems.isEmpty() && !systems.contains(system))
                lines << T("Die EIC-ID der Knoten sind nicht identisch.");
            systems << system;
        } catch (const StoreError&) {
            fb.Error(QStringLiteral("GLOBAL.DB nicht gefunden."));
        }
    }
    return lines.size() == before;
}

bool Checkquer(const NetCheckRequest& request, QStringList& lines) {
    bool ok = true;
    try {
        const QList<Member> members = ActiveMembers(request.netDir);
        FolderDatabase net(request.netDir, FolderDatabase::Mode::ReadOnly);
        for (const Member& m : members) {
            const int rows =
                net.QueryValue(QStringLiteral("SELECT count(*) FROM QUER WHERE \"FROM\" = ?"), {m.nodeCount})
                    .toInt();
            // Four active members need three rows each, a single one needs none. The first
            // mismatch ends the loop, as one line covers the whole matrix.
            if (rows != members.size() - 1) {
                ok = false;
                break;
            }
        }
    } catch (const StoreError&) {
        // An unreadable table counts as an incomplete matrix; this check has no Feedback to report
        // to.
        ok = false;
    }
    if (!ok) lines << T("Bitte füllen Sie die Querwahlen/Zielknoten Matrix aus!");
    return ok;
}

bool CheckKRMB(const NetCheckRequest& request, QStringList& lines, Feedback& fb) {
    const qsizetype before = lines.size();
    // Loaded before the member loop so that test can ask for a pair without another query.
    const PairNumbering pairs(request.netDir, request.numbering);
    WorkList keys;
    for (const Member& m : ActiveMembers(request.netDir)) {
        try {
            FolderDatabase node = OpenMember(m);
            Query twice(node, QStringLiteral("SELECT LTG, LTU, SLOT FROM KRMB GROUP BY LTG, LTU, SLOT "
                                             "HAVING COUNT(*) > 1"));
            twice.Open();
            if (!twice.IsEmpty()) {
                lines << T("Die BRQ-Lagen sind mehrfach vergeben:");
                for (twice.First(); !twice.Eof(); twice.Next())
                    lines << Text(twice.Fields(0)) + "-" + Text(twice.Fields(1)) + "-" +
                                 Text(twice.Fields(2));
            }
            // Compares one key with its first holder and reports it only if the pair is numbered 1
            // (hidden), asked from the current member to the earlier one. found is read before
            // Collect, whose insert can invalidate the iterator.
            const auto test = [&](const QString& key, const char* message) {
                const auto found = keys.constFind(key);
                if (found != keys.constEnd() && pairs.Of(m.nodeCount, found->nodeCount) == 1)
                    lines << T(message) + " " + found->name + " " + T("und") + " " + m.name;
                Collect(keys, key, {m.name, m.nodeCount, {}});
            };
            Query boards(
                node,
                QStringLiteral("SELECT PREFIX, SPREFIX, SAKENNZ, LTG, LTU, SLOT FROM KRMB ORDER BY KRMB"));
            boards.Open();
            for (boards.First(); !boards.Eof(); boards.Next()) {
                const QString prefix = Text(boards.Fields(0));
                // A board without a number block has none to overlap.
                if (request.adminPorts && !prefix.isEmpty())
                    test(prefix, "Die Rufnummernblöcke der Knoten überschneiden sich:");
                const QString code = Text(boards.Fields(2));
                // A blank SAKENNZ is replaced by SPREFIX followed by 24, so a SPREFIX of 7 is
                // compared as 724.
                test(code.isEmpty() ? Text(boards.Fields(1)) + "24" : code,
                     "Die SA Kennzahlen der Knoten sind gleich:");
                // One missing part of the three is enough; each such board gives its own line.
                if (boards.Fields(3).IsNull() || boards.Fields(4).IsNull() || boards.Fields(5).IsNull())
                    lines << T("LTG/LTU/SLOT Angaben fehlen im Knoten") + " " + m.name + "." +
                                 T("Bitte uberprufen Sie die KRMB Konfiguration");
            }
        } catch (const StoreError&) {
            fb.Error(QStringLiteral("KRMB.DB nicht gefunden."));
        }
    }
    return lines.size() == before;
}

// Unlike the prefixes in CheckKRMB, board numbers must be unique across the whole network, so no
// pair numbering is asked.
bool CheckKRMBNumber(const NetCheckRequest& request, QStringList& lines, Feedback& fb) {
    const qsizetype before = lines.size();
    WorkList numbers;
    for (const Member& m : ActiveMembers(request.netDir)) {
        try {
            FolderDatabase node = OpenMember(m);
            Query boards(node, QStringLiteral("SELECT KRMB FROM KRMB ORDER BY KRMB"));
            boards.Open();
            for (boards.First(); !boards.Eof(); boards.Next()) {
                const QString number = Text(boards.Fields(0));
                const auto found = numbers.constFind(number);
                if (found != numbers.constEnd())
                    lines << T("Die BRQ-Nummer") + " " + number + " " + T("des Knotens") + " " + m.name +
                                 " " + T("wird bereits im Knoten benutzt") + " " + found->name;
                Collect(numbers, number, {m.name, m.nodeCount, {}});
            }
        } catch (const StoreError&) {
            fb.Error(QStringLiteral("KRMB.DB nicht gefunden."));
        }
    }
    return lines.size() == before;
}

bool CheckUser(const NetCheckRequest& request, QStringList& lines, Feedback& fb) {
    const qsizetype before = lines.size();
    const PairNumbering pairs(request.netDir, request.numbering);
    // Under open numbering equal call numbers are allowed, so their lookup is skipped; PINs are
    // compared whatever the numbering.
    const bool hidden = request.numbering > 0;
    WorkList pins, numbers;
    for (const Member& m : ActiveMembers(request.netDir)) {
        // Asked once per member, so a user table already begun is finished first; lines found
        // until then still decide the result.
        if (Aborted(request)) break;
        try {
            FolderDatabase node = OpenMember(m);
            // The NULL test is needed because in SQL a comparison with NULL is not true.
            Query users(
                node, QStringLiteral("SELECT Rufnummer, QMX_PIN FROM USER WHERE Status < ? OR Status IS NULL "
                                     "ORDER BY Rufnummer"));
            users.SetParams({kLiveStatusLimit});
            users.Open();
            for (users.First(); !users.Eof(); users.Next()) {
                const QString number = Text(users.Fields(0));
                const QString pin = Text(users.Fields(1));
                const auto samePin = pins.constFind(pin);
                // A blank or zero PIN is no duplicate, as toLongLong gives 0 for it. value holds
                // the call number of the first user collected with the PIN.
                if (samePin != pins.constEnd() && pin.toLongLong() > 0)
                    lines << T("Die Teilnehmer haben die selbe QMX-Pin:") + " " + number + " " + T("und") +
                                 " " + samePin->value;
                if (hidden) {
                    const auto same = numbers.constFind(number);
                    if (same != numbers.constEnd() && pairs.Of(m.nodeCount, same->nodeCount) == 1)
                        lines << T("Die Rufnummer wurde mehrfach vergeben:") + " " + number;
                }
                // Only numbers that parse to a positive value are collected; a blank or
                // non-numeric text gives 0. A row left out here has still been compared by PIN
                // above.
                if (number.toLongLong() > 0) {
                    Collect(pins, pin, {m.name, m.nodeCount, number});
                    Collect(numbers, number, {m.name, m.nodeCount, {}});
                }
            }
        } catch (const StoreError&) {
            fb.Error(QStringLiteral("USER.DB nicht gefunden."));
        }
    }
    return lines.size() == before;
}

bool CheckExtension(const NetCheckRequest& request, QStringList& lines, Feedback& fb) {
    const QList<Member> members = ActiveMembers(request.netDir);
    // Filled in a pass of its own, because the early return below needs the flag of every member
    // before any call number is read.
    QHash<int, bool> virtualNumbering;
    bool allVirtual = true;
    for (const Member& m : members) {
        try {
            FolderDatabase node = OpenMember(m);
            virtualNumbering[m.nodeCount] =
                node.QueryValue(QStringLiteral("SELECT NUNP_ACTIVE FROM GLOBAL")).toInt() == 1;
        } catch (const StoreError&) {
            // An unreadable member counts as not virtual, so it cannot end the check early; the
            // second pass, if reached, tells fb about it.
            virtualNumbering[m.nodeCount] = false;
        }
        if (!virtualNumbering[m.nodeCount]) allVirtual = false;
    }
    // Call numbers of virtual nodes are told apart by their prefixes.
    if (allVirtual || request.numbering == 0) return true;

    const qsizetype before = lines.size();
    const PairNumbering pairs(request.netDir, request.numbering);
    WorkList numbers;
    for (const Member& m : members) {
        if (Aborted(request)) break;
        try {
            FolderDatabase node = OpenMember(m);
            Query users(node, QStringLiteral("SELECT Rufnummer FROM USER WHERE Status < ? OR Status IS NULL "
                                             "ORDER BY Rufnummer"));
            users.SetParams({kLiveStatusLimit});
            users.Open();
            const bool strip = virtualNumbering.value(m.nodeCount);
            for (users.First(); !users.Eof(); users.Next()) {
                const QString number = Text(users.Fields(0));
                // Prefixes of virtual nodes are removed so that their numbers compare with those
                // of nodes without one; the message shows the shortened key.
                const QString key = strip ? StripVirtualNodePrefix(m.dir, number) : number;
                const auto same = numbers.constFind(key);
                if (same != numbers.constEnd() && pairs.Of(m.nodeCount, same->nodeCount) == 1)
                    lines << T("Die Rufnummer wurde mehrfach vergeben:") + " " + key;
                if (number.toLongLong() > 0) Collect(numbers, key, {m.name, m.nodeCount, {}});
            }
        } catch (const StoreError&) {
            fb.Error(QStringLiteral("USER.DB nicht gefunden."));
        }
    }
    return lines.size() == before;
}

NetCheckOutcome CheckNet(const NetCheckRequest& request, Feedback& fb) {
    NetCheckOutcome out;
    bool ok = true;
    try {
        FolderDatabase net(request.netDir, FolderDatabase::Mode::ReadOnly);
        RecordSet nodes(net, QStringLiteral("NETNODE"));
        // MdcNetCheck reports through a callback, which appends to the same list as the later
        // checks.
        ok = MdcNetCheck(
            WithTrailingSlash(GetWorkingDir()) + "Data/", [&out](const QString& line) { out.lines << line; },
            nodes);
    } catch (const StoreError& error) {
        fb.Error(error.Message(), false);
        // A network folder that cannot be read makes the outcome false here, whereas an unreadable
        // member in the checks below is only told to fb.
        ok = false;
    }
    // The call stands left of && so that it runs even when ok is already false; with the operands
    // swapped it would be skipped.
    ok = CheckGlobal(request, out.lines, fb) && ok;
    ok = Checkquer(request, out.lines) && ok;
    if (request.numbering > 0) ok = CheckKRMB(request, out.lines, fb) && ok;
    ok = CheckKRMBNumber(request, out.lines, fb) && ok;
    ok = CheckUser(request, out.lines, fb) && ok;
    ok = CheckExtension(request, out.lines, fb) && ok;
    out.ok = ok;
    return out;
}

} // namespace cordavo
