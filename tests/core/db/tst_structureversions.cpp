// Each program brings node and network databases to its own structure version (56 in cordavo7, 54 in
// cordavo3) and takes one of that version or above as current: opening a node and loading a network convert
// only what lies below it.
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "core/db/LoadDatabases.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowRun.h"

#include <QDir>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

const Schema& schema() {
    return SourceSchema(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
}

const BuildProfile& profileOf(const QString& program) {
    return program == "cordavo3" ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild();
}

bool hasField(const QString& folder, const QString& table, const QString& field) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    for (const FieldDef& f : db.ReadTableDef(table).fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void writeDat(const QString& folder, const QString& file, const QString& name) {
    TestEnvironment::WriteFile(folder + "/" + file, (name + "\n \nNotiz\n").toUtf8());
}

// A store to merge: node "Alt" and network "N1" holding it, both of the given structure version and without
// what the newest structure added.
QString storeOfVersion(const QString& root, int version) {
    const QString s = root + "/store/";
    QDir().mkpath(s);
    {
        FolderDatabase program(Program().ProgramFolder() + "Data", FolderDatabase::Mode::ReadOnly);
        FolderDatabase catalogue(s, FolderDatabase::Mode::Create);
        CopyTable(program, "ZDV", catalogue);
        CopyTable(program, "NET", catalogue);
        catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES ('Alt', 1)");
        catalogue.Exec("INSERT INTO NET (NET_NAME, NET_COUNT) VALUES ('N1', 1)");
    }
    BuildOlderFolder(schema(), {"node", "network"}, NodeStructure(version), s + "User1.DB");
    FolderDatabase(s + "User1.DB").Exec("UPDATE GLOBAL SET QMX_VERS = 5, NETZ = '1'");
    writeDat(s + "User1.DB", "user.dat", "Alt");
    BuildOlderFolder(schema(), {"network"}, NetworkStructure(version), s + "Net1.DB");
    FolderDatabase(s + "Net1.DB").Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Alt', 1)");
    writeDat(s + "Net1.DB", "net.dat", "N1");
    return s;
}

} // namespace

class TestStructureVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingConvertsBelowTheProgramsVersion_data();
    void openingConvertsBelowTheProgramsVersion();
    void networkLoadConvertsBelowTheProgramsVersion_data();
    void networkLoadConvertsBelowTheProgramsVersion();
};

void TestStructureVersions::openingConvertsBelowTheProgramsVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("after");
    QTest::newRow("cordavo3 keeps 54") << "cordavo3" << 54 << 54;
    QTest::newRow("cordavo7 converts 54") << "cordavo7" << 54 << 56;
    QTest::newRow("cordavo3 converts 53") << "cordavo3" << 53 << 54;
    QTest::newRow("cordavo3 keeps 55") << "cordavo3" << 55 << 55;
    QTest::newRow("cordavo7 converts 55") << "cordavo7" << 55 << 56;
}

// The node opened and every other node of the catalogue: converted when below the version, else left whole.
void TestStructureVersions::openingConvertsBelowTheProgramsVersion() {
    QFETCH(QString, program);
    QFETCH(int, version);
    QFETCH(int, after);
    NodeStoreFixture fx(profileOf(program));
    ScriptedUserInterface ui;
    for (int n : {1, 2}) {
        BuildOlderFolder(schema(), {"node", "network"}, NodeStructure(version), fx.NodeDir(n));
        FolderDatabase(fx.NodeDir(n)).Exec("UPDATE GLOBAL SET QMX_VERS = 5");
        writeDat(fx.NodeDir(n), "user.dat", QString("Alt%1").arg(n));
        fx.AddCatalogueRow(n, QString("Alt%1").arg(n));
    }
    const bool converted = after != version;
    QCOMPARE(OpenNodeDatabase("Alt1"), true);
    for (int n : {1, 2}) {
        QCOMPARE(fx.ValueIn(n, "SELECT dbVers FROM GLOBAL").toInt(), after);
        // What the newest structure added is there only when converted.
        QCOMPARE(hasField(fx.NodeDir(n), "GLOBAL", "Eco_Mode"), converted);
    }
    SetCurrentNode(nullptr);
}

void TestStructureVersions::networkLoadConvertsBelowTheProgramsVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("after");
    QTest::newRow("cordavo3 converts 53") << "cordavo3" << 53 << 54;
    QTest::newRow("cordavo3 only registers 54") << "cordavo3" << 54 << 54;
    QTest::newRow("cordavo7 converts 54") << "cordavo7" << 54 << 56;
}

// A staged network and its node below the version are converted on the way in; of the version they are only
// registered, with what they hold.
void TestStructureVersions::networkLoadConvertsBelowTheProgramsVersion() {
    QFETCH(QString, program);
    QFETCH(int, version);
    QFETCH(int, after);
    NodeStoreFixture fx(profileOf(program));
    ScriptedUserInterface ui;
    const QString source = storeOfVersion(fx.Env().Root(), version);
    TdtmDBUpdate dtm(Program().Profile());
    QCOMPARE(dtm.DbStructureVersion, profileOf(program).DbStructureVersion);
    WindowRun run;
    const LoadResult merged = MergeCompleteDb(dtm, source, run.watch);
    QVERIFY2(merged.ok, qPrintable(merged.failures.join("\n")));
    const LoadResult loaded = LoadStagedDatabases(dtm, true, run.watch);
    QVERIFY2(loaded.ok, qPrintable(loaded.failures.join("\n")));
    QCOMPARE(fx.CatalogueRows(), QStringList{"Alt=1"});
    const QString net = fx.DataDir() + "Net1.DB";
    FolderDatabase db(net, FolderDatabase::Mode::ReadOnly);
    QCOMPARE(db.QueryValue("SELECT dbVers FROM NETGLOB").toInt(), after);
    QCOMPARE(db.QueryValue("SELECT NodeName FROM NETNODE").toString(), QString("Alt"));
    const bool converted = after != version;
    QCOMPARE(hasField(net, "NETNODE", "NodeStatus"), converted);
    QCOMPARE(fx.ValueIn(1, "SELECT dbVers FROM GLOBAL").toInt(), after);
    QCOMPARE(hasField(fx.NodeDir(1), "GLOBAL", "Eco_Mode"), converted);
}

QTEST_GUILESS_MAIN(TestStructureVersions)
#include "tst_structureversions.moc"
