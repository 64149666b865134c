// The batch that removes a node's cordless configuration from the PBX, on a stub template set whose
// templates write their own number.
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/generate/DeleteBatch.h"
#include "core/generate/Generators.h"
#include "platform/store/FolderDatabase.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The fixture's node in the catalogue of its working directory.
void addToCatalogue(const QString& name) {
    FolderDatabase program(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data"), FolderDatabase::Mode::ReadOnly);
    FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::Create);
    if (!catalogue.TableExists("ZDV")) CopyTable(program, "ZDV", catalogue);
    catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, 1)", {name});
}

} // namespace

class TestDeleteBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ParseSwitches({"/NOWTS"}); }
    void subscribersThenMastersThenBoards_data();
    void subscribersThenMastersThenBoards();
    void cancelledFileChoiceWritesNothing();
    void openNodeKeepsItsNumbering_data();
    void openNodeKeepsItsNumbering();
    void aReadOnlyNodeIsNotWritten();
};

void TestDeleteBatch::subscribersThenMastersThenBoards_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("comment");
    QTest::newRow("german") << 0
                            << "/* ACHTUNG: Dieser Stapel loescht die gesamte Cordless-Konfiguration der "
                               "Anlage Knoten_1 in der Pexon. */";
    QTest::newRow("english") << 1
                             << "/* WARNING: this batch deletes the whole cordless configuration of node "
                                "Knoten_1 in the PBX. */";
}

void TestDeleteBatch::subscribersThenMastersThenBoards() {
    QFETCH(int, language);
    QFETCH(QString, comment);
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    fx.Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    fx.WriteStubTemplates();
    addToCatalogue("Knoten-1");
    fx.AddBoard(1, "71", {}, 1);
    fx.Exec("UPDATE KRMB SET Daten_VLV_Anz = 102 WHERE KRMB = 1");
    fx.AddBoard(2, "72", {}, 0);
    fx.Exec("UPDATE USER SET Master = 1 WHERE Rufnummer = '7999'");
    fx.AddSubscriber("7101", 1, 5, 1, 1);     // master
    fx.AddSubscriber("7102", 1, 5, 0, 1);     // its slave
    fx.AddSubscriber("7103", 1, 6, 1, 0);     // never generated
    fx.AddSubscriber("7104", 1, 7, 1, 16385); // deleted, removal pending
    const QString file = fx.Env().Root() + "/del.amo";
    QCOMPARE(WriteDeleteBatch("Knoten-1", file, request), kDeleteBatchWritten);
    const QStringList lines = StubNodeFixture::Lines(file);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), comment);
    // The slave, then the masters (the registration subscriber 7999 has no port and no board), then the
    // generated board: its extension links (124), the link block (97) and the extension part.
    const QStringList expected{"T50", "T68", "T46", "T68", "T47", "T124", "T97"};
    QCOMPARE(lines.mid(1, expected.size()), expected);
    QVERIFY(lines.size() > expected.size() + 1); // the extension part of the board
    QVERIFY(ui.Messages().isEmpty());            // a given file name is written without a word
    QVERIFY(!QFile::exists(file + ".part"));
}

void TestDeleteBatch::cancelledFileChoiceWritesNothing() {
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    addToCatalogue("Knoten1");
    ui.AnswerText(QString(), false);
    QCOMPARE(WriteDeleteBatch("Knoten1", QString(), request), kDeleteBatchCancelled);
    const QString chosen = fx.Env().Root() + "/DEL_Knoten1.amo";
    ui.AnswerText(chosen);
    QCOMPARE(WriteDeleteBatch("Knoten1", QString(), request), kDeleteBatchWritten);
    QVERIFY(QFile::exists(chosen));
    QVERIFY(ui.Texts().last().endsWith(chosen));
}

void TestDeleteBatch::openNodeKeepsItsNumbering_data() {
    QTest::addColumn<bool>("openNodeVirtual");
    QTest::addColumn<int>("deletedNodeVirtual");
    QTest::newRow("open plain, deleted overlapping") << false << 1;
    QTest::newRow("open overlapping, deleted plain") << true << 0;
}

// Writing another node's delete batch must not switch the open node's numbering.
void TestDeleteBatch::openNodeKeepsItsNumbering() {
    QFETCH(bool, openNodeVirtual);
    QFETCH(int, deletedNodeVirtual);
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    fx.WriteStubTemplates();
    fx.Exec("UPDATE GLOBAL SET NUNP_ACTIVE = ?", {deletedNodeVirtual});
    addToCatalogue("Knoten2");
    fx.Session().VirtualNumbering = openNodeVirtual;
    const quint32 switches = Program().SwitchWord();
    QCOMPARE(WriteDeleteBatch("Knoten2", fx.Env().Root() + "/del.amo", request), kDeleteBatchWritten);
    QCOMPARE(fx.Session().VirtualNumbering, openNodeVirtual);
    QCOMPARE(Program().SwitchWord(), switches);
}

// The dial-plan counting of an overlapping plan happens in the node's tables: on a node held read-only it is
// undone, and the batch is the same as on a writable node.
void TestDeleteBatch::aReadOnlyNodeIsNotWritten() {
    StubNodeFixture fx;
    ScriptedUserInterface ui;
    GenerationRequest request = AskingRequest();
    fx.Session().VirtualNumbering = true;
    fx.WriteStubTemplates();
    fx.Exec("UPDATE GLOBAL SET NUNP_ACTIVE = 1");
    addToCatalogue("Knoten3");
    fx.AddBoard(1, "71", {}, 1);
    fx.AddSubscriber("7101", 1, 5, 1, 1);
    fx.AddSubscriber("7102", 1, 6, 1, 1);
    fx.Exec("UPDATE USER SET WABE = '3' WHERE Rufnummer IN ('7101', '7102')");
    const QString database = FolderDatabase::FileIn(fx.NodeDir());
    const QByteArray before = TestEnvironment::ReadFile(database);
    fx.Session().SetReadOnly(true);
    const QString locked = fx.Env().Root() + "/locked.amo";
    QCOMPARE(WriteDeleteBatch("Knoten3", locked, request), kDeleteBatchWritten);
    QCOMPARE(TestEnvironment::ReadFile(database), before);
    fx.Session().SetReadOnly(false);
    const QString writable = fx.Env().Root() + "/writable.amo";
    QCOMPARE(WriteDeleteBatch("Knoten3", writable, request), kDeleteBatchWritten);
    QVERIFY(TestEnvironment::ReadFile(database) != before);  // a writable node keeps its counts
    QVERIFY(StubNodeFixture::Lines(locked).contains("T69")); // a station's last number left its group
    QCOMPARE(StubNodeFixture::Lines(locked), StubNodeFixture::Lines(writable));
}

QTEST_GUILESS_MAIN(TestDeleteBatch)
#include "tst_deletebatch.moc"
