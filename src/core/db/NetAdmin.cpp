/*
 * Creates, selects, deletes, upgrades and repairs networks and manages their member nodes. A NET
 * row in the catalogue leads by its number to the network's folder, and a ZDV row leads to a
 * node's folder in the same way. Membership is held twice, as a NETNODE row in the network and as
 * NETZ in the node's GLOBAL, so joining writes the node first and the row second. No state is kept
 * between calls: stores are opened where needed and closed by scope. Some functions report a
 * StoreError through Feedback, others let it pass to the caller.
 */
#include "core/db/NetAdmin.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/db/DbUpdate.h"
#include "core/db/NetMembership.h"
#include "core/db/NodeStore.h"
#include "core/db/RunWatch.h"
#include "core/db/StoreTools.h"
#include "core/network/NetBoardNumber.h"
#include "platform/files/Paths.h"
#include "platform/store/FieldDef.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace cordavo {

namespace {

const QString kNet = QStringLiteral("NET");
const QString kZdv = QStringLiteral("ZDV");
const QString kCrLf = QStringLiteral("\r\n");

QString dataDir() {
    return WithoutTrailingSlash(WorkDataDir());
}

// An empty path equals nothing, not even another empty one. ListAddableNodes passes an empty
// folder when a node names no network or NetworkFolder finds none, and that must not count as the
// current network.
bool sameFolder(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           WithoutTrailingSlash(ResolvePath(a))
                   .compare(WithoutTrailingSlash(ResolvePath(b)), Qt::CaseInsensitive) == 0;
}

// The network's number: the text of its folder after Data/Net up to the next ".".
QString netNumberOf(const QString& netDir) {
    QString number;
    NetNumberFromPath(netDir, number);
    return number;
}

struct CatalogueNode {
    QString name;
    int number = 0;
};

// Copies the ZDV rows out, so that callers can search them after the catalogue is closed. A
// StoreError passes to the caller.
QList<CatalogueNode> catalogueNodes() {
    QList<CatalogueNode> nodes;
    FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
    RecordSet zdv(catalogue, kZdv);
    zdv.Open();
    for (zdv.First(); !zdv.Eof(); zdv.Next())
        nodes << CatalogueNode{zdv.FieldByName("DB_NAME").AsString(),
                               int(zdv.FieldByName("DB_COUNT").AsInteger())};
    return nodes;
}

// Adds a field to a table of the folder and fills every row with value, all or nothing; nothing when the
// table has the field already. Errors are swallowed: the table stays as it was.
void addFieldFilled(const QString& netDir, const QString& table, const QString& field,
                    const QVariant& value) {
    try {
        FolderDatabase db(netDir);
        const QString resolved = db.ResolveTable(table);
        if (resolved.isEmpty() || db.ReadTableDef(resolved).FieldIndex(field) >= 0) return;
        // Column and values belong in one transaction. A column that got in without its values
        // would be found by the check above next time, and its rows would stay unfilled for good.
        Transaction t(db);
        FieldDef def;
        def.name = field;
        def.type = FieldType::Long;
        db.AddField(resolved, def);
        db.Exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(QuoteIdentifier(resolved), QuoteIdentifier(field)),
                {value});
        t.Commit();
    } catch (const StoreError&) {
        // the upgrade is tried again when the network is next shown
    }
}

QString missingDatabase(const QString& path) {
    return Translate("Datenbankfehler") + ": " + Translate("Datenbank fehlt") + " -> " + path;
}

} // namespace

// Names the first thing lacking, in the order folder, NET table, ZDV table; an empty string means
// that all three are there. If the catalogue cannot be opened, both flags stay false and the
// answer is the net.db path. ReconcileNetworks asks this before it opens a store.
QString MissingNetStorePath() {
    const QString data = WorkDataDir();
    if (!DirExists(dataDir())) return dataDir();
    bool hasNet = false, hasZdv = false;
    if (FolderDatabase::Exists(data)) {
        try {
            FolderDatabase catalogue(data, FolderDatabase::Mode::ReadOnly);
            hasNet = catalogue.TableExists(kNet);
            hasZdv = catalogue.TableExists(kZdv);
        } catch (const StoreError&) {
            // an unreadable catalogue counts as missing
        }
    }
    if (!hasNet) return data + "net.db";
    if (!hasZdv) return data + "zdv.db";
    return {};
}

QStringList NetworkNames() {
    QStringList names;
    FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
    RecordSet net(catalogue, kNet);
    net.Open();
    for (net.First(); !net.Eof(); net.Next())
        names << net.FieldByName("NET_NAME").AsString();
    return names;
}

// Empty when the name has no row. A path in hand is no proof that the folder exists, so
// DeleteNetwork tests it with StoreFolderExists as well.
QString CatalogueNetFolder(const QString& name) {
    FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
    RecordSet net(catalogue, kNet);
    net.Open();
    if (!net.FindKey({name})) return {};
    return NetworkFolder(net.FieldByName("NET_COUNT").AsString());
}

// Existing rows get the numbering of the whole network from NETGLOB, or 0 when that table is empty
// or cannot be read.
void UpgradeQuerTable(const QString& netDir) {
    addFieldFilled(netDir, QStringLiteral("QUER"), QStringLiteral("NUMBERING"),
                   ReadNumbering(netDir).value_or(0));
}

void UpgradeNetNodeTable(const QString& netDir) {
    addFieldFilled(netDir, QStringLiteral("NETNODE"), QStringLiteral("NodeStatus"), kNodeStatusGenerated);
}

void UpgradeNetDatabases(const BuildProfile& build, RunWatch& watch) {
    QList<QPair<QString, QString>> rows; // name, number
    {
        FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
        RecordSet net(catalogue, kNet);
        net.Open();
        for (net.First(); !net.Eof(); net.Next())
            rows << qMakePair(net.FieldByName("NET_NAME").AsString(),
                              net.FieldByName("NET_COUNT").AsString());
    }
    for (const auto& [name, number] : rows) {
        const QString dir = NetworkFolder(number);
        if (dir.isEmpty() || !StoreFolderExists(dir)) {
            const QString shown = WorkDataDir() + "Net" + number + ".db/";
            watch.fb.Error(shown + ": " +
                               Translate("Diese Netzdatenbank existiert nicht. Der Eintrag wird gelöscht."),
                           false);
            continue;
        }
        int version = 0;
        try {
            version = StructureVersionOf(dir, QStringLiteral("NETGLOB"));
        } catch (const StoreError&) {
            // A version that cannot be read counts as 0, so the network is put up for conversion
            // instead of being passed over.
            version = 0;
        }
        // With build.DbStructureVersion at 7, a network at 5 is converted, while one at 7 or 8 is
        // left as it is.
        if (version >= build.DbStructureVersion) continue;
        const DbUpdateResult converted = LoadNetNodes(build, dir, number.toInt(), name, watch);
        if (!converted) {
            watch.fb.Error(converted.message, false);
            continue;
        }
        try {
            // The version is stamped only after a successful conversion, so a network that failed
            // gets no new number here and is tried again on the next call. An empty NETGLOB needs
            // the INSERT, because an UPDATE would touch no row.
            FolderDatabase net(dir);
            if (net.QueryValue(QStringLiteral("SELECT count(*) FROM NETGLOB")).toInt() == 0)
                net.Exec(QStringLiteral("INSERT INTO NETGLOB (dbVers) VALUES (?)"),
                         {build.DbStructureVersion});
            else
                net.Exec(QStringLiteral("UPDATE NETGLOB SET dbVers = ?"), {build.DbStructureVersion});
        } catch (const StoreError& e) {
            watch.fb.Error(e.Message(), false);
        }
    }
}

// Brings each network's NETNODE and QUER tables in line with ZDV, which has the last word: members
// are matched by name and their numbers follow. A network without a folder loses its NET row. Each
// network has a transaction of its own, so an error in one does not stop the others.
void ReconcileNetworks(Feedback& fb) {
    const QString missing = MissingNetStorePath();
    if (!missing.isEmpty()) {
        fb.Error(missingDatabase(missing), false);
        return;
    }
    QList<QPair<QString, QString>> networks; // name, number
    QList<CatalogueNode> nodes;
    try {
        FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
        RecordSet net(catalogue, kNet);
        net.Open();
        for (net.First(); !net.Eof(); net.Next())
            networks << qMakePair(net.FieldByName("NET_NAME").AsString(),
                                  net.FieldByName("NET_COUNT").AsString());
        nodes = catalogueNodes();
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
        return;
    }
    // The pointer returned leads into nodes, which must not change while it is in use. Case is
    // ignored, so "Nord" in a network finds "NORD" in ZDV.
    const auto byName = [&nodes](const QString& name) -> const CatalogueNode* {
        for (const CatalogueNode& n : nodes)
            if (n.name.compare(name, Qt::CaseInsensitive) == 0) return &n;
        return nullptr;
    };
    const auto byNumber = [&nodes](int number) -> const CatalogueNode* {
        for (const CatalogueNode& n : nodes)
            if (n.number == number) return &n;
        return nullptr;
    };
    for (const auto& [netName, number] : networks) {
        const QString dir = NetworkFolder(number);
        if (dir.isEmpty() || !StoreFolderExists(dir)) {
            fb.Error(missingDatabase(netName) + kCrLf + WorkDataDir() + "Net" + number + ".db" + kCrLf +
                         Translate("Der Eintrag wird daher entfernt."),
                     false);
            try {
                FolderDatabase catalogue(dataDir());
                catalogue.Exec(QStringLiteral("DELETE FROM NET WHERE NET_NAME = ?"), {netName});
            } catch (const StoreError&) {
                fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
            }
            continue;
        }
        // Findings are told once the network's transaction is over.
        QStringList findings;
        try {
            FolderDatabase net(dir);
            Transaction t(net);
            Query members(net, QStringLiteral("SELECT NodeName, NodeCount FROM NETNODE ORDER BY NodeName"));
            members.Open();
            QHash<int, int> moved; // old number -> new number
            QSet<int> removed;
            for (; !members.Eof(); members.Next()) {
                const QString name = members.FieldByName("NodeName").AsString();
                const int old = int(members.FieldByName("NodeCount").AsInteger());
                // There are three outcomes. A known name takes the catalogue's number. An unknown
                // name whose number belongs to another node is only reported, and its row stays.
                // With name and number both unknown, the member is removed.
                if (const CatalogueNode* known = byName(name)) {
                    if (known->number != old) {
                        moved.insert(old, known->number);
                        net.Exec(QStringLiteral("UPDATE NETNODE SET NodeCount = ? WHERE NodeName = ?"),
                                 {known->number, name});
                    }
                } else if (const CatalogueNode* same = byNumber(old)) {
                    findings << Translate("Inkonsistente Netz-Datenbank") + ": " + netName + kCrLf +
                                    Translate("Gefunden wurde Netzknoten") + ": " + name + kCrLf +
                                    Translate("= Anlage in ZDV-Datenbank") + "?: " + same->name + kCrLf +
                                    kCrLf + Translate("Bitte das Netz löschen und neu konfigurieren.");
                } else {
                    removed.insert(old);
                    net.Exec(QStringLiteral("DELETE FROM NETNODE WHERE NodeName = ?"), {name});
                    findings << Translate("Inkonsistente Netz-Datenbank") + ": " + netName + kCrLf +
                                    Translate("Der Netzknoten") + ": " + name + kCrLf +
                                    Translate("befindet sich nicht in der ZDV-Datenbank.") +
                                    Translate("Der Eintrag wird daher entfernt.") + kCrLf +
                                    Translate("Überprüfen Sie bitte die Netzkonfiguration");
                }
            }
            // The rows of a removed member go, the others follow their members' new numbers: one map, so a
            // row is never moved twice whatever the numbers are (swapped numbers, numbers of 9000 and more).
            if (!moved.isEmpty() || !removed.isEmpty()) {
                Query rows(net, QStringLiteral("SELECT rowid, \"FROM\", \"TO\" FROM QUER"));
                rows.Open();
                for (; !rows.Eof(); rows.Next()) {
                    const qint64 rowid = rows.Fields(0).AsInteger();
                    const bool blankFrom = rows.Fields(1).IsNull(), blankTo = rows.Fields(2).IsNull();
                    const int from = int(rows.Fields(1).AsInteger()), to = int(rows.Fields(2).AsInteger());
                    // A removed member at either end takes the whole row away, even if the member
                    // at the other end has only moved. A blank end matches no member, whatever
                    // number it reads as.
                    if ((!blankFrom && removed.contains(from)) || (!blankTo && removed.contains(to))) {
                        net.Exec(QStringLiteral("DELETE FROM QUER WHERE rowid = ?"), {rowid});
                        continue;
                    }
                    // If two members swapped the numbers 3 and 5, moved holds 3 to 5 and 5 to 3,
                    // and a row from 3 to 5 becomes 5 to 3 in one UPDATE. Separate passes for each
                    // member would turn the 3 into 5 and then back into 3.
                    const bool moveFrom = !blankFrom && moved.contains(from);
                    const bool moveTo = !blankTo && moved.contains(to);
                    if (!moveFrom && !moveTo) continue;
                    net.Exec(QStringLiteral("UPDATE QUER SET \"FROM\" = ?, \"TO\" = ? WHERE rowid = ?"),
                             {moveFrom ? moved.value(from) : from, moveTo ? moved.value(to) : to, rowid});
                }
            }
            t.Commit();
        } catch (const StoreError&) {
            fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
            // Skips the findings too: they tell of removals that were not committed.
            continue;
        }
        for (const QString& finding : findings)
            fb.Error(finding, false);
    }
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier net.dat whole. The name must stay on the first line, where TNetNodeList looks for it.
// Date and time follow the machine's locale, so their form differs between machines.
bool WriteNetDat(const QString& netDir, const QString& name) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    QSaveFile file(JoinPath(WithoutTrailingSlash(netDir), QStringLiteral("net.dat")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << name << "\n"
        << " \n"
        << "Datum : " << locale.toString(now.date(), QLocale::ShortFormat) << "\n"
        << "Zeit  : " << locale.toString(now.time(), QLocale::LongFormat) << "\n";
    out.flush();
    return file.commit();
}

// The order of steps lets each failure be undone: the folder is built and synced under a temporary
// name, then comes the NET row, then the rename. Before the row exists only the folder has to be
// removed; a failed rename takes the row back as well. A default NetCreation tells the caller that
// nothing was created.
NetCreation CreateNetwork(const QString& name, bool english, Feedback& fb) {
    NetCreation result;
    int bad = 0;
    if (name.trimmed().isEmpty() || name.size() > kMaxNetNameLength || !CheckNameChars(name, bad)) {
        fb.Error(Translate("Ungültiger Name:") + " " + name, false);
        return result;
    }
    QString part;
    try {
        FolderDatabase catalogue(dataDir());
        RecordSet net(catalogue, kNet);
        net.Open();
        // Case is ignored, so "nord" is refused when "Nord" exists.
        if (net.Locate(QStringLiteral("NET_NAME"), name, LocateCaseInsensitive)) {
            fb.Error(english ? "Database " + name + " already exists."
                             : "Eine Datenbank mit dem Namen \"" + name + "\" existiert bereits.",
                     false);
            return result;
        }
        const int number = NextFreeDbNumber(catalogue, kNet);
        const QString dest = NetFolderPath(number);
        // Built under a name of its own and renamed once whole, after its catalogue row.
        part = UnfinishedFolderName(dest);
        RemoveDirectoryTree(part);
        {
            // Both stores are closed at the end of this block, before the folder is synced and
            // renamed. On Windows a file that is still open can stop the rename.
            FolderDatabase empty(WithoutTrailingSlash(EmptyTemplatesDir()), FolderDatabase::Mode::ReadOnly);
            FolderDatabase folder(part, FolderDatabase::Mode::Create);
            for (const char* table : {"NETNODE", "NETGLOB", "NODETAB", "QUER"})
                CopyTable(empty, QString::fromLatin1(table), folder);
        }
        if (!WriteNetDat(part, name)) throw StoreError(QStringLiteral("net.dat not written"));
        SyncFolderToDisk(part);
        net.Append();
        net.FieldByName("NET_NAME").SetAsString(name);
        net.FieldByName("NET_COUNT").SetAsInteger(number);
        net.Post();
        if (!QDir().rename(part, dest)) {
            catalogue.Exec(QStringLiteral("DELETE FROM NET WHERE NET_COUNT = ?"), {number});
            throw StoreError(Translate("Der Ordner kann nicht angelegt werden:") + " " + dest);
        }
        result.created = true;
        result.number = number;
        result.folder = dest;
    } catch (const StoreError& e) {
        // part stays empty until a number has been found, so a catalogue failure before that
        // removes no folder.
        if (!part.isEmpty()) RemoveDirectoryTree(part);
        fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank.") + "\n" + e.Message(), false);
        return NetCreation{};
    }
    SaveDBZdvNet();
    return result;
}

// Selecting also tidies up: a row whose folder is missing is deleted, which is why the catalogue
// is not opened read-only. The caller gets an empty string then, just as for an unknown name. A
// StoreError is passed on.
QString SelectNetwork(const QString& name) {
    FolderDatabase catalogue(dataDir());
    RecordSet net(catalogue, kNet);
    net.Open();
    if (!net.FindKey({name})) return {};
    const QString dir = NetworkFolder(net.FieldByName("NET_COUNT").AsString());
    if (!dir.isEmpty() && StoreFolderExists(dir)) return dir;
    net.Delete();
    return {};
}

// The members are let go first, then the folder is deleted, and the catalogue row goes last. If
// the folder cannot be deleted the row stays, so the network can still be found and its deletion
// tried again.
NetDeletion DeleteNetwork(const QString& name, Feedback& fb) {
    try {
        const QString dir = CatalogueNetFolder(name);
        const auto removeRow = [&name] {
            FolderDatabase catalogue(dataDir());
            catalogue.Exec(QStringLiteral("DELETE FROM NET WHERE NET_NAME = ?"), {name});
        };
        // Without a folder there is no question to ask. An unknown name ends here too, because its
        // folder path is empty; the DELETE then matches no row and the result is still RowRemoved.
        if (dir.isEmpty() || !StoreFolderExists(dir)) {
            removeRow();
            return NetDeletion::RowRemoved;
        }
        Question q;
        q.text = Translate("Die ausgewählte Datenbank wirklich löschen?");
        q.kind = MessageKind::Confirmation;
        q.buttons = BtnOk | BtnCancel;
        q.defaultAnswer = BtnCancel;
        q.translate = false;
        if (fb.Ask(q) != BtnOk) return NetDeletion::Cancelled;
        {
            FolderDatabase net(dir);
            RecordSet members(net, QStringLiteral("NETNODE"));
            members.Open();
            // The names are collected first because DeleteNetNode is handed the same record set,
            // and the loop could not count on its position while rows are being changed through
            // it.
            QStringList names;
            for (members.First(); !members.Eof(); members.Next())
                names << members.FieldByName("NodeName").AsString();
            for (const QString& member : names)
                DeleteNetNode(members, member, fb);
        }
        if (!DeleteDirectoryTree(dir, fb)) return NetDeletion::Failed;
        removeRow();
        SaveDBZdvNet();
        return NetDeletion::Deleted;
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
        return NetDeletion::Failed;
    }
}

QStringList ActiveMemberNames(const QString& netDir) {
    QStringList names;
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    RecordSet members(net, QStringLiteral("NETNODE"));
    members.Open();
    for (members.First(); !members.Eof(); members.Next())
        if (IsNodeNotDeleted(members)) names << members.FieldByName("NodeName").AsString();
    return names;
}

// nullopt stands both for an empty NETGLOB and for a store that could not be read; the caller
// cannot tell the two apart.
std::optional<int> ReadNumbering(const QString& netDir) {
    try {
        FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
        RecordSet glob(net, QStringLiteral("NETGLOB"));
        glob.Open();
        if (glob.IsEmpty()) return std::nullopt;
        return int(glob.FieldByName("NUMERIERUNG").AsInteger());
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// The network's value and its rows change together or not at all. A value below
// NumberingIndividual holds for the whole network and overwrites NUMBERING in each QUER row; from
// NumberingIndividual upwards the rows keep their own.
void StoreNumbering(const QString& netDir, int numbering) {
    FolderDatabase net(netDir);
    Transaction t(net);
    if (net.QueryValue(QStringLiteral("SELECT count(*) FROM NETGLOB")).toInt() == 0)
        net.Exec(QStringLiteral("INSERT INTO NETGLOB (NUMERIERUNG) VALUES (?)"), {numbering});
    else
        net.Exec(QStringLiteral("UPDATE NETGLOB SET NUMERIERUNG = ?"), {numbering});
    if (numbering < NumberingIndividual)
        net.Exec(QStringLiteral("UPDATE QUER SET NUMBERING = ?"), {numbering});
    t.Commit();
}

// Sorts the catalogue's nodes into free ones and those held by other networks. This is more than a
// query: a node whose NETZ leads to no real membership is freed on the way, in its own database.
// If a node cannot be read, the listing ends with what was gathered so far.
AddableNodes ListAddableNodes(const QString& netDir, Feedback& fb) {
    AddableNodes result;
    QList<CatalogueNode> nodes;
    QHash<int, QString> networks; // NET_COUNT -> NET_NAME
    QSet<int> members;
    try {
        nodes = catalogueNodes();
        FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
        Query net(catalogue, QStringLiteral("SELECT NET_COUNT, NET_NAME FROM NET"));
        net.Open();
        for (; !net.Eof(); net.Next())
            networks.insert(int(net.Fields(0).AsInteger()), net.Fields(1).AsString());
        FolderDatabase own(netDir, FolderDatabase::Mode::ReadOnly);
        Query q(own, QStringLiteral("SELECT NodeCount FROM NETNODE"));
        q.Open();
        for (; !q.Eof(); q.Next())
            members.insert(int(q.Fields(0).AsInteger()));
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Hauptdatenbank."), false);
        return result;
    }
    for (const CatalogueNode& node : nodes) {
        const QString folder = NodeFolderPath(node.number);
        QString netz;
        try {
            FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
            RecordSet global(db, QStringLiteral("GLOBAL"));
            global.Open();
            const Field qmx = global.FieldByName("QMX_VERS");
            // PEXON_VERS counts only while QMX_VERS is blank. A QMX_VERS of "0" puts the node out
            // and "3" keeps it; with QMX_VERS blank, a filled PEXON_VERS puts it out and a blank
            // one keeps it.
            const bool noQmx = qmx.IsNull() || qmx.AsString().trimmed().isEmpty();
            if ((!noQmx && qmx.AsInteger() <= 0) ||
                (noQmx && !global.FieldByName("PEXON_VERS").AsString().trimmed().isEmpty()))
                continue; // no cordless version
            netz = global.FieldByName("NETZ").AsString().trimmed();
        } catch (const StoreError&) {
            fb.Error(Translate("Datenbankfehler!"), false);
            return result;
        }
        // Say netDir is network 12. NETZ "12" is then its own, NETZ "15" goes to otherNets if NET
        // has a row numbered 15, and without such a row it is a leftover that is cleared below.
        const QString named = netz.isEmpty() ? QString() : NetworkFolder(netz);
        const bool ownNetwork = sameFolder(named, netDir);
        const bool existing = !netz.isEmpty() && networks.contains(PositiveWholeNumber(netz));
        if (!netz.isEmpty() && !ownNetwork && existing) {
            result.otherNets << node.name + " ( " + networks.value(PositiveWholeNumber(netz)) + " )";
            continue;
        }
        if (ownNetwork && members.contains(node.number)) continue; // a member already
        if (!netz.isEmpty()) {
            // Its network is gone, or it never became this one's member: free again.
            try {
                // If this write is refused, the node stays off the list, and the two calls that
                // follow a cleared NETZ are skipped.
                if (!WriteMemberNode(folder, node.name, fb, [](FolderDatabase& db) {
                        db.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = NULL"));
                    }))
                    continue;
            } catch (const StoreError&) {
                fb.Error(Translate("Datenbankfehler!"), false);
                continue;
            }
            ResetWabeNetStatus(netDir, node.number, fb);
            UpdateNetFlagFile(folder);
        }
        result.free << node.name;
    }
    return result;
}

// Each name has its own try block, so a node that fails does not keep the rest from joining. Names
// without a ZDV row are passed over without a message.
void AddNodesToNetwork(const QString& netDir, const QStringList& names, Feedback& fb) {
    const QString number = netNumberOf(netDir);
    for (const QString& name : names) {
        try {
            int count = 0;
            {
                FolderDatabase catalogue(dataDir(), FolderDatabase::Mode::ReadOnly);
                const QVariant found = catalogue.QueryValue(
                    QStringLiteral("SELECT DB_COUNT FROM ZDV WHERE DB_NAME = ?"), {name});
                if (!found.isValid()) continue;
                count = found.toInt();
            }
            const QString folder = NodeFolderPath(count);
            QString netz;
            {
                FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
                netz = node.QueryValue(QStringLiteral("SELECT NETZ FROM GLOBAL")).toString().trimmed();
            }
            // Any NETZ bars the node, this network's own number included. Stale entries are
            // cleared by ListAddableNodes, so it has to run before such a node can join.
            if (!netz.isEmpty()) {
                fb.Inform(Translate("Der Knoten befindet sich schon in einem anderen Netz."), false);
                continue;
            }
            FolderDatabase net(netDir);
            RecordSet members(net, QStringLiteral("NETNODE"));
            members.Open();
            const bool known = members.FindKey({name});
            // The node's side first: a node that may not be written does not join.
            if (!WriteMemberNode(folder, name, fb, [&number](FolderDatabase& node) {
                    // Should the NETNODE row fail after this, the node names the network without
                    // being its member. ListAddableNodes recognises that state and frees the node
                    // again.
                    node.Exec(QStringLiteral("UPDATE GLOBAL SET NETZ = ?"), {number});
                }))
                continue;
            // A row left from an earlier membership is used again. Only the removed status is set
            // back to 0; any other status stands.
            if (known) {
                if (GetNodeStatus(members) == kNodeStatusRemoved) SetNodeStatus(members, 0);
            } else {
                members.Append();
                members.FieldByName("NodeName").SetAsString(name);
                members.FieldByName("NodeCount").SetAsInteger(count);
                members.FieldByName("NodeStatus").SetAsInteger(0);
                members.Post();
                UpdateNetFlagFile(folder);
            }
        } catch (const StoreError& e) {
            fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank.") + "\n" + e.Message(), false);
        }
    }
}

// One try block surrounds the whole list, so a store error at one name leaves the names after it
// undone.
void RemoveMembers(const QString& netDir, const QStringList& names, Feedback& fb) {
    try {
        FolderDatabase net(netDir);
        RecordSet members(net, QStringLiteral("NETNODE"));
        members.Open();
        for (const QString& name : names)
            DeleteNetNode(members, name, fb);
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
    }
}

// Returns a snapshot, so callers can change NETNODE while they go through it, as
// MarkNetworkForRegeneration does. Members of every status are in it, and leaving out the removed
// ones is up to the caller.
QList<NetMemberState> NetMemberStates(const QString& netDir) {
    QList<NetMemberState> list;
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    RecordSet members(net, QStringLiteral("NETNODE"));
    members.Open();
    for (members.First(); !members.Eof(); members.Next())
        list << NetMemberState{members.FieldByName("NodeName").AsString(),
                               int(members.FieldByName("NodeCount").AsInteger()), GetNodeStatus(members)};
    return list;
}

int MemberQmxVersion(const QString& netDir, const QString& name) {
    FolderDatabase net(netDir, FolderDatabase::Mode::ReadOnly);
    const QVariant count =
        net.QueryValue(QStringLiteral("SELECT NodeCount FROM NETNODE WHERE NodeName = ?"), {name});
    const QString folder = MemberNodeFolder(count.toString());
    if (folder.isEmpty()) throw StoreError(Translate("GLOBAL.DB nicht gefunden."));
    FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
    return node.QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL")).toInt();
}

namespace {

// Inspects the boards of a member whose Status is not 1; true when one is pending.
bool boardsPending(const QString& folder, bool& subscriberDeleted) {
    FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
    // NULL needs its own test: NULL <> 1 is not true in SQL, so those boards would be missed.
    Query boards(node, QStringLiteral("SELECT Status FROM KRMB WHERE Status IS NULL OR Status <> 1"));
    boards.Open();
    bool pending = false;
    for (; !boards.Eof(); boards.Next()) {
        const int s = int(boards.Fields(0).AsInteger());
        // The loop goes on after the first pending board, so that bit 8 is found in any row. 33 is
        // 1 + 32 and pending, 9 is 1 + 8 and only sets subscriberDeleted, 4 does neither. The flag
        // is raised here but not cleared, so it adds up over several members.
        if (s & 8) subscriberDeleted = true;
        if (s == 0 || (s & 2) || (s & 256) || (s & 32)) pending = true;
    }
    return pending;
}

} // namespace

// Mode 1 looks at the selected names, any other mode at all members not marked as removed.
// subscriberDeleted is reset once here, before boardsPending can raise it. A StoreError ends the
// check with false and no message.
bool HasPendingBoardChanges(const QString& netDir, int mode, const QStringList& selected,
                            bool& subscriberDeleted, Feedback& fb) {
    subscriberDeleted = false;
    try {
        const QList<NetMemberState> members = NetMemberStates(netDir);
        if (mode == 1) {
            bool result = false;
            for (const QString& name : selected) {
                const NetMemberState* m = nullptr;
                for (const NetMemberState& candidate : members)
                    if (candidate.name == name) m = &candidate;
                // A name that is not a member counts as a change in itself, and the names after it
                // are not looked at.
                if (!m) return true;
                const QString folder = NodeFolderPath(m->nodeCount);
                if (boardsPending(folder, subscriberDeleted)) result = true;
            }
            return result;
        }
        bool result = false;
        for (const NetMemberState& m : members) {
            // One pending member settles the answer and no further node is opened, so
            // subscriberDeleted covers the members up to that one. Mode 1 goes on through its list
            // instead.
            if (result) break;
            if (m.status == kNodeStatusRemoved) continue;
            const QString folder = NodeFolderPath(m.nodeCount);
            if (!StoreFolderExists(folder)) {
                fb.Error(missingDatabase(folder), false);
                continue;
            }
            if (TableInFolder(folder, QStringLiteral("KRMB")) != TablePresence::Present) {
                fb.Error(Translate("Datenbankfehler") + ": " + Translate("Tabelle fehlt") + " -> " + folder +
                             "/KRMB.DB",
                         false);
                continue;
            }
            FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
            // boardsPending would return false for an empty table, yet a member without boards has
            // to count as a change: MarkNetworkForRegeneration takes such members out.
            if (node.QueryValue(QStringLiteral("SELECT count(*) FROM KRMB")).toInt() == 0) {
                result = true;
                continue;
            }
            if (boardsPending(folder, subscriberDeleted)) result = true;
        }
        return result;
    } catch (const StoreError&) {
        return false;
    }
}

// Does nothing while no change is pending. Once one member has a change, the finished boards of
// the other members are marked as well, so the whole network is due and not just the node that
// changed.
void MarkNetworkForRegeneration(const QString& netDir, Feedback& fb) {
    bool subscriberDeleted = false;
    if (!HasPendingBoardChanges(netDir, 0, {}, subscriberDeleted, fb)) return;
    QList<NetMemberState> members;
    try {
        members = NetMemberStates(netDir);
    } catch (const StoreError&) {
        fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank."), false);
        return;
    }
    for (const NetMemberState& m : members) {
        const QString folder = NodeFolderPath(m.nodeCount);
        if (TableInFolder(folder, QStringLiteral("KRMB")) != TablePresence::Present) {
            fb.Error(Translate("Datenbankfehler") + ": " + Translate("Tabelle fehlt") + " -> " + folder +
                         "/KRMB.DB",
                     false);
            continue;
        }
        try {
            int boards = 0;
            {
                FolderDatabase node(folder, FolderDatabase::Mode::ReadOnly);
                RecordSet global(node, QStringLiteral("GLOBAL"));
                global.Open();
                // An empty GLOBAL table counts as not filled. A member lacking one of the three
                // fields is left as it is, neither marked nor taken out.
                const auto filled = [&global](const char* field) {
                    return !global.IsEmpty() && !global.FieldByName(field).AsString().trimmed().isEmpty();
                };
                if (!filled("DECT_SYS") || !filled("NODE_NR") || !filled("BRQ_REGNR")) continue;
                boards = node.QueryValue(QStringLiteral("SELECT count(*) FROM KRMB")).toInt();
            }
            if (boards == 0) {
                // Out of the network's generation; whatever of its row stays is left alone.
                if (m.status != kNodeStatusRemoved) {
                    FolderDatabase net(netDir);
                    RecordSet rows(net, QStringLiteral("NETNODE"));
                    rows.Open();
                    DeleteNetNode(rows, m.name, fb);
                }
                continue;
            }
            WriteMemberNode(folder, m.name, fb, [](FolderDatabase& node) {
                // Only boards at exactly 1 change: 1 | 32 is 33, which boardsPending reports as
                // pending. Other values stay as they are, so a second run finds nothing more to
                // mark.
                node.Exec(QStringLiteral("UPDATE KRMB SET Status = Status | 32 WHERE Status = 1"));
            });
        } catch (const StoreError& e) {
            fb.Error(Translate("Fehler beim Öffnen der Netzdatenbank.") + "\n" + e.Message(), false);
        }
    }
}

} // namespace cordavo
