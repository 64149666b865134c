// The subscriber tools on a fixture node: a board's special subscribers, whether a number is free, deleting a
// subscriber by its number with its journal lines.
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/db/DummyTable.h"
#include "core/db/DbAdmin.h"
#include "core/generate/GenerateParam.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberTools.h"
#include "platform/store/FolderDatabase.h"
#include "support/BoardNodeFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Runs the subscriber tools on a fixture node that already has boards and subscribers. Create
// passes the program's current rules to CreateSpecialUser and gathers its notices in fb_, while
// ui_ catches messages that would go to the user directly. DeleteRows joins the deletion and its
// journal lines in one unit, so either both are written or neither. Refusals are checked by
// comparing the bytes of the database before and after. Since the test object and Program()
// outlive a single test, init has to reset them.
class TestSubscriberTools : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deregSubscriberPlace_data();
    void deregSubscriberPlace();
    void derivedPinsOfASpecialSubscriber();
    void defaultRegistrationPinIsASetting_data();
    void defaultRegistrationPinIsASetting();
    void baseStationDataSubscriber();
    void specialSubscriberRefusals_data();
    void specialSubscriberRefusals();
    void noFreePinStoresNothing();
    void isNumberFree_data();
    void isNumberFree();
    void deleteByNumber_data();
    void deleteByNumber();
    void deleteByNumberReleasesPins();
    void deleteByNumberOnReadOnlyNodeWritesNothing();
    void unwritableJournalKeepsTheRow();

private:
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    QStringList Journal() const { return StubNode::Lines(node_->NodeFile("DELTA.ZDV")); }
    // DeleteUserRows in a unit of its own with its journal lines, as the board editor runs it.
    CommandResult DeleteRows(const QString& number, bool readOnly = false, DeletedUser* deleted = nullptr) {
        // Opened for this call alone and gone when it returns. Tests that keep a database of their
        // own close it before they call this.
        FolderDatabase db(node_->NodeDir(),
                          readOnly ? FolderDatabase::Mode::ReadOnly : FolderDatabase::Mode::ReadWrite);
        // Declared outside the lambda because the unit takes only the journal lines from it, while
        // the tests also need the board, the PINs and the found mark.
        DeletedUser rows;
        const CommandResult done = ApplyWithJournal(db, [&] {
            rows = DeleteUserRows(db, node_->NodeDir(), number);
            return rows.lines;
        });
        // Filled in whether or not the unit succeeded, so a caller has to look at the result
        // before it relies on these values.
        if (deleted) *deleted = rows;
        return done;
    }
    // CreateSpecialUser with the program's rules, telling fb_.
    bool Create(FolderDatabase& db, SpecialUserKind kind, int board, UsedPins* registry = nullptr) {
        // The rules are read at the moment of the call, so a switch or setting that a test changes
        // beforehand takes effect.
        return CreateSpecialUser(db, kind, board, SubscriberRulesOf(Program()), fb_, registry);
    }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    Feedback fb_;
};

void TestSubscriberTools::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<BoardNodeFixture>();
    // Messages from the building of the fixture do not belong to the test, and several tests
    // demand that there are none.
    ui_->Clear();
    fb_ = Feedback();
    // deregSubscriberPlace sets this switch differently for each data row, so every test starts
    // again from a known state.
    Program().AddSwitch(Switch::PortsAbove151);
    Program().RemoveSwitch(Switch::FixedDefaultPins);
}

void TestSubscriberTools::cleanup() {
    node_.reset();
    ui_.reset();
}

void TestSubscriberTools::deregSubscriberPlace_data() {
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("ports152Switch"); // /PORTS_152 not given
    QTest::addColumn<QString>("place");       // Port/Master
    // Board 1 has port 152 by its own size, so the place stays 152/1 although the switch is off.
    QTest::newRow("216 ports") << 1 << false << "152/1";
    QTest::newRow("151 ports, switch set") << 5 << true << "152/1";
    // Board 5 has only 151 ports, and without the switch 152 cannot be used. The subscriber then
    // goes to port 88 as a slave, hence Master 0.
    QTest::newRow("151 ports with /PORTS_152") << 5 << false << "88/0";
}

void TestSubscriberTools::deregSubscriberPlace() {
    QFETCH(int, board);
    QFETCH(bool, ports152Switch);
    QFETCH(QString, place);
    Program().SetSwitch(Switch::PortsAbove151, ports152Switch);
    // Clears both places the subscriber could get, so that the choice depends on the board and the
    // switch and not on what the fixture left there.
    node_->Exec("DELETE FROM USER WHERE KRMB = ? AND Port IN (88, 152)", {board});
    FolderDatabase db(node_->NodeDir());
    QVERIFY(Create(db, SpecialUserKind::Deregistration, board));
    // The number is not passed to the call: it comes from the board's DEREG_NR, and the new row is
    // looked up by it.
    const QString number = Value("SELECT DEREG_NR FROM KRMB WHERE KRMB = ?", {board}).toString();
    QCOMPARE(Value("SELECT Port || '/' || Master FROM USER WHERE Rufnummer = ?", {number}).toString(), place);
    // Joining the columns with || gives NULL as soon as one of them is NULL, so this single
    // comparison also proves that each listed column was filled. Status is 0, as for a row that
    // was never generated.
    QCOMPARE(
        Value(
            "SELECT KRMB || '/' || Status || '/' || Name || '/' || User_MDC_Config || '/' || PP_TYPE || '/' "
            "|| DEREGFLAG || '/' || SECR_PHONE || '/' || RNGI || '/' || PT_CAP || '/' || BRQ_CAP || '/' || "
            "COS1 || '/' || COS2 FROM USER WHERE Rufnummer = ?",
            {number})
            .toString(),
        QString("%1/0/DEREGISTRIERTEILNEHMER/0/0/1/1/10/000/00000/5/6").arg(board));
    // A plain success is silent both in the feedback and towards the user.
    QVERIFY(fb_.Notices().isEmpty());
    QVERIFY(ui_->Messages().isEmpty());
}

void TestSubscriberTools::derivedPinsOfASpecialSubscriber() {
    // CPIN and XPIN turn off random PINs for the cordless and the PBX side, so both must come from
    // the number.
    QVERIFY(Program().Settings().WriteBool("PinRandom", "CPIN", false));
    QVERIFY(Program().Settings().WriteBool("PinRandom", "XPIN", false));
    // The fixture already has this row, and a deregistration number that exists makes the creation
    // fail, so it has to go first.
    node_->Exec("DELETE FROM USER WHERE Rufnummer = '3999'");
    FolderDatabase db(node_->NodeDir());
    // Starts empty and is not loaded from the node, so whatever it contains afterwards was entered
    // by the creation itself.
    UsedPins registry;
    QVERIFY(Create(db, SpecialUserKind::Deregistration, 1, &registry));
    // The row keeps the cordless PIN without leading zeros, 3999, while the registry has it in
    // eight digits as 00003999.
    QCOMPARE(Value("SELECT Pexon_PIN || '/' || QMX_PIN FROM USER WHERE Rufnummer = '3999'").toString(),
             QString("3999/3999"));
    QVERIFY(registry.pbx.Contains("3999"));
    QVERIFY(registry.cordless.Contains("00003999"));
}

void TestSubscriberTools::defaultRegistrationPinIsASetting_data() {
    QTest::addColumn<QString>("stored"); // "-": no key
    QTest::addColumn<QString>("pin");
    QTest::newRow("built-in default") << "-"
                                      << "7315";
    QTest::newRow("the user's PIN") << "4711"
                                    << "4711";
    // A single letter rejects the whole setting; the digits 47 and 1 are not picked out of it.
    QTest::newRow("not digits: the default") << "47a1"
                                             << "7315";
    // Nine digits are one too many, and the setting is dropped for the default instead of being
    // shortened.
    QTest::newRow("longer than eight: the default") << "123456789"
                                                    << "7315";
}

void TestSubscriberTools::defaultRegistrationPinIsASetting() {
    QFETCH(QString, stored);
    QFETCH(QString, pin);
    // The dash leaves the key unwritten, which is a different case from a stored text that is not
    // usable.
    if (stored != "-") QVERIFY(Program().Settings().WriteString("User", "RegistrationPin", stored));
    QCOMPARE(DefaultRegistrationPin(), pin);
    node_->Exec("DELETE FROM USER WHERE Rufnummer = '3999'");
    FolderDatabase db(node_->NodeDir());
    QVERIFY(Create(db, SpecialUserKind::Deregistration, 1));
    // Checked in the row as well as in the function above, since the row is where the setting has
    // to arrive.
    QCOMPARE(Value("SELECT PP_ANMELDE_PIN FROM USER WHERE Rufnummer = '3999'").toString(), pin);
}

void TestSubscriberTools::baseStationDataSubscriber() {
    FolderDatabase db(node_->NodeDir());
    // Without the data classes of service the voice ones are taken, and the user is told.
    QVERIFY(Create(db, SpecialUserKind::BaseStationData, 5));
    // COS1 and COS2 are 5 and 6, the same voice classes that the deregistration subscriber gets;
    // WABE is 3 and the port is 150.
    QCOMPARE(
        Value(
            "SELECT KRMB || '/' || Port || '/' || Master || '/' || Name || '/' || User_MDC_Config || '/' || "
            "PP_TYPE || '/' || COS1 || '/' || COS2 || '/' || WABE FROM USER WHERE Rufnummer = '3990'")
            .toString(),
        QString("5/150/1/BS MAINTENANCE/2/3/5/6/3"));
    // The missing data classes are only a warning: the creation returned true and the row was
    // written.
    QCOMPARE(fb_.Notices().size(), 1);
    QCOMPARE(fb_.Notices().first().kind, MessageKind::Warning);
    QVERIFY(fb_.Texts().first().startsWith("Der BS-Daten-Teilnehmer wurde mit COS1/COS2 für Voice"));
    QVERIFY(ui_->Messages().isEmpty());
    // With them set, the row is filled again with the data classes and no message.
    fb_ = Feedback();
    node_->Exec("UPDATE GLOBAL SET COS1_DATA = '21', COS2_DATA = '22'");
    // The changed name makes it visible that the second call fills the existing row again. If the
    // call left the row alone, OLD would remain.
    node_->Exec("UPDATE USER SET Name = 'OLD' WHERE Rufnummer = '3990'");
    QVERIFY(Create(db, SpecialUserKind::BaseStationData, 5));
    QCOMPARE(Value("SELECT Name || '/' || COS1 || '/' || COS2 FROM USER WHERE Rufnummer = '3990'").toString(),
             QString("BS MAINTENANCE/21/22"));
    // The row must have been filled in place, not joined by a second one with the same number.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '3990'").toInt(), 1);
    QVERIFY(fb_.Notices().isEmpty());
}

void TestSubscriberTools::specialSubscriberRefusals_data() {
    // Holds the enum as a number, cast back in the test: 0 is the deregistration subscriber and 1
    // the base station's data subscriber.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such board") << 0 << 99 << ""
                                   << "Die BRQ-Nr. existiert nicht: 99";
    // Here 3990 is on the right board but is not a data subscriber. Only a data row may be filled
    // again, so this one is refused and keeps its values.
    QTest::newRow("data number of a voice subscriber of the board")
        << 1 << 5 << "INSERT INTO USER (Rufnummer, KRMB, Port, Master) VALUES ('3990', 5, 89, 1)"
        << "Die Rufnummer existiert bereits";
    // When the number sits on another board, the message names the number and that board, so the
    // user can find it.
    QTest::newRow("data number on another board")
        << 1 << 5 << "INSERT INTO USER (Rufnummer, KRMB, Port, Master) VALUES ('3990', 7, 89, 1)"
        << "Die Rufnummer existiert bereits: 3990, KRMB 7";
    // Unlike the data subscriber, the deregistration subscriber is never filled again over an
    // existing row, not even on its own board.
    QTest::newRow("deregistration number already a row")
        << 0 << 7 << "INSERT INTO USER (Rufnummer, KRMB, Port, Master) VALUES ('3997', 7, 89, 1)"
        << "Der Deregistrier-Teilnehmer konnte nicht eingerichtet werden.";
}

void TestSubscriberTools::specialSubscriberRefusals() {
    QFETCH(int, kind);
    QFETCH(int, board);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (!setup.isEmpty()) node_->Exec(setup);
    // Taken after the setup row is in, so the comparison at the end covers only what the refused
    // call did.
    const QByteArray before = node_->DatabaseBytes();
    FolderDatabase db(node_->NodeDir());
    QVERIFY(!Create(db, SpecialUserKind(kind), board));
    QCOMPARE(fb_.Texts(), QStringList{message});
    // The refusal must be kept as the last error too, not just listed among the notices.
    QCOMPARE(fb_.LastError(), message);
    QVERIFY(ui_->Messages().isEmpty());
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestSubscriberTools::noFreePinStoresNothing() {
    // A node of one-digit PBX PINs that are all taken.
    node_->Exec("UPDATE GLOBAL SET PIN_LAE = 1");
    // Takes the PBX PINs 1 to 9 with live rows, since deleted rows and dummies would not block a
    // PIN.
    for (int n = 1; n <= 9; ++n)
        node_->Exec(
            "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status, Pexon_PIN) VALUES (?, 12, ?, 1, 1, ?)",
            {QString::number(5000 + n), 88 + n, QString::number(n)});
    // A PIN stored as plain 0 would count as none and leave 0 free. The text 10 is cut to one
    // digit and so does take it.
    node_->Exec(
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status, Pexon_PIN) VALUES ('5010', 12, 99, 1, 1, "
        "'10')"); // its last digit: 0
    // Without this the call would be refused because of the existing number and never get as far
    // as the PINs.
    node_->Exec("DELETE FROM USER WHERE Rufnummer = '3999'");
    const QByteArray before = node_->DatabaseBytes();
    FolderDatabase db(node_->NodeDir());
    QVERIFY(!Create(db, SpecialUserKind::Deregistration, 1));
    QCOMPARE(fb_.Texts(), QStringList{NoFreePbxPinText()});
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestSubscriberTools::isNumberFree_data() {
    QTest::addColumn<bool>("dummyTable");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("free");
    QTest::newRow("a subscriber's number") << false << "3001" << false;
    QTest::newRow("unused, no dummy pool") << false << "3002" << true;
    // No subscriber has 3500, but a number waiting in the dummy pool is not free for a new one.
    QTest::newRow("a free dummy number") << true << "3500" << false;
    QTest::newRow("unused with a dummy pool") << true << "3002" << true;
}

void TestSubscriberTools::isNumberFree() {
    QFETCH(bool, dummyTable);
    QFETCH(QString, number);
    QFETCH(bool, free);
    // The inner database is closed at the end of this block, before the one under test is opened.
    // The table has to exist before the insert; in the other rows it is left out, so the check
    // must also work without it.
    if (dummyTable) {
        FolderDatabase db(node_->NodeDir());
        QVERIFY(EnsureDummyTable(db));
        node_->Exec("INSERT INTO Dummy (RUFNU) VALUES ('3500')");
    }
    FolderDatabase db(node_->NodeDir());
    QCOMPARE(IsNumberFree(db, number), free);
}

void TestSubscriberTools::deleteByNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("negatedExists");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<int>("boardStatus");
    // A master and a slave differ in their first line, T46 against T50, and both are followed by
    // T68.
    QTest::newRow("generated master") << "3001" << 1 << false << QStringList{"T46", "T68"} << 8;
    QTest::newRow("generated slave") << "3002" << 1 << false << QStringList{"T50", "T68"} << 8;
    // With Status 0 the journal stays empty, and so it does for Status 3 in the next row; the row
    // itself is still marked as deleted in both cases.
    QTest::newRow("never generated") << "3001" << 0 << false << QStringList() << 8;
    QTest::newRow("changed, not in step") << "3001" << 3 << false << QStringList() << 8;
    // An earlier deletion has left -3001 behind, so the usual renaming meets a number that is
    // already there.
    QTest::newRow("a deleted row of the number waits")
        << "3001" << 1 << true << QStringList{"T46", "T68"} << 8;
}

void TestSubscriberTools::deleteByNumber() {
    QFETCH(QString, number);
    QFETCH(int, status);
    QFETCH(bool, negatedExists);
    QFETCH(QStringList, journal);
    QFETCH(int, boardStatus);
    // Puts the slave 3002 on board 5, where 3001 is too, for the row that deletes a slave.
    node_->AddSubscriber("3002", 5, 88, 0, 1);
    node_->Exec("UPDATE USER SET Status = ? WHERE Rufnummer = ?", {status, number});
    if (negatedExists)
        node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, 5, 88, 1, "
                    "16385)",
                    {"-" + number});
    DeletedUser deleted;
    const CommandResult done = DeleteRows(number, false, &deleted);
    QVERIFY2(done.Ok(), qPrintable(done.Error()));
    QVERIFY(deleted.found);
    // Checked for each row, as the caller learns the board only from this result and never passes
    // it in.
    QCOMPARE(deleted.board, QString("5"));
    QCOMPARE(Journal(), journal);
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 5").toInt(), boardStatus);
    // The row is not removed but renamed: the number gets a minus sign and Status goes up by
    // 16384, so 1 becomes 16385, 0 becomes 16384 and 3 becomes 16387. If the negated row was there
    // already, it keeps its 16385.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = ?", {number}).toInt(), 0);
    QCOMPARE(Value("SELECT Status FROM USER WHERE Rufnummer = ?", {"-" + number}).toInt(),
             negatedExists ? 16385 : status + 16384);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestSubscriberTools::deleteByNumberReleasesPins() {
    // Stored in short form on purpose: the registry turns 4711 into 00004711 and 123 into 0123,
    // and the release below has to find those entries from the short texts.
    node_->Exec("UPDATE USER SET QMX_PIN = 4711, Pexon_PIN = '123' WHERE Rufnummer = '3001'");
    UsedPins registry;
    {
        // The block closes this database before DeleteRows opens its own on the same folder.
        FolderDatabase db(node_->NodeDir());
        registry = LoadUsedPins(db, 4);
    }
    QVERIFY(registry.pbx.Contains("0123"));
    DeletedUser deleted;
    QVERIFY(DeleteRows("3001", false, &deleted).Ok());
    // DeleteUserRows knows nothing of the registry. The caller has to release the PINs it returns,
    // and does so only after the deletion went through.
    ReleasePins(registry, deleted.cordlessPin, deleted.pbxPin);
    QVERIFY(!registry.pbx.Contains("0123"));
    QVERIFY(!registry.cordless.Contains("00004711"));
    // A number without a row changes nothing.
    const QByteArray before = node_->DatabaseBytes();
    // Deleting an unknown number counts as success, so only found tells the caller that nothing
    // was there.
    QVERIFY(DeleteRows("3333", false, &deleted).Ok());
    QVERIFY(!deleted.found);
    QCOMPARE(node_->DatabaseBytes(), before);
}

void TestSubscriberTools::deleteByNumberOnReadOnlyNodeWritesNothing() {
    const QByteArray before = node_->DatabaseBytes();
    QVERIFY(!DeleteRows("3001", true).Ok());
    QCOMPARE(node_->DatabaseBytes(), before);
    // The refusal must come before the journal is touched, so not even an empty file may appear.
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestSubscriberTools::unwritableJournalKeepsTheRow() {
    // A folder with the journal's name cannot be opened for writing, which makes the journal fail
    // while the database itself stays writable.
    QVERIFY(QDir().mkpath(node_->NodeFile("DELTA.ZDV"))); // a folder where the journal should be
    const QByteArray before = node_->DatabaseBytes();
    // The change to the row has to be taken back when its lines cannot be written; otherwise the
    // deletion would stand in the database without a trace in the journal.
    QVERIFY(!DeleteRows("3001").Ok());
    QCOMPARE(node_->DatabaseBytes(), before);
}

QTEST_GUILESS_MAIN(TestSubscriberTools)
#include "tst_subscribertools.moc"
