// Loading network databases with their member nodes: what a folder (or a spread's first medium) offers, and
// the load of one chosen network.
#include "core/base/LongWork.h"
#include "core/base/Translation.h"
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/LoadDatabases.h"
#include "core/db/StoreTools.h"
#include "platform/files/Paths.h"
#include "platform/files/TextFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFileInfo>

namespace cordavo {

namespace {

const QString kFragmented = QStringLiteral("_FRAGMENTED");

void infoBox(RunWatch& watch, const QString& text) {
    watch.Box(MessageKind::Plain, Translate("Datenbank laden"), text);
}

void removeReassembly() {
    QDir(TempDir() + QStringLiteral("net1.DB")).removeRecursively();
}

} // namespace

// The text of an entry decides how it is read. One that carries the marker, as ScanNetworkFolder
// returns it for a spread medium, goes to FromMedia: "net12.DB_FRAGMENTED" is cut to "net12.DB".
// Anything else is a folder that can be opened directly.
TNetNodeList::TNetNodeList(const QString& folder, const QStringList& entries) {
    for (const QString& entry : entries) {
        const int mark = int(entry.indexOf(kFragmented));
        entries_.push_back(mark >= 0 ? FromMedia(folder, entry.left(mark)) : FromDirectory(folder, entry));
    }
}

TNetNode TNetNodeList::FromDirectory(const QString& folder, const QString& dir) {
    TNetNode n;
    n.Dir = WithTrailingSlash(ResolvePath(JoinPath(WithoutTrailingSlash(folder), dir)));
    try {
        n.DbVersion = QString::number(StructureVersionOf(n.Dir, QStringLiteral("NETGLOB")));
    } catch (const StoreError&) {
        // Shown as the oldest version; the check below puts the store's reason into the network's info.
        n.DbVersion = QStringLiteral("0");
    }
    ReadTextLines(n.Dir + QStringLiteral("net.dat"), n.Info);
    // net.dat begins with the network's name, the first line that WriteNetDat writes. value(0)
    // gives an empty name when no line was read.
    n.Name = n.Info.value(0);
    // Takes three characters off each end, "net" and ".db": "net12.DB" has 8, so mid(3, 2) gives
    // "12".
    n.Number = dir.mid(3, dir.size() - 6);
    try {
        n.Defective = !CheckNetDatabase(n.Dir, n.Number, n.Info);
    } catch (const StoreError& e) {
        n.Info << e.Message();
        n.Defective = true;
    }
    return n;
}

// Describes a network still spread over media, from the medium's DISK_LOG and its Net.Dat. The
// database cannot be checked before it is put together, so loadNetwork does that after the
// restore, in the Dir worked out here.
TNetNode TNetNodeList::FromMedia(const QString& medium, const QString&) {
    TNetNode n;
    n.Fragmented = true;
    QString failure;
    try {
        FolderDatabase log(medium, FolderDatabase::Mode::ReadOnly);
        Query q(log,
                QStringLiteral("SELECT DISTINCT EffFileDir, DISKID FROM DISK_LOG WHERE FileNR <> 0 ORDER BY "
                               "DISKNR, EffFileDir"));
        q.Open();
        bool first = true;
        for (; !q.Eof(); q.Next()) {
            const QString eff = q.Fields(0).AsString();
            // The first row, from the lowest DISKNR, gives name and version even if its folder is
            // skipped below. This name is a fallback, replaced once a Net.Dat can be read from the
            // medium.
            if (first) {
                int disk = 0;
                QString version;
                ParseDiskId(q.Fields(1).AsString(), disk, n.Name, version);
                n.DbVersion = version;
                first = false;
            }
            if (eff.isEmpty() || eff.toUpper().contains(QLatin1String("USER"))) continue;
            // In "Data/NET12.DB/" the match is at 4, and the text from 8 up to the dot is "12".
            // Only the search uses upper case; eff keeps its own case for the paths built from it.
            const int at = int(eff.toUpper().indexOf(QLatin1String("/NET")));
            if (at < 0) continue;
            n.Dir = TempDir() + eff;
            // Every digit of the number, not only the first two.
            n.Number = DigitsOf(eff.mid(at + 4).section(QLatin1Char('.'), 0, 0));
            const QString dat = JoinPath(medium, eff + QStringLiteral("Net.Dat"));
            QStringList lines;
            if (ReadTextLines(ResolvePath(dat), lines)) {
                n.Info = lines;
                n.Name = lines.value(0);
            }
        }
    } catch (const StoreError& e) {
        failure = e.Message(); // the dialog shows it with the network's info
    }
    // The placeholder is decided before the failure is added. The other way round, the failure
    // would make Info non-empty and the placeholder would be left out.
    if (n.Info.isEmpty()) n.Info << Translate("Die Info konnte nicht abgerufen werden");
    if (!failure.isEmpty()) n.Info << failure;
    return n;
}

void TNetNodeList::DisplayNames(QStringList& list) const {
    for (const TNetNode& n : entries_)
        list << (n.Fragmented  ? n.Name + QStringLiteral("   ") + kFragmented
                 : n.Defective ? n.Name + QStringLiteral("   ") + Translate("Defekt")
                               : n.Name);
}

QStringList ScanNetworkFolder(const QString& folder) {
    if (IsFirstSpreadMedium(folder)) {
        // A first medium offers one network at most: the first folder by name that starts with
        // "net" in either case.
        for (const QString& dir : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (dir.startsWith(QLatin1String("net"), Qt::CaseInsensitive)) return {dir + kFragmented};
        return {};
    }
    QStringList dirs, names;
    ListNetDirs(folder, dirs, names);
    return dirs;
}

void StageNetwork(TdtmDBUpdate& dtm, const TNetNode& network) {
    dtm.CreateStagingArea();
    const QString s = dtm.DbUpdateSourceDir;
    // The members' folders lie beside the network's own. "/x/net12.db/" without its last slash has
    // the path "/x", so member 7 is read from "/x/user7.db". With the slash left on, path() would
    // give the network's own folder.
    const QString parent = QFileInfo(WithoutTrailingSlash(network.Dir)).path();
    FolderDatabase source(s);
    {
        FolderDatabase net(network.Dir, FolderDatabase::Mode::ReadOnly);
        Query members(net, QStringLiteral("SELECT NodeName, NodeCount FROM NETNODE ORDER BY NodeName"));
        members.Open();
        for (; !members.Eof(); members.Next()) {
            const int n = int(members.Fields(1).AsInteger());
            source.Exec(QStringLiteral("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, ?)"),
                        {members.Fields(0).AsString(), n});
            CopyStoreFolder(ResolvePath(parent + QStringLiteral("/user%1.db").arg(n)),
                            s + QStringLiteral("user%1.db").arg(n));
        }
    }
    source.Exec(QStringLiteral("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES (?, ?)"),
                {network.Name, network.Number.toInt()});
    CopyStoreFolder(network.Dir, s + QStringLiteral("net%1.db").arg(network.Number));
}

namespace {

LoadResult loadNetwork(TdtmDBUpdate& dtm, TNetNode network, RunWatch& watch, const QString& medium) {
    LoadResult result;
    if (network.Fragmented) {
        removeReassembly();
        if (RestoreNetDbFromFloppies(medium, TempDir()) != 1) {
            infoBox(watch, Translate("Defragmentierung fehlgeschlagen! Das Laden wird abgebrochen!"));
            removeReassembly();
            result.ok = false;
            result.aborted = true;
            return result;
        }
        // Only now are there files to check. The info taken from the medium is cleared first, so
        // that result.failures tells of the restored database.
        try {
            network.Info.clear();
            ReadTextLines(network.Dir + QStringLiteral("net.dat"), network.Info);
            network.Defective = !CheckNetDatabase(network.Dir, network.Number, network.Info);
        } catch (const StoreError& e) {
            network.Info << e.Message();
            network.Defective = true;
        }
    }
    if (network.Defective) {
        removeReassembly();
        infoBox(watch, Translate("Das Netz ") + " " + network.Name +
                           Translate(" kann nicht geladen werden, da Fehler aufgetreten sind"));
        result.ok = false;
        result.defective = true;
        result.failures = network.Info;
        return result;
    }
    try {
        StageNetwork(dtm, network);
    } catch (const StoreError& e) {
        removeReassembly();
        result.ok = false;
        result.failures << e.Message();
        watch.fb.Error(e.Message(), false);
        return result;
    }
    removeReassembly();
    // The merge works on the staged copies and not on network.Dir, so the reassembled folder can
    // go before it. LoadStagedDatabases runs only after a successful merge; otherwise the merge's
    // own result is handed on, with its failures joined into one message.
    const LoadResult merged = MergeCompleteDb(dtm, dtm.DbUpdateSourceDir, watch);
    if (!merged) {
        if (!merged.failures.isEmpty()) watch.fb.Error(merged.failures.join("\n"), false);
        return merged;
    }
    return LoadStagedDatabases(dtm, true, watch);
}

} // namespace

// The lambda fills result by reference and it is read right after, so this depends on
// RunBesideWindows returning only when the load has ended.
LoadResult LoadNetwork(TdtmDBUpdate& dtm, TNetNode network, RunWatch& watch, const QString& medium) {
    LoadResult result;
    RunBesideWindows([&] { result = loadNetwork(dtm, std::move(network), watch, medium); });
    return result;
}

} // namespace cordavo
