// Store operations killed at any instant: a conversion's swap, a backup and a copy leave the store whole (the
// node there, converted or not; no half-made backup or node), and the next run tidies what a kill left.
// Random kills print their seed; CORDAVO_SEED replays one, CORDAVO_CRASH_RUNS sets the number of runs.
#include "core/base/MainSession.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbSelect.h"
#include "core/db/DbUpdate.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "support/FolderSnapshot.h"
#include "support/NodeStoreFixture.h"
#include "support/OlderStructure.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

const Schema& schema() {
    return SourceSchema(QStringLiteral(CORDAVO_SOURCE_DIR "/data/schema"));
}

// The random kills of one test function: the seed (CORDAVO_SEED or a fresh one) is printed first, so a
// failing run can be replayed.
QRandomGenerator seededRandom() {
    const quint32 seed = qEnvironmentVariableIsSet("CORDAVO_SEED")
                             ? quint32(qEnvironmentVariableIntValue("CORDAVO_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("%s: CORDAVO_SEED=%u", QTest::currentTestFunction(), seed);
    return QRandomGenerator(seed);
}

int crashRuns(int standard) {
    return qEnvironmentVariableIsSet("CORDAVO_CRASH_RUNS")
               ? qEnvironmentVariableIntValue("CORDAVO_CRASH_RUNS")
               : standard;
}

// Folders of Data/ other than the nodes' own ones and the saved catalogues.
QStringList strayFolders(const NodeStoreFixture& fx) {
    QStringList stray;
    for (const QString& d : QDir(fx.DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!QRegularExpression("^(User\\d+\\.DB|SavZdvDB)$").match(d).hasMatch()) stray << d;
    return stray;
}

// Enough rows that a copy takes a while to kill in.
void fillNode(NodeStoreFixture& fx) {
    for (int i = 0; i < 400; ++i)
        fx.ExecIn(1, "INSERT INTO USER (Rufnummer, Status) VALUES (?, 1)", {QString::number(3000 + i)});
}

// A node folder as a copy or backup must be: its database readable and whole with every table of the
// original, and its user.dat naming it.
bool isWholeNode(const QString& folder, const QString& name) {
    if (!QFileInfo::exists(folder + "/user.dat")) return false;
    if (!TestEnvironment::ReadFile(folder + "/user.dat").startsWith(name.toUtf8() + "\n")) return false;
    try {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        return db.QueryValue("PRAGMA integrity_check").toString() == "ok" && db.TableExists("GLOBAL") &&
               db.TableExists("USER") && db.RowCount("USER") == 400;
    } catch (const StoreError&) {
        return false;
    }
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& e : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (e.isDir())
            copyTree(e.filePath(), to + "/" + e.fileName());
        else
            QFile::copy(e.filePath(), to + "/" + e.fileName());
    }
}

} // namespace

class TestDbCrash : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        SetCurrentNode(nullptr);
        SetConversionStepHook({});
    }
    void swapKilledAtStep_data();
    void swapKilledAtStep();
    void swapOfTwoRenamesRecovers_data();
    void swapOfTwoRenamesRecovers();
    void backupKilledAtRandom();
    void copyKilledAtRandom();

private:
    // Runs the child with args; with delayUs >= 0 kills it after that many microseconds. The exit status,
    // -1 when killed.
    static int runChild(const NodeStoreFixture& fx, const QStringList& args, qint64 delayUs = -1);
};

int TestDbCrash::runChild(const NodeStoreFixture& fx, const QStringList& args, qint64 delayUs) {
    QProcess child;
    child.start(CORDAVO_TEST_BIN_DIR "/child_storekill",
                QStringList{QStringLiteral(CORDAVO_PROGRAM_DIR "/"), fx.WorkDirectory()} + args);
    if (!child.waitForStarted()) return -2;
    if (delayUs >= 0) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() / 1000 < delayUs && child.state() == QProcess::Running)
            ;
        child.kill();
    }
    if (!child.waitForFinished(60000)) return -2;
    return child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode();
}

void TestDbCrash::swapKilledAtStep_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("converted");
    QTest::newRow("before the folders trade places") << "swap" << false;
    QTest::newRow("after they traded places") << "swapped" << true;
}

// The next opening finds the node, converted by the killed run or converting it itself, with its rows.
void TestDbCrash::swapKilledAtStep() {
    QFETCH(QString, step);
    QFETCH(bool, converted);
    NodeStoreFixture fx;
    BuildOlderFolder(schema(), {"node", "network"}, NodeStructure(55), fx.NodeDir(1));
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/user.dat", "Eins\n \nDatenbank wurde neu angelegt\n");
    fx.AddCatalogueRow(1, "Eins");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB) VALUES (7)");
    QCOMPARE(runChild(fx, {"convert", step}), -1);
    QVERIFY(QFileInfo::exists(fx.NodeDir(1)));
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)) == Program().Profile().DbStructureVersion, converted);

    ScriptedUserInterface ui;
    QVERIFY(OpenNodeDatabase("Eins"));
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QCOMPARE(StructureVersionOf(fx.NodeDir(1)), Program().Profile().DbStructureVersion);
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(KRMB) FROM KRMB").toString(), QString("7"));
    QCOMPARE(strayFolders(fx), QStringList());
    QCOMPARE(ui.Texts(), QStringList());
}

void TestDbCrash::swapOfTwoRenamesRecovers_data() {
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("killed between the renames") << false;
    QTest::newRow("killed before the backup went") << true;
}

// Where the folders cannot trade places in one step the swap takes two renames; what a kill between them
// or after them leaves is put right at the next opening.
void TestDbCrash::swapOfTwoRenamesRecovers() {
    QFETCH(bool, folderThere);
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB) VALUES (7)");
    const QMap<QString, QByteArray> before = FolderSnapshot(fx.NodeDir(1));
    const QString backup = fx.NodeDir(1) + ".bak-4194304-0";
    QVERIFY(QDir().rename(fx.NodeDir(1), backup));
    if (folderThere) CopyFolderDatabase(backup, fx.NodeDir(1));
    ScriptedUserInterface ui;
    QVERIFY(OpenNodeDatabase("Eins"));
    QCOMPARE(OpenNodePath(), fx.NodeDir(1));
    QCOMPARE(fx.ValueIn(1, "SELECT group_concat(KRMB) FROM KRMB").toString(), QString("7"));
    if (!folderThere) QCOMPARE(FolderSnapshot(fx.NodeDir(1)).keys(), before.keys());
    QCOMPARE(strayFolders(fx), QStringList());
    QCOMPARE(ui.Texts(), QStringList());
}

// Every USER<n>.DB of a backup folder is a whole node; leftovers of a killed run go at the next backup, which
// takes the next number after the whole ones.
void TestDbCrash::backupKilledAtRandom() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fillNode(fx);
    const QString target = fx.Env().Root() + "/backup";
    QElapsedTimer whole;
    whole.start();
    QCOMPARE(runChild(fx, {"backup", target}), 0);
    const qint64 lifeUs = whole.nsecsElapsed() / 1000;
    QRandomGenerator random = seededRandom();
    const int runs = crashRuns(40);
    for (int i = 0; i < runs; ++i) {
        runChild(fx, {"backup", target}, qint64(random.bounded(double(lifeUs))));
        for (const QString& d : QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (d.contains(".part-")) continue;
            QVERIFY2(isWholeNode(target + "/" + d, "Eins"), qPrintable(QString("run %1: %2").arg(i).arg(d)));
        }
    }
    const int before = QDir(target).entryList({"USER*.DB"}, QDir::Dirs).size();
    QCOMPARE(runChild(fx, {"backup", target}), 0);
    QStringList after = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(after.size(), before + 1);
    QVERIFY(after.contains(QString("USER%1.DB").arg(before + 1)));
}

// A killed copy leaves no new node or a whole one, the catalogue and the folders agreeing once the next
// opening has put right what the kill left.
void TestDbCrash::copyKilledAtRandom() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Eins");
    fillNode(fx);
    const QString snapshot = fx.Env().Root() + "/snapshot";
    copyTree(fx.DataDir(), snapshot);
    QElapsedTimer whole;
    whole.start();
    QCOMPARE(runChild(fx, {"copy", "Eins", "Kopie"}), 0);
    const qint64 lifeUs = whole.nsecsElapsed() / 1000;
    QVERIFY(isWholeNode(fx.NodeDir(2), "Kopie"));
    QRandomGenerator random = seededRandom();
    const int runs = crashRuns(40);
    for (int i = 0; i < runs; ++i) {
        const QString where = QString("run %1").arg(i);
        QVERIFY(QDir(fx.DataDir()).removeRecursively());
        copyTree(snapshot, fx.DataDir());
        runChild(fx, {"copy", "Eins", "Kopie"}, qint64(random.bounded(double(lifeUs))));
        {
            ScriptedUserInterface ui;
            QVERIFY2(OpenNodeDatabase("Eins"), qPrintable(where));
            SetCurrentNode(nullptr);
            QVERIFY2(ui.Texts().isEmpty(), qPrintable(where + ": " + ui.Texts().join(" / ")));
        }
        const QStringList rows = fx.CatalogueRows();
        QVERIFY2(rows == QStringList{"Eins=1"} || rows == QStringList({"Eins=1", "Kopie=2"}),
                 qPrintable(where + ": " + rows.join(" ")));
        QVERIFY2(strayFolders(fx).isEmpty(), qPrintable(where + ": " + strayFolders(fx).join(" ")));
        QCOMPARE(QFileInfo::exists(fx.NodeDir(2)), rows.size() == 2);
        if (rows.size() == 2) QVERIFY2(isWholeNode(fx.NodeDir(2), "Kopie"), qPrintable(where));
        QVERIFY2(isWholeNode(fx.NodeDir(1), "Eins"), qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestDbCrash)
#include "tst_dbcrash.moc"
