// Spreading a network over small removable media (folders mounted at one place, changed when the user is
// asked) and loading it back, and networks offered by a folder: a missing member makes one defective.
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/LoadDatabases.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "support/FolderSnapshot.h"
#include "support/NodeStoreFixture.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

void writeDat(const QString& folder, const QString& file, const QString& name) {
    TestEnvironment::WriteFile(folder + "/" + file, (name + "\n \nNotiz\nDatum : 01.02.03\n").toUtf8());
}

// Network 12 "Ring" with members Ost (4) and West (5) in folder.
void network(const QString& folder, bool withWest = true) {
    QDir().mkpath(folder);
    for (int n : {4, 5}) {
        if (n == 5 && !withWest) continue;
        const QString node = folder + QString("User%1.DB").arg(n);
        CopyFolderDatabase(ProgramFolder() + "Data/Empty", node);
        writeDat(node, "user.dat", n == 4 ? "Ost" : "West");
        TestEnvironment::WriteFile(node + "/DELTA.ZDV", QByteArray(20000 * n, 'x'));
    }
    const QString net = folder + "Net12.DB";
    CopyFolderDatabase(ProgramFolder() + "Data/Empty", net);
    writeDat(net, "net.dat", "Ring");
    FolderDatabase db(net);
    db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Ost', 4, 1), ('West', 5, 1)");
    db.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (4, 5, '1')");
}

// The media: folders media/<k>; the mount point is a link the user "changes" when asked. Saving takes a fresh
// medium at every prompt; reading inserts the media in the given order, one per prompt.
class MediaUi : public ScriptedUserInterface {
public:
    MediaUi(const QString& root) : root_(root) { mount(1); }
    QString Mount() const { return root_ + "/mount"; }
    void mount(int k) {
        QDir().mkpath(root_ + QString("/media/%1").arg(k));
        QFile::remove(Mount());
        QFile::link(root_ + QString("/media/%1").arg(k), Mount());
    }
    QList<int> readOrder;
    QStringList prompts;
    int ShowMessage(const MessageRequest& request) override {
        static const QRegularExpression nr("NR (\\d+)");
        const auto m = nr.match(request.text);
        if (request.buttons == (BtnOk | BtnCancel) && m.hasMatch()) {
            prompts << request.text;
            if (request.text.contains("leere"))
                mount(m.captured(1).toInt());
            else if (!readOrder.isEmpty())
                mount(readOrder.takeFirst());
            else
                return BtnCancel;
            return BtnOk;
        }
        if (request.buttons == (BtnYes | BtnNo)) return BtnYes;
        return ScriptedUserInterface::ShowMessage(request);
    }

private:
    QString root_;
};

} // namespace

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
};

void TestDiskInterface::parseDiskId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("disk");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << "2_Ring_17.12.26_56" << true << 2 << "Ring"
                           << "56";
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
    if (!ok) return;
    QTEST(number, "disk");
    QTEST(name, "name");
    QTEST(version, "version");
}

void TestDiskInterface::networkSpreadAndReadBackInWrongOrder() {
    NodeStoreFixture fx;
    MediaUi ui(fx.Env().Root());
    const QString source = fx.Env().Root() + "/src/";
    network(source);
    QList<TFileRec> files;
    BuildFileList(files, source, true, source);
    qint64 biggest = 0;
    for (const TFileRec& f : files)
        biggest = std::max(biggest, f.FileSize);
    const int disks = SaveNetworkToFloppies(source + "Net12.DB", 12, "Ring", biggest + 30000, ui.Mount());
    QVERIFY2(disks >= 3, qPrintable(QString::number(disks)));
    QCOMPARE(ui.prompts.size(), disks);

    // Read back: medium 1 in, then the others in the wrong order before the right ones.
    ui.mount(1);
    ui.prompts.clear();
    const QStringList offered = ScanNetworkFolder(ui.Mount());
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered[0].endsWith("_FRAGMENTED"));
    const TNetNodeList list(ui.Mount(), offered);
    QStringList shown;
    list.DisplayNames(shown);
    QCOMPARE(shown, QStringList{"Ring   _FRAGMENTED"});
    QCOMPARE(list.At(0).Number, QString("12"));
    for (int k = disks; k >= 2; --k)
        ui.readOrder << k;
    for (int k = 2; k <= disks; ++k)
        ui.readOrder << k;
    const QString target = fx.Env().Root() + "/back/";
    QCOMPARE(RestoreNetDbFromFloppies(ui.Mount(), target), 1);
    QVERIFY(ui.prompts.size() > disks - 1);
    // Folder names are compared without regard to case, as the store looks them up.
    auto lower = [](const QMap<QString, QByteArray>& files) {
        QMap<QString, QByteArray> out;
        for (auto it = files.begin(); it != files.end(); ++it)
            out.insert(it.key().toLower(), it.value());
        return out;
    };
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

void TestDiskInterface::oversizedFileIsRefusedBeforeAnyMedium() {
    NodeStoreFixture fx;
    MediaUi ui(fx.Env().Root());
    const QString source = fx.Env().Root() + "/src/";
    network(source);
    QCOMPARE(SaveNetworkToFloppies(source + "Net12.DB", 12, "Ring", 90000, ui.Mount()), -1);
    QVERIFY(ui.prompts.isEmpty());
    QVERIFY(MediumIsEmpty(ui.Mount()));
}

void TestDiskInterface::networkWithMissingMemberIsDefective() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString folder = fx.Env().Root() + "/nets/";
    network(folder, false);
    QDir().mkpath(folder + "Net3.DB"); // no net.dat: not offered
    const QStringList offered = ScanNetworkFolder(folder);
    QCOMPARE(offered, QStringList{"Net12.DB"});
    TNetNodeList list(folder, offered);
    QVERIFY(list.At(0).Defective);
    QCOMPARE(list.At(0).Name, QString("Ring"));
    QVERIFY(list.At(0).Info.contains("Gefundene Fehler Ausgabe =>>"));
    QVERIFY(list.At(0).Info.last().contains("USER5"));

    // Loading it reports and leaves the store alone.
    TdtmDBUpdate dtm;
    const LoadResult result = LoadNetwork(dtm, list.At(0));
    QVERIFY(!result.ok);
    QVERIFY(fx.CatalogueRows().isEmpty());
    QVERIFY(ui.Texts().join("\n").contains("kann nicht geladen werden"));
}

void TestDiskInterface::soundNetworkLoadsWithItsMembers() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(4, "Ost");
    const QString folder = fx.Env().Root() + "/nets/";
    network(folder);
    TNetNodeList list(folder, ScanNetworkFolder(folder));
    QVERIFY(!list.At(0).Defective);
    TdtmDBUpdate dtm;
    const LoadResult result = LoadNetwork(dtm, list.At(0));
    QVERIFY2(result.ok, qPrintable(result.failures.join("\n")));
    QCOMPARE(fx.CatalogueRows(), QStringList({"Ost=4", "Ost_0=5", "West=6"}));
    FolderDatabase net(fx.DataDir() + "Net12.DB", FolderDatabase::Mode::ReadOnly);
    QCOMPARE(net.QueryValue("SELECT \"FROM\" || '>' || \"TO\" FROM QUER").toString(), QString("5>6"));
    QCOMPARE(fx.ValueIn(6, "SELECT NETZ FROM GLOBAL").toString(), QString("12"));
}

QTEST_GUILESS_MAIN(TestDiskInterface)
#include "tst_diskinterface.moc"
