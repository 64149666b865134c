#include "core/subscribers/SubscriberNumberPlan.h"

#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

namespace cordavo {

namespace {

bool Overlap(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && (a.startsWith(b) || b.startsWith(a));
}

QString Text(RecordSet& table, const char* field) {
    return table.FieldByName(field).AsString().trimmed();
}

struct Board {
    QString krmb, prefix, sprefix, dereg, sakennz, wabeVV;
};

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

bool DeregPlace(const SubscriberPlace& place) {
    return place.hasPort && (place.port == 152 || (place.port == 88 && place.hasMaster && place.master == 0));
}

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

bool BoardOverlaps(const Board& b, const QString& n) {
    return !b.prefix.isEmpty() && !b.sprefix.isEmpty() && !b.dereg.isEmpty() &&
           (Overlap(n, b.prefix) || Overlap(n, b.sprefix) || Overlap(n, b.dereg));
}

// The overlap tests of the virtual plan in their order; the group each other number must share with the
// subscriber is given per test.
std::optional<NumberConflict> VirtualOverlap(const QString& folder, const QString& number,
                                             const QString& wabe, const Board& b, const Globals& g,
                                             const QString& deregGroup, const QString& blockGroup) {
    QString vnac;
    GetVirtualNodePrefix(folder, number, vnac);
    const QString n = StripVirtualNodePrefix(folder, number);
    struct Other {
        QString number;
        QString group;
        int kind;
    };
    const Other others[] = {{b.dereg, deregGroup, 10},
                            {g.regNr, g.wabe, 11},
                            {g.extNr, g.wabe, 12},
                            {b.prefix, blockGroup, 13},
                            {b.sprefix, blockGroup, 14}};
    for (const Other& other : others) {
        if (other.number.isEmpty() || other.group != wabe) continue;
        QString otherVnac;
        GetVirtualNodePrefix(folder, other.number, otherVnac);
        if (otherVnac != vnac) continue;
        const QString o = StripVirtualNodePrefix(folder, other.number);
        if (Overlap(n, o)) return NumberConflict{n, o, other.kind};
    }
    return std::nullopt;
}

} // namespace

QString NumberConflictMessage(const NumberConflict& c, int language) {
    const QString& n = c.number;
    const QString& o = c.other;
    const bool de = language == 0;
    switch (c.kind) {
    case 0:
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

QStringList CheckNumberOverlaps(const QString& nodeFolder, const QString& number,
                                const SubscriberPlace& place) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const QList<Board> boards = LoadBoards(db);
    const Globals g = LoadGlobals(db);
    QStringList lines;
    if (!number.isEmpty()) {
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
    Query live(db,
               QStringLiteral("SELECT Rufnummer, Port, Master FROM USER WHERE Status < 16384 OR Status IS "
                              "NULL ORDER BY Rufnummer"));
    live.Open();
    for (live.First(); !live.Eof(); live.Next()) {
        const Field port = live.FieldByName("Port");
        const Field master = live.FieldByName("Master");
        subscribers.append(
            {live.FieldByName("Rufnummer").AsString().trimmed(),
             {!port.IsNull(), int(port.AsInteger()), !master.IsNull(), int(master.AsInteger())}});
    }
    for (const Subscriber& s : subscribers)
        if (!DeregPlace(s.place))
            for (const Board& b : boards)
                if (BoardOverlaps(b, s.number)) lines << BoardLine(s.number, b);
    for (const Subscriber& s : subscribers)
        if (!DeregPlace(s.place) && Overlap(s.number, g.extNr)) lines << ExtLine(s.number, g.extNr);
    for (const Subscriber& s : subscribers)
        if (s.place.hasPort && Overlap(s.number, g.regNr)) lines << RegLine(s.number, g.regNr);
    return lines;
}

std::optional<NumberConflict> CheckHuntingCode(const QString& nodeFolder, const QString& number,
                                               bool virtualNumbering) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    if (LoadGlobals(db).boardConfig != 1) return std::nullopt;
    const QString n = virtualNumbering ? StripVirtualNodePrefix(nodeFolder, number) : number;
    for (const Board& b : LoadBoards(db)) {
        if (b.sakennz.isEmpty()) continue;
        if (n == b.sakennz) return NumberConflict{number, b.sakennz, 6};
        bool ok = false;
        const qint64 code = b.sakennz.toLongLong(&ok);
        if (ok && n == QString::number(code + 1)) return NumberConflict{number, b.sakennz + "+1", 6};
    }
    return std::nullopt;
}

std::optional<NumberConflict> CheckNumberVirtual(const QString& nodeFolder, const QString& number,
                                                 const QString& subscriberWabe) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const Globals g = LoadGlobals(db);
    for (const Board& b : LoadBoards(db))
        if (auto conflict = VirtualOverlap(nodeFolder, number, subscriberWabe, b, g, b.wabeVV, g.vlvWabe))
            return conflict;
    return std::nullopt;
}

std::optional<NumberConflict> CheckAllNumbersVirtual(const QString& nodeFolder,
                                                     const std::function<void(int, int)>& progress) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const QList<Board> boards = LoadBoards(db);
    RecordSet users(db, QStringLiteral("USER"));
    users.Open();
    if (boards.isEmpty() || users.IsEmpty()) return std::nullopt;
    const Globals g = LoadGlobals(db);
    const int total = users.RecordCount();
    int done = 0;
    if (progress) progress(0, total);
    for (users.First(); !users.Eof(); users.Next()) {
        const QString name = Text(users, "Name");
        const bool deregSlave = users.FieldByName("Master").AsString().trimmed() == QLatin1String("0") &&
                                users.FieldByName("Port").AsInteger() == 88;
        if (deregSlave || users.FieldByName("KRMB").AsInteger() == 0 ||
            name == QLatin1String("DEREGISTRATION NUMBER") ||
            name.startsWith(QLatin1String("DEREGISTRIERTEILNEHMER")))
            continue;
        const QString n = Text(users, "Rufnummer");
        const QString wabe = Text(users, "WABE");
        for (const Board& b : boards) {
            if (!b.dereg.isEmpty() && b.dereg == n) return NumberConflict{n, b.dereg, 0};
            if (!g.extNr.isEmpty() && g.extNr == n) return NumberConflict{n, g.extNr, 7};
            if (!b.sakennz.isEmpty() && b.sakennz == n) return NumberConflict{n, b.sakennz, 6};
            if (!g.regNr.isEmpty() && g.regNr == n) return NumberConflict{n, g.regNr, 8};
            if (auto conflict = VirtualOverlap(nodeFolder, n, wabe, b, g, g.wabe, g.vlvWabe)) return conflict;
        }
        ++done;
        if (progress) progress(done, total);
    }
    if (progress) progress(total, total);
    return std::nullopt;
}

} // namespace cordavo
