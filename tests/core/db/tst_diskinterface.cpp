// Spreading a network over small removable media (folders mounted at one place, changed when the user is
// asked) and loading it back, and networks offered by a folder: a missing member makes one defective.
#include "core/base/Settings.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/LoadDatabases.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "support/FolderSnapshot.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/RemovableMedia.h"
#include "support/ScriptedUserInterface.h"
#include "support/UiSaveState.h"
#include "support/WindowFeedback.h"
#include "support/WindowRun.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Spreads networks and node backups over simulated media or into plain folders, loads them back
// and compares the result with the source. In the media tests the scripted user interface records
// each request for a medium in prompts, and readOrder sets which medium goes in next. The tests
// that touch files build their own store fixture, so only the current node has to be reset between
// them.
class TestDiskInterface : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetCurrentNode(nullptr); }
    void parseDiskId_data();
    void parseDiskId();
    void networkSpreadAndReadBackInWrongOrder();
    void oversizedFileIsRefusedBeforeAnyMedium();
    void networkWithMissingMemberIsDefective();
    void soundNetworkLoadsWithItsMembers();
    void nodeBackupSpreadOverMediaLoadsBack();
    void mediumInUseLetsASmallerDatabaseGoFirst();
    void networkBackupIntoAFolderAndOntoMedia();
};

// Ids that parse carry disk number, name, date and version joined by "_". The rejected rows lack
// some of these fields, even where a valid number comes first.
void TestDiskInterface::parseDiskId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("disk");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << "2_Ring_17.12.26_56" << true << 2 << "Ring"
                           << "56";
    // The name may itself contain "_", so the number has to be split off from the left and date
    // and version from the right: this id gives 1, "Hansa_0" and "55".
    QTest::newRow("name with _") << "1_Hansa_0_17.12.2026_55" << true << 1 << "Hansa_0"
                                 << "55";
    QTest::newRow("ends with _") << "1_Ring_" << false << 0 << ""
                                 << "";
    QTest::newRow("no _") << "Ring" << false << 0 << ""
                          << "";
    QTest::newRow("starts with only _") << "_Ring" << false << 0 << ""
                                        << "";
}

void TestDiskInterface::parseDiskId() {
    QFETCH(QString, id);
    QFETCH(bool, ok);
    int number = 0;
    QString name, version;
    QCOMPARE(ParseDiskId(id, number, name, version), ok);
    // What the output arguments hold after a rejected id is not checked, so callers must not rely
    // on it.
    if (!ok) return;
    QTEST(number, "disk");
    QTEST(name, "name");
    QTEST(version, "version");
}

void TestDiskInterface::networkSpreadAndReadBackInWrongOrder() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    const QString source = fx.Env().Root() + "/src/";
    WriteRingNetwork(source);
    QList<TFileRec> files;
    BuildFileList(files, source, true, source);
    qint64 biggest = 0;
    // A file has to fit on one medium, so the medium size is derived from the largest file; the
    // extra 30000 bytes leave some room beside it.
    for (const TFileRec& f : files)
        biggest = std::max(biggest, f.FileSize);
    const int disks =
        SaveNetworkToFloppies(source + "Net12.DB", 12, "Ring", biggest + 30000, ui.Mount(), Shown());
    // At least three media are needed for a wrong order below: with two, both loops would queue
    // just medium 2. The return value is the number of media written, and each of them, the first
    // included, was asked for once.
    QVERIFY2(disks >= 3, qPrintable(QString::number(disks)));
    QCOMPARE(ui.prompts.size(), disks);

    // Read back: medium 1 in, then the others in the wrong order before the right ones.
    ui.mount(1);
    // Forget the requests made while saving, so that the count checked after the restore covers
    // reading alone.
    ui.prompts.clear();
    const QStringList offered = ScanNetworkFolder(ui.Mount());
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered[0].endsWith("_FRAGMENTED"));
    const TNetNodeList list(ui.Mount(), offered);
    QStringList shown;
    list.DisplayNames(shown);
    QCOMPARE(shown, QStringList{"Ring   _FRAGMENTED"});
    QCOMPARE(list.At(0).Number, QString("12"));
    // With three media the queue becomes 3, 2, 2, 3.
    for (int k = disks; k >= 2; --k)
        ui.readOrder << k;
    for (int k = 2; k <= disks; ++k)
        ui.readOrder << k;
    const QString target = fx.Env().Root() + "/back/";
    QCOMPARE(RestoreNetDbFromFloppies(ui.Mount(), target), 1);
    // Reading in the right order needs one request for each medium after the first, that is disks
    // - 1. More requests than that show that a wrong medium was turned away and asked for again.
    QVERIFY(ui.prompts.size() > disks - 1);
    // Folder names are compared without regard to case, as the store looks them up.
    auto lower = [](const QMap<QString, QByteArray>& files) {
        QMap<QString, QByteArray> out;
        for (auto it = files.begin(); it != files.end(); ++it)
            out.insert(it.key().toLower(), it.value());
        return out;
    };
    // Equal key lists prove that no file is missing or added. This has to come before the content
    // loop, where a missing file would read as an empty array and could match an empty original.
    QCOMPARE(lower(FolderSnapshot(target + "net1.DB")).keys(), lower(FolderSnapshot(source)).keys());
    const auto back = lower(FolderSnapshot(target + "net1.DB")), original = lower(FolderSnapshot(source));
    for (auto it = original.begin(); it != original.end(); ++it)
        if (!it.key().endsWith("tables.sqlite"))
            QVERIFY2(back.value(it.key()) == it.value(), qPrintable(it.key()));
    // The databases were copied as snapshots: their rows are the source's.
    FolderDatabase net(target + "net1.DB/Net12.db", FolderDatabase::Mode::ReadOnly);
    QCOMPARE(net.QueryValue("SELECT group_concat(NodeName || NodeCount) FROM NETNODE").toString(),
             QString("Ost4,West5"));
    QCOMPARE(net.QueryValue("SELECT count(*) FROM QUER").toInt(), 1);
}

// The limit of 90000 bytes lies below the 100000-byte DELTA.ZDV of the ring network. The save
// returns -1 before the first request, so the user does not start feeding media for a set that
// cannot be completed.
void TestDiskInterface::oversizedFileIsRefusedBeforeAnyMedium() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    const QString source = fx.Env().Root() + "/src/";
    WriteRingNetwork(source);
    QCOMPARE(SaveNetworkToFloppies(source + "Net12.DB", 12, "Ring", 90000, ui.Mount(), Shown()), -1);
    QVERIFY(ui.prompts.isEmpty());
    QVERIFY(MediumIsEmpty(ui.Mount()));
}

void TestDiskInterface::networkWithMissingMemberIsDefective() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString folder = fx.Env().Root() + "/nets/";
    // Passing false writes the network without one member; the defect text checked below names
    // USER5.
    WriteRingNetwork(folder, false);
    QDir().mkpath(folder + "Net3.DB"); // no net.dat: not offered
    const QStringList offered = ScanNetworkFolder(folder);
    QCOMPARE(offered, QStringList{"Net12.DB"});
    TNetNodeList list(folder, offered);
    QVERIFY(list.At(0).Defective);
    QCOMPARE(list.At(0).Name, QString("Ring"));
    // Info is a list of lines and contains() compares whole entries, so the heading must stand as
    // a line of its own, with the missing member in the last line.
    QVERIFY(list.At(0).Info.contains("Gefundene Fehler Ausgabe =>>"));
    QVERIFY(list.At(0).Info.last().contains("USER5"));

    // Loading it reports and leaves the store alone.
    TdtmDBUpdate dtm(Program().Profile());
    WindowRun run;
    // The defective entry is still handed to the loader on purpose: LoadNetwork has to refuse it
    // by itself, with a message and without a catalogue row.
    const LoadResult result = LoadNetwork(dtm, list.At(0), run.watch);
    QVERIFY(!result.ok);
    QVERIFY(fx.CatalogueRows().isEmpty());
    QVERIFY(ui.Texts().join("\n").contains("kann nicht geladen werden"));
}

void TestDiskInterface::soundNetworkLoadsWithItsMembers() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    // Occupies number 4 and the name Ost, both of which the incoming network uses. Its members Ost
    // 4 and West 5 therefore come in as Ost_0 5 and West 6.
    fx.AddNode(4, "Ost");
    const QString folder = fx.Env().Root() + "/nets/";
    WriteRingNetwork(folder);
    TNetNodeList list(folder, ScanNetworkFolder(folder));
    QVERIFY(!list.At(0).Defective);
    TdtmDBUpdate dtm(Program().Profile());
    WindowRun run;
    const LoadResult result = LoadNetwork(dtm, list.At(0), run.watch);
    QVERIFY2(result.ok, qPrintable(result.failures.join("\n")));
    QCOMPARE(fx.CatalogueRows(), QStringList({"Ost=4", "Ost_0=5", "West=6"}));
    FolderDatabase net(fx.DataDir() + "Net12.DB", FolderDatabase::Mode::ReadOnly);
    // Rows that refer to members by number have to follow the renumbering, or 4 would now mean the
    // Ost that was in the store before. Network number 12 was free and is kept, also in the
    // member's NETZ.
    QCOMPARE(net.QueryValue("SELECT \"FROM\" || '>' || \"TO\" FROM QUER").toString(), QString("5>6"));
    QCOMPARE(fx.ValueIn(6, "SELECT NETZ FROM GLOBAL").toString(), QString("12"));
}

namespace {
// Size in bytes of the database file in a node folder; QFileInfo gives 0 if there is no such file.
qint64 tablesSize(const QString& folder) {
    return QFileInfo(FolderDatabase::FileIn(folder)).size();
}
} // namespace

void TestDiskInterface::nodeBackupSpreadOverMediaLoadsBack() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    fx.AddNode(1, "Eins");
    const QByteArray journal(120000, 'j');
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", journal);
    // Either file fits on a medium, but both together do not once the smaller exceeds 30000 bytes.
    // With tables of 100000 bytes, for example, a medium holds 150000 while the two files need
    // 220000.
    ui.Use(std::max<qint64>(tablesSize(fx.NodeDir(1)), journal.size()) + 30000);
    const BackupResult backup = BackupDatabases(AdminDialog().ctx(), {"Eins"}, ui.Mount());
    QCOMPARE(backup.copied, QStringList{"Eins"});
    const int media = int(ui.prompts.size());
    QVERIFY2(media >= 2, qPrintable(QString::number(media)));
    QCOMPARE(ui.Texts().last(), QString("Datenbanksicherung beendet."));

    // The load dialog's search shows the node from medium 1; loading asks for the others.
    ui.mount(1);
    TSuchKnotenList found;
    QStringList names, dirs;
    WindowRun run;
    QVERIFY(found.Search(ui.Mount(), false, names, dirs, TSuchKnotenList::Nodes, run.fb));
    QCOMPARE(found.Count(), 1);
    QCOMPARE(found.At(0)->Name, QString("Eins"));
    QVERIFY(!found.At(0)->Defective);
    // The wrong media first: each is refused until the right one is in.
    for (int k = media; k >= 2; --k)
        ui.readOrder << k;
    for (int k = 2; k <= media; ++k)
        ui.readOrder << k;
    found.MarkAll();
    TdtmDBUpdate dtm(Program().Profile());
    // LoadMarked has to run first: it fetches the marked nodes, and LoadStagedDatabases then
    // enters what was staged through the same dtm into the store.
    QVERIFY(found.LoadMarked(dtm, run.watch));
    LoadStagedDatabases(dtm, false, run.watch);
    // The original Eins is still in the store, so its backup comes in under a new name and the
    // next free number.
    QCOMPARE(fx.CatalogueRows(), QStringList({"Eins=1", "Eins_0=2"}));
    // The journal returns byte for byte, with no rename command added to it although the node is
    // now called Eins_0.
    QCOMPARE(TestEnvironment::ReadFile(fx.NodeDir(2) + "/DELTA.ZDV"), journal);
    QCOMPARE(fx.ValueIn(2, "SELECT QMX_VERS FROM GLOBAL").toInt(), 7);
}

void TestDiskInterface::mediumInUseLetsASmallerDatabaseGoFirst() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    PrepareMediumInUse(fx, ui);
    // The answer is queued before the call because the question comes up while BackupDatabases is
    // running.
    ui.AnswerButton(BtnCancel); // no empty medium at hand
    const BackupResult result = BackupDatabases(AdminDialog().ctx(), {"Gross", "Klein"}, ui.Mount());
    // Klein is saved although it stands after Gross in the list: refusing an empty medium drops
    // the large database but not the smaller one that still fits. The run counts as cancelled all
    // the same.
    QCOMPARE(result.copied, QStringList{"Klein"});
    QVERIFY(result.cancelled);
    QVERIFY(ui.Texts().contains(
        "Nicht genügend Speicherplatz auf der Diskette. Legen Sie eine leere Diskette ein."));
    QCOMPARE(ui.Texts().last(), QString("Datenbanksicherung abgebrochen."));
    QCOMPARE(TestEnvironment::ReadFile(ui.Mount() + "/USER1.DB/user.dat").left(5), QByteArray("Klein"));
    QVERIFY(ui.prompts.isEmpty());
}

void TestDiskInterface::networkBackupIntoAFolderAndOntoMedia() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    WriteRingNetwork(fx.DataDir());
    {
        // The inner scope closes the catalogue before the save opens it.
        FolderDatabase catalogue(fx.DataDir());
        catalogue.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('Ring', 12)");
    }
    fx.AddCatalogueRow(4, "Ost");
    fx.AddCatalogueRow(5, "West");
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    // The same target without and with a trailing slash: the second save takes the next free
    // folder, net2.DB, and leaves net1.DB in place.
    QVERIFY(SaveNetDatabase(Program(), "Ring", target, Shown()));
    QVERIFY(SaveNetDatabase(Program(), "Ring", target + "/", Shown()));
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"net1.DB", "net2.DB"}));
    QCOMPARE(ui.Texts().last(), QString("Das Netz wurde erfolgreich gesichert."));
    TNetNodeList saved(target + "/net2.DB/", ScanNetworkFolder(target + "/net2.DB/"));
    QCOMPARE(saved.Count(), 1);
    QVERIFY2(!saved.At(0).Defective, qPrintable(saved.At(0).Info.join("\n")));
    QCOMPARE(TestEnvironment::ReadFile(target + "/net2.DB/User5.db/DELTA.ZDV").size(), 100000);
    // The copy put together in the temporary folder must be gone after a save.
    QVERIFY(!QDir(TempDir() + "net1.DB").exists());

    // Onto media too small for it: spread, and medium 1 offers it.
    ui.Use(150000);
    QVERIFY(SaveNetDatabase(Program(), "Ring", ui.Mount(), Shown()));
    QVERIFY(ui.prompts.size() >= 2);
    QCOMPARE(ui.Texts().last(), QString("Das Netz wurde erfolgreich gesichert"));
    ui.mount(1);
    QCOMPARE(ScanNetworkFolder(ui.Mount()), QStringList{"net1.DB_FRAGMENTED"});

    // A network the catalogue does not hold is reported; nothing is written.
    QVERIFY(!SaveNetDatabase(Program(), "Nichts", target, Shown()));
    // Still the two folders of the earlier saves: the refused one left no empty net3.DB behind.
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

QTEST_GUILESS_MAIN(TestDiskInterface)
#include "tst_diskinterface.moc"
