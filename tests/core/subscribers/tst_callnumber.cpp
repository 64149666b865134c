// A subscriber's new call number: the checks of the typed number, the renaming with its journal on the
// shipped templates (German and English, with and without virtual numbering) and the station counts, and
// the refusals that leave everything as it was. Set CORDAVO_WRITE_GOLDEN=1 to write the expected journals
// again after a wanted change.
#include "core/base/ProgramContext.h"
#include "core/boards/VirtualNodes.h"
#include "core/subscribers/CallNumberChange.h"
#include "platform/store/FolderDatabase.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Qt Test calls init() and cleanup() around each data row, so a row starts with a new node and
// cannot see what the one before changed. The test then fills the node with FillNode().
class TestCallNumber : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedNumbers_data();
    void typedNumbers();
    void renameJournals_data();
    void renameJournals();
    void stationCountsFollow_data();
    void stationCountsFollow();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();

private:
    // Board 1 (generated, deregistration number 3399); 4001 master with slave 5001 on port 88, 4002 never
    // generated on port 89, 3399 the deregistration subscriber on port 152. Under virtual numbering the
    // numbers carry the access code 81 of a virtual node serving group 3, with their station rows.
    void FillNode(int language, bool virtualNumbering);
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    // A missing journal and an empty one both give an empty array. Where the difference matters, a
    // test has to ask for the file itself.
    QByteArray JournalBytes() const {
        QFile file(node_->NodeFile("DELTA.ZDV"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Comparing the raw file catches a change in any table, not just in those a query would look
    // at.
    QByteArray DatabaseBytes() const {
        QFile file(FolderDatabase::FileIn(node_->NodeDir()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives the station rows as number:group:count in the order of the numbers, for example
    // "4001:3:1,5001:3:2". The inner SELECT sorts, so the text does not depend on the order of
    // insertion.
    QString Stations() {
        return Value("SELECT group_concat(WABENo || ':' || WABE || ':' || STNCount, ',') FROM (SELECT * FROM "
                     "WabeNUN ORDER BY WABENo)")
            .toString();
    }
    static QString Golden(const QString& name) {
        return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/subscribers/golden/") + name;
    }

    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// The user interface is made before the node and, in cleanup(), released after it, so it is there
// for the node's whole life. The members alone would be destroyed in the other order.
void TestCallNumber::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
}

void TestCallNumber::cleanup() {
    node_.reset();
    ui_.reset();
}

void TestCallNumber::FillNode(int language, bool virtualNumbering) {
    // The code goes in front of the numbers: 4001 becomes 814001. Without virtual numbering it is
    // empty, and the same lines build the plain numbers.
    const QString code = virtualNumbering ? "81" : "";
    node_->Exec("DELETE FROM USER");
    node_->Exec("DELETE FROM KRMB");
    // The node starts with status 1, so the 2 expected after a change shows that it was flagged.
    // Language 0 is German, 1 English.
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?, NUNP_ACTIVE = ?, WABE = '3', VLV_WABE = '5', Status = 1",
                {language, virtualNumbering ? 1 : 0});
    node_->AddBoard(1, code + "31", {}, 1);
    node_->Exec("UPDATE KRMB SET Comm_Anz = 216, DEREG_NR = ? WHERE KRMB = 1", {code + "3399"});
    // The arguments after the number are board, port, master flag and status. 4001 and 5001 share
    // port 88, which makes them master and slave; status 0 marks 4002 as never generated.
    node_->AddSubscriber(code + "4001", 1, 88, 1, 1);
    node_->AddSubscriber(code + "5001", 1, 88, 0, 1);
    node_->AddSubscriber(code + "4002", 1, 89, 1, 0);
    node_->AddSubscriber(code + "3399", 1, 152, 1, 1);
    node_->Exec("UPDATE USER SET WABE = '3'");
    {
        // The block closes this connection before the fixture writes the rows below. Both tables
        // are made in either mode, so the plain cases run with empty ones.
        FolderDatabase db(node_->NodeDir());
        EnsureVirtualNumberingTable(db, "VirtualNodes");
        EnsureVirtualNumberingTable(db, "WabeNUN");
    }
    if (virtualNumbering) {
        node_->Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('A', '81', '3', 1)");
        // Station rows hold the number without the access code. 5001 counts 2, so it outlives the
        // loss of one station; 5011 is there already, so a rename to it meets an existing row,
        // while 4011 has none.
        node_->Exec("INSERT INTO WabeNUN VALUES ('4001', '3', 1), ('5001', '3', 2), ('4002', '3', 1), "
                    "('3399', '3', 1), ('5011', '3', 1)");
    }
}

// A plain number may have up to 6 digits, one under virtual numbering up to 12 with its access
// code. The last column tells whether the typed text is to be cleared, which is expected just for
// numbers made of zeros.
void TestCallNumber::typedNumbers_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<bool>("cleared");
    const QString invalid = "Die eingegebene Rufnummer ist ungültig.";
    QTest::newRow("a number") << false << "3"
                              << "4711"
                              << "" << false;
    QTest::newRow("six digits") << false << "3"
                                << "471100"
                                << "" << false;
    QTest::newRow("seven digits") << false << "3"
                                  << "4711000" << invalid << false;
    QTest::newRow("zeros") << false << "3"
                           << "0000" << invalid << true;
    QTest::newRow("a letter") << false << "3"
                              << "12a" << invalid << false;
    QTest::newRow("a minus, the mark of a deleted row") << false << "3"
                                                        << "-12" << invalid << false;
    QTest::newRow("nothing") << false << "3"
                             << "" << invalid << false;
    QTest::newRow("virtual: in a node serving the group") << true << "3"
                                                          << "81471100"
                                                          << "" << false;
    QTest::newRow("virtual: twelve digits") << true << "3"
                                            << "814711000000"
                                            << "" << false;
    QTest::newRow("virtual: thirteen digits") << true << "3"
                                              << "8147110000000" << invalid << false;
    // No row of VirtualNodes has the access code 99.
    QTest::newRow("virtual: no node has the access code")
        << true << "3"
        << "994711"
        << "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten konfiguriert." << false;
    // The node with code 81 serves group 3, and the subscriber is in group 5. The two spaces in
    // front of 81 are part of the text, which is compared exactly.
    QTest::newRow("virtual: the node does not serve the group")
        << true << "5"
        << "814711"
        << "Fuer Rufnummer ist der Virtuelle Knoten mit Kennzahl  81 nicht konfiguriert für WABE: 5" << false;
    // The access code is taken off first: 000 is left and treated like the plain zeros above,
    // including the clearing.
    QTest::newRow("virtual: zero behind the access code") << true << "3"
                                                          << "81000" << invalid << true;
}

void TestCallNumber::typedNumbers() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, wabe);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, cleared);
    // The node is filled for virtual numbering in all cases. The flag handed to the check decides
    // the rules alone, so 4711 is accepted without an access code.
    FillNode(0, true);
    const NewCallNumberVerdict verdict = CheckNewCallNumber(node_->NodeDir(), text, virtualNumbering, wabe);
    QCOMPARE(verdict.message, message);
    // A refusal comes with a message and an acceptance with none, so the two can never disagree.
    QCOMPARE(verdict.accepted, message.isEmpty());
    QCOMPARE(verdict.clearEdit, cleared);
}

void TestCallNumber::renameJournals_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QString>("golden"); // empty: nothing journalled
    QTest::newRow("master") << 0 << false << "4001"
                            << "4011"
                            << "callnumber_master.de.txt";
    QTest::newRow("master, English") << 1 << false << "4001"
                                     << "4011"
                                     << "callnumber_master.en.txt";
    QTest::newRow("slave") << 0 << false << "5001"
                           << "5011"
                           << "callnumber_slave.de.txt";
    QTest::newRow("slave, English") << 1 << false << "5001"
                                    << "5011"
                                    << "callnumber_slave.en.txt";
    // A subscriber with status 0 is renamed in the database, but no command is journalled for it.
    QTest::newRow("never generated") << 0 << false << "4002"
                                     << "4012"
                                     << "";
    QTest::newRow("virtual master: new station row, old one gone") << 0 << true << "814001"
                                                                   << "814011"
                                                                   << "callnumber_master_virtual.de.txt";
    QTest::newRow("virtual master, English") << 1 << true << "814001"
                                             << "814011"
                                             << "callnumber_master_virtual.en.txt";
    // The counts explain the name: 5001 falls from 2 to 1 and stays, 5011 was there before and
    // rises.
    QTest::newRow("virtual slave: both station rows stay") << 0 << true << "815001"
                                                           << "815011"
                                                           << "callnumber_slave_virtual.de.txt";
    QTest::newRow("virtual, never generated") << 0 << true << "814002"
                                              << "814012"
                                              << "";
}

void TestCallNumber::renameJournals() {
    QFETCH(int, language);
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, number);
    QFETCH(QString, newNumber);
    QFETCH(QString, golden);
    FillNode(language, virtualNumbering);
    const Result<CallNumberOutcome> done =
        ChangeCallNumber(node_->NodeDir(), false, {number, newNumber, virtualNumbering});
    // The result is tested before its value is read, and a failure shows its error text in the
    // test log.
    QVERIFY2(done, qPrintable(done.Error()));
    QCOMPARE(done.Value(), CallNumberOutcome::Changed);
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?", {number}).toInt(), 0);
    // The port shows that the old row was renamed and not replaced by a new one. endsWith covers
    // the plain and the virtual form, 4002 and 814002.
    QCOMPARE(Value("SELECT Port FROM USER WHERE Rufnummer = ?", {newNumber}).toInt(),
             number.endsWith("4002") ? 89 : 88);
    // The subscriber keeps its status; node and board are flagged for the delta.
    QCOMPARE(Value("SELECT Status FROM USER WHERE Rufnummer = ?", {newNumber}).toInt(),
             number.endsWith("4002") ? 0 : 1);
    // These flags are expected for 4002 as well, although nothing is journalled for it.
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt(), 2);
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 1").toInt(), 8);
    if (golden.isEmpty())
        QVERIFY(JournalBytes().isEmpty());
    else
        CompareWithGoldenFile(JournalBytes(), Golden(golden));
}

void TestCallNumber::stationCountsFollow_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<QString>("stations");
    // 4001 had one station, so its row falls to 0 and is removed; 4011 had no row and gets one
    // with 1.
    QTest::newRow("the old row goes, a new one comes") << "814001"
                                                       << "814011"
                                                       << "3399:3:1,4002:3:1,4011:3:1,5001:3:2,5011:3:1";
    // 5001 goes from 2 to 1, 5011 from 1 to 2, and no row comes or goes.
    QTest::newRow("a shared row loses one, an existing one gains one")
        << "815001"
        << "815011"
        << "3399:3:1,4001:3:1,4002:3:1,5001:3:1,5011:3:2";
    // 4002 has a station row, but with status 0 the rename neither lowers it nor adds one for
    // 4012.
    QTest::newRow("never generated: left alone") << "814002"
                                                 << "814012"
                                                 << "3399:3:1,4001:3:1,4002:3:1,5001:3:2,5011:3:1";
}

void TestCallNumber::stationCountsFollow() {
    QFETCH(QString, number);
    QFETCH(QString, newNumber);
    QFETCH(QString, stations);
    FillNode(0, true);
    QVERIFY(ChangeCallNumber(node_->NodeDir(), false, {number, newNumber, true}));
    QCOMPARE(Stations(), stations);
}

void TestCallNumber::refusalsChangeNothing_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("newNumber");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("error"); // empty: nothing done and nothing said
    QTest::newRow("the number exists") << false << "4001"
                                       << "4002" << false << "Die gewählte Rufnummer ist schon vorhanden.";
    QTest::newRow("a read-only node") << false << "4001"
                                      << "4011" << true << "Die Datenbank ist schreibgeschützt.";
    // An unknown subscriber is no error: the call succeeds with NotFound, and the caller has to
    // look at the value to tell it from a change.
    QTest::newRow("no such subscriber") << false << "4711"
                                        << "4712" << false << "";
    // The slave's command needs its master: without one nothing is renamed, counted or journalled.
    QTest::newRow("a slave without master") << true << "815001"
                                            << "815011" << false << "*";
}

void TestCallNumber::refusalsChangeNothing() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, number);
    QFETCH(QString, newNumber);
    QFETCH(bool, readOnly);
    QFETCH(QString, error);
    FillNode(0, virtualNumbering);
    // The master is removed before the snapshot is taken; otherwise this delete itself would show
    // up as a difference.
    if (number == "815001") node_->Exec("DELETE FROM USER WHERE Rufnummer = '814001'");
    const QByteArray before = DatabaseBytes();
    const Result<CallNumberOutcome> done =
        ChangeCallNumber(node_->NodeDir(), readOnly, {number, newNumber, virtualNumbering});
    // An empty text stands for success without a change, so here the outcome is checked in place
    // of an error.
    if (error.isEmpty()) {
        QVERIFY(done);
        QCOMPARE(done.Value(), CallNumberOutcome::NotFound);
    } else {
        QVERIFY(!done);
        if (error != "*") QCOMPARE(done.Error(), error);
    }
    // Equal bytes mean that a refusal found halfway has left no renamed row, count or flag behind.
    QCOMPARE(DatabaseBytes(), before);
    // The file must not exist at all. JournalBytes() would let an empty journal pass.
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

QTEST_GUILESS_MAIN(TestCallNumber)
#include "tst_callnumber.moc"
