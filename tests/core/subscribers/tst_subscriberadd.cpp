// Adding subscribers on a fixture node: the port a new subscriber gets, the checks of a new number, the
// registration and deregistration subscribers that come with the first ones, the numbers of a bulk run and
// the run itself, also when it stops part-way.
#include "core/base/ProgramContext.h"
#include "core/db/DummyTable.h"
#include "core/subscribers/PortAllocation.h"
#include "core/subscribers/SubscriberAdd.h"
#include "core/subscribers/SubscriberBulk.h"
#include "core/subscribers/SubscriberPins.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// "88-91,95" -> 88, 89, 90, 91, 95
QList<int> Ports(const QString& spec) {
    // An empty spec gives an empty list, which AddRows accepts, so a data row can leave out
    // masters or slaves.
    QList<int> ports;
    for (const QString& part : spec.split(',', Qt::SkipEmptyParts)) {
        // A part without a dash splits into one piece that is both first and last, so "95" runs
        // the loop once with 95.
        const QStringList ends = part.split('-');
        for (int p = ends.first().toInt(); p <= ends.last().toInt(); ++p)
            ports << p;
    }
    return ports;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so a case starts with a new node and
// may change boards, subscribers and settings freely.
class TestSubscriberAdd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portAllocation_data();
    void portAllocation();
    void newNumberRefusals_data();
    void newNumberRefusals();
    void firstSubscriberBringsTheSpecialOnes_data();
    void firstSubscriberBringsTheSpecialOnes();
    void newSubscriberValues_data();
    void newSubscriberValues();
    void derivedAndRandomPins_data();
    void derivedAndRandomPins();
    void startNumberProposal_data();
    void startNumberProposal();
    void countModeNumbers_data();
    void countModeNumbers();
    void freeCapacity_data();
    void freeCapacity();
    void rangeNumbers_data();
    void rangeNumbers();
    void runCreatesWholeSubscribers();
    void runTakesOverADummyFirst();
    void runStopsOnAFullBoard();
    void runStoppedByARefusalKeepsWhatItMade();
    void readOnlyNodeAddsNothing();

private:
    QVariant Value(const QString& sql, const QVariantList& params = {}) { return node_->Value(sql, params); }
    // Built anew on each call from the current program switches, so a test may alter its copy, as
    // the read-only test does, without touching the others.
    SubscriberAcceptContext Context() const {
        return {node_->NodeDir(), false, false, SubscriberRulesOf(Program())};
    }
    // A board of its own, empty: type, ports.
    void MakeBoard(int board, int type, int ports);
    // Subscribers number, number + 1, ... on board: one row per port and role, in one statement.
    void AddRows(int number, int board, const QList<int>& ports, int master, int status = 1);
    BulkRequest Request(int board, const QStringList& numbers) const;

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestSubscriberAdd::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<SubscriberNodeFixture>();
    // The program context outlives a single test. The switches are therefore set explicitly here,
    // so that an earlier test or the start options cannot decide which ports and PINs a case gets.
    Program().AddSwitch(Switch::PortsAbove151);
    Program().RemoveSwitch(Switch::FixedDefaultPins);
    // Fixes the node values that the expectations rest on: 7999 is the number and PBX PIN of the
    // registration subscriber, and PIN_LAE 4 gives PBX PINs of four digits.
    node_->Exec(
        "UPDATE GLOBAL SET BRQ_REGNR = '7999', PIN_LAE = 4, LCOSS2 = '8', LCOSD1 = '9', LCOSD2 = '10', "
        "VBZ = '4', STORECALL = 2, COS1_DATA = '15', COS2_DATA = '16'");
}

// Tears down in the reverse order of init(): the node goes first, while the scripted user
// interface still exists.
void TestSubscriberAdd::cleanup() {
    node_.reset();
    ui_.reset();
}

// The board number doubles as the slot on LTU 3, so boards made here do not share a position.
// Above 151 ports the board also gets a deregistration number, "3" and the board number (board 40
// gives "340"); with 151 or fewer it stays NULL.
void TestSubscriberAdd::MakeBoard(int board, int type, int ports) {
    node_->Exec(
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, DEREG_NR, Status) "
        "VALUES (?, 1, 3, ?, ?, ?, '', ?, 1)",
        {board, board, type, ports, ports > 151 ? QVariant("3" + QString::number(board)) : QVariant()});
}

void TestSubscriberAdd::AddRows(int number, int board, const QList<int>& ports, int master, int status) {
    // Without this return an empty list would leave nothing after VALUES, and the statement would
    // be invalid SQL.
    if (ports.isEmpty()) return;
    QStringList rows;
    for (int port : ports)
        rows << QString("('%1', %2, %3, %4, %5)").arg(number++).arg(board).arg(port).arg(master).arg(status);
    // The rows are pasted into the SQL text, which works without quoting because every value is an
    // integer. Call numbers are put in quotes because they are stored as text.
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES " + rows.join(','));
}

BulkRequest TestSubscriberAdd::Request(int board, const QStringList& numbers) const {
    BulkRequest request;
    request.node = Context();
    request.board = board;
    request.numbers = numbers;
    // The order matters: the template table has to exist before a default template can be filled
    // in, and first() needs at least one template in the list. The id is read back rather than
    // assumed.
    FolderDatabase db(node_->NodeDir());
    CreateUserTemplIfNotExist(db);
    FillWithDefaultTemplateIfEmpty(db);
    request.source.templateId = LoadTemplates(db).first().id;
    request.source.regPin = "7315";
    return request;
}

// Ports start at 88, and 152 is passed over. With PEXON_VERS 7 a limit of 215 means masters only;
// with a limit of 151 or 103, or with PEXON_VERS 5, slaves follow once the masters are used up. A
// "full" result carries the limit plus one, for example 216 for a highest port of 215.
void TestSubscriberAdd::portAllocation_data() {
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pexon");
    QTest::addColumn<bool>("above151"); // /PORTS_152 not given
    QTest::addColumn<QString>("masters");
    QTest::addColumn<QString>("slaves");
    QTest::addColumn<int>("dummyPort"); // 0: none
    QTest::addColumn<int>("maxPort");
    QTest::addColumn<QString>("expected"); // port/M|S, "dummy port", or "full port"

    QTest::newRow("216: empty board") << 216 << 5 << 7 << true << ""
                                      << "" << 0 << 215 << "88/M";
    QTest::newRow("216: a gap") << 216 << 5 << 7 << true << "88-89,91"
                                << "" << 0 << 215 << "90/M";
    QTest::newRow("216: 152 skipped") << 216 << 5 << 7 << true << "88-151"
                                      << "" << 0 << 215 << "153/M";
    QTest::newRow("216: masters taken, no slaves") << 216 << 5 << 7 << true << "88-151,153-215"
                                                   << "" << 0 << 215 << "full 216";
    QTest::newRow("152 with switch: as 216") << 152 << 5 << 7 << true << "88-151"
                                             << "" << 0 << 215 << "153/M";
    QTest::newRow("152 with /PORTS_152: to 151") << 152 << 5 << 7 << false << "88-150"
                                                 << "" << 0 << 151 << "151/M";
    QTest::newRow("152 with /PORTS_152: slaves follow") << 152 << 5 << 7 << false << "88-151"
                                                        << "88-89" << 0 << 151 << "90/S";
    QTest::newRow("152 with /PORTS_152: all taken") << 152 << 5 << 7 << false << "88-151"
                                                    << "88-151" << 0 << 151 << "full 152";
    QTest::newRow("older PBX: 215 but slaves") << 216 << 5 << 5 << true << "88-151,153-215"
                                               << "" << 0 << 215 << "88/S";
    // 0 and 89 ports both lead to the limit 151, whereas the 104 ports further down give 103, one
    // below the port count.
    QTest::newRow("no ports given") << 0 << 5 << 7 << true << ""
                                    << "" << 0 << 151 << "88/M";
    QTest::newRow("89 ports") << 89 << 5 << 7 << true << ""
                              << "" << 0 << 151 << "88/M";
    QTest::newRow("104 ports: slave gap") << 104 << 4 << 7 << true << "88-103"
                                          << "88,90" << 0 << 103 << "89/S";
    // Port 89 is free and lower, but the dummy on 120 is taken first.
    QTest::newRow("a dummy before free ports") << 216 << 5 << 7 << true << "88,120"
                                               << "" << 120 << 215 << "dummy 120";
}

void TestSubscriberAdd::portAllocation() {
    QFETCH(int, ports);
    QFETCH(int, type);
    QFETCH(int, pexon);
    QFETCH(bool, above151);
    QFETCH(QString, masters);
    QFETCH(QString, slaves);
    QFETCH(int, dummyPort);
    QFETCH(int, maxPort);
    QFETCH(QString, expected);
    // The version has to be stored before the free port is looked up, since it decides whether
    // slaves are offered on a board with the limit 215.
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = ?", {pexon});
    MakeBoard(40, type, ports);
    // Masters count up from 50000 and slaves from 51000. A list here has at most 127 ports (88 to
    // 151 and 153 to 215), so the two ranges of numbers cannot meet.
    AddRows(50000, 40, Ports(masters), 1);
    AddRows(51000, 40, Ports(slaves), 0);
    // Turns a row that AddRows has already made into a dummy, so the dummy's port must also be in
    // the list of masters. 0 leaves the board without one.
    if (dummyPort) node_->Exec("UPDATE USER SET Dummy = 1 WHERE KRMB = 40 AND Port = ?", {dummyPort});
    // Deleted rows hold no port.
    node_->Exec(
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES ('-49999', 40, 89, 1, 16385)");

    FolderDatabase db(node_->NodeDir());
    const BoardPortLimit limit = GetMaxPortBRQType(db, 40, above151);
    QCOMPARE(limit.maxPort, maxPort);
    QCOMPARE(limit.boardType, type);
    // The limit found first is handed on, so the search works with the same highest port and board
    // type that were just checked.
    const FreePort free = GetFreePort(db, 40, limit);
    // dummyReused is looked at first, so that a reused port is told apart from one that was simply
    // free. When neither flag is set, the port holds the limit plus one.
    const QString got = free.dummyReused ? QString("dummy %1").arg(free.port)
                        : free.found     ? QString("%1/%2").arg(free.port).arg(free.isMaster ? "M" : "S")
                                         : QString("full %1").arg(free.port);
    QCOMPARE(got, expected);
}

// Numbers clash in both directions: 410 would cut off the existing 4101, and 41015 could not be
// dialled past it. Equal numbers are the same case. Deleted subscribers do not count.
void TestSubscriberAdd::newNumberRefusals_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("refusal"); // the beginning of the message; empty: accepted

    QTest::newRow("free number") << "5001"
                                 << "5"
                                 << "";
    QTest::newRow("begins an existing one") << "410"
                                            << "5"
                                            << "Die gewählte Teilnehmerrufnummer kann in der Pexon nicht";
    QTest::newRow("an existing one begins it") << "41015"
                                               << "5"
                                               << "Die gewählte Teilnehmerrufnummer kann in der Pexon nicht";
    QTest::newRow("equal") << "4102"
                           << "5"
                           << "Die gewählte Teilnehmerrufnummer kann in der Pexon nicht";
    QTest::newRow("a deleted number is free") << "4160"
                                              << "5"
                                              << "";
    QTest::newRow("no digits") << "41a"
                               << "5"
                               << "Bitte geben Sie eine gültige Rufnummer ein.";
    QTest::newRow("too long") << "1234567"
                              << "5"
                              << "Bitte geben Sie eine gültige Rufnummer ein.";
    QTest::newRow("unknown board") << "5001"
                                   << "99"
                                   << "Die BRQ-Nr. existiert nicht";
}

// The values in the string come in the order of the column comment. "T" stands for the template's
// own id, which is known only at run time; without a template the id stays -1.
void TestSubscriberAdd::newSubscriberValues_data() {
    QTest::addColumn<int>("source");     // 0 template, 1 complete current subscriber, 2 incomplete current
    QTest::addColumn<QString>("values"); // handset/COS1/COS2/LCOSS1/WABE/missed/template

    QTest::newRow("template") << 0 << "1/5/6/7/3/2/T";
    QTest::newRow("current subscriber") << 1 << "2/55/66/77/33/4/-1";
    QTest::newRow("incomplete current: node defaults") << 2 << "1/5/6/7/3/2/-1";
}

void TestSubscriberAdd::newSubscriberValues() {
    QFETCH(int, source);
    QFETCH(QString, values);
    BulkRequest request = Request(5, {});
    NewSubscriberSource& s = request.source;
    // A template id of -1 makes the current subscriber the source.
    if (source > 0) s.templateId = -1;
    s.current.handset = 2;
    s.current.missedCalls = 4;
    s.current.cos1 = "55";
    s.current.cos2 = "66";
    s.current.lcoss1 = "77";
    s.current.lcoss2 = s.current.lcosd1 = s.current.lcosd2 = "1";
    s.current.wabe = "33";
    // One empty field is enough to make the current subscriber incomplete. It is then dropped as a
    // whole: handset 2 and COS1 55 do not survive, and the result is 1/5/6/7/3/2 as from the
    // template.
    s.current.vbz = source == 2 ? "" : "2";
    s.current.rngi = "10";
    FolderDatabase db(node_->NodeDir());
    const Result<SubscriberEdits> v = NewSubscriberValues(db, s);
    QVERIFY(v.Ok());
    const SubscriberEdits& e = v.Value();
    // The four-argument arg() fills %2 to %5 in one step, so a percent sign in one value cannot be
    // taken for the place of the next.
    QCOMPARE(QString("%1/%2/%3/%4/%5/%6/%7")
                 .arg(e.handset)
                 .arg(e.cos1, e.cos2, e.lcoss1, e.wabe)
                 .arg(e.missedCalls)
                 .arg(e.templateId == s.templateId && source == 0 ? "T" : QString::number(e.templateId)),
             values);
    QCOMPARE(e.ptCap, QString("999"));

    // Setting an id switches the source back to the template, also in the rows that used the
    // current subscriber. An unknown id gives an error and no fallback to the node defaults.
    s.templateId = 9999;
    const Result<SubscriberEdits> missing = NewSubscriberValues(db, s);
    QVERIFY(!missing.Ok());
    QCOMPARE(missing.Error(), QString("Die Schablonen-Daten existieren nicht."));
}

void TestSubscriberAdd::newNumberRefusals() {
    QFETCH(QString, number);
    QFETCH(QString, board);
    QFETCH(QString, refusal);
    SubscriberEdits e;
    e.number = number;
    e.board = board;
    // Port and role are plausible here, so a refusal can only come from the number or the board.
    e.port = "120";
    e.master = true;
    const QString got = NewNumberRefusal(Context(), e);
    if (refusal.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(got.startsWith(refusal), qPrintable(got));
    // The message ends with the number in the way, on a line of its own. 410 also begins 4102 and
    // 4103, but one number is named, 4101.
    if (number == "410") QVERIFY(got.endsWith("\r\n(4101)"));
}

// An empty string means that no such subscriber is expected. The deregistration subscriber comes
// with the first subscriber of a board that has port 152; a board of 104 ports gets none, and a
// board already in use just gives its next port.
void TestSubscriberAdd::firstSubscriberBringsTheSpecialOnes_data() {
    QTest::addColumn<bool>("emptyNode");
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("dereg");
    QTest::addColumn<QString>("place"); // port/master of the new subscriber

    QTest::newRow("empty node, board of 152 ports") << true << 7 << "7999"
                                                    << "3997"
                                                    << "88/1";
    QTest::newRow("empty board of 152 ports") << false << 7 << ""
                                              << "3997"
                                              << "88/1";
    QTest::newRow("empty board of 104 ports") << false << 41 << ""
                                              << ""
                                              << "88/1";
    QTest::newRow("board with subscribers") << false << 42 << ""
                                            << ""
                                            << "89/1";
}

void TestSubscriberAdd::firstSubscriberBringsTheSpecialOnes() {
    QFETCH(bool, emptyNode);
    QFETCH(int, board);
    QFETCH(QString, registration);
    QFETCH(QString, dereg);
    QFETCH(QString, place);
    if (emptyNode) node_->Exec("DELETE FROM USER");
    MakeBoard(41, 4, 104);
    MakeBoard(42, 4, 104);
    // Added after the deletion, so 6001 is there in all four cases. It occupies port 88 of board
    // 42, which is why the new subscriber lands on 89 there.
    node_->AddSubscriber("6001", 42, 88, 1, 1);
    BulkRequest request = Request(board, {"5001"});
    const BulkOutcome run = CreateSubscribers(request);
    QVERIFY2(run.complete, qPrintable(run.message));
    QCOMPARE(Value("SELECT Port || '/' || Master FROM USER WHERE Rufnummer = '5001'").toString(), place);
    // Status 0 marks the row as new.
    QCOMPARE(Value("SELECT Status FROM USER WHERE Rufnummer = '5001'").toInt(), 0);
    if (!registration.isEmpty()) {
        // COALESCE is needed because || with a NULL gives NULL: the registration subscriber has no
        // port, and the "-" makes that visible. Its PBX PIN equals its number.
        QCOMPARE(
            Value("SELECT COALESCE(KRMB, 0) || '/' || COALESCE(Port, '-') || '/' || Name || '/' || Pexon_PIN "
                  "FROM USER WHERE Rufnummer = ?",
                  {registration})
                .toString(),
            QString("0/-/REGISTRIERTEILNEHMER/7999"));
    }
    // The deregistration subscriber sits as master on port 152, the port the normal allocation
    // passes over. Without one, the board's row count proves that nothing extra was added: 6001
    // and 5001 on board 42, just 5001 on board 41.
    if (!dereg.isEmpty())
        QCOMPARE(Value("SELECT KRMB || '/' || Port || '/' || Master FROM USER WHERE Rufnummer = ?", {dereg})
                     .toString(),
                 QString("%1/152/1").arg(board));
    else
        QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = ?", {board}).toInt(), board == 42 ? 2 : 1);
    // New subscribers are created by the next delta generation: nothing is journalled now.
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    // Bit 2 marks the node as changed. It is masked out because other bits may be set as well.
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);
}

// A derived cordless PIN is the number padded with zeros to eight digits, and a derived PBX PIN
// its last four digits: 512345 gives 00512345 and 2345. For 1234 both results already belong to
// 4101, so random ones replace them.
void TestSubscriberAdd::derivedAndRandomPins_data() {
    QTest::addColumn<bool>("random");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cordless"); // expected, "random" for a random one
    QTest::addColumn<QString>("pbx");

    QTest::newRow("derived") << false << "512345"
                             << "00512345"
                             << "2345";
    QTest::newRow("derived cordless PIN in use") << false << "1234"
                                                 << "random"
                                                 << "random";
    QTest::newRow("random") << true << "512345"
                            << "random"
                            << "random";
}

void TestSubscriberAdd::derivedAndRandomPins() {
    QFETCH(bool, random);
    QFETCH(QString, number);
    QFETCH(QString, cordless);
    QFETCH(QString, pbx);
    FolderDatabase db(node_->NodeDir());
    const UsedPins used = LoadUsedPins(db, 4); // 4101 holds cordless PIN 00001234 and PBX PIN 1234
    NewSubscriberSource source;
    source.randomCordlessPins = source.randomPbxPins = random;
    // The place is filled in by hand to test the PINs without a port search.
    FreePort port;
    port.found = port.isMaster = true;
    port.port = 120;
    QString reason;
    const std::optional<SubscriberEdits> e =
        PrepareNewSubscriber({}, number, 5, port, used, source, 4, reason);
    QVERIFY(e);
    QCOMPARE(e->cordlessPin.size(), 8);
    QCOMPARE(e->pbxPin.size(), 4);
    // A random PIN cannot be predicted, so its length and its absence from the used ones are
    // checked in every case, and the exact value just where it is derived.
    QVERIFY(!used.cordless.Contains(e->cordlessPin));
    QVERIFY(!used.pbx.Contains(e->pbxPin));
    if (cordless != "random") QCOMPARE(e->cordlessPin, cordless);
    if (pbx != "random") QCOMPARE(e->pbxPin, pbx);
}

// On an empty node the proposal is 1005 followed by 00. If a board already has 1005 as its block,
// the next one is tried: with 1005 and 1006 in use it becomes 100700. Otherwise the search goes
// upwards to a free number.
void TestSubscriberAdd::startNumberProposal_data() {
    QTest::addColumn<bool>("emptyNode");
    QTest::addColumn<QString>("blocks"); // PREFIX of boards 1 and 7
    QTest::addColumn<QString>("lastCreated");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty node") << true << "20,37"
                                << ""
                                << "100500";
    QTest::newRow("empty node, block 1005") << true << "1005,37"
                                            << ""
                                            << "100600";
    QTest::newRow("empty node, blocks 1005 and 1006") << true << "1005,1006"
                                                      << ""
                                                      << "100700";
    QTest::newRow("first subscriber raised to free") << false << "20,100"
                                                     << ""
                                                     << "3996";
    QTest::newRow("after the last run") << false << "20,100"
                                        << "4101"
                                        << "4104"; // 4102, 4103 taken
}

void TestSubscriberAdd::startNumberProposal() {
    QFETCH(bool, emptyNode);
    QFETCH(QString, blocks);
    QFETCH(QString, lastCreated);
    QFETCH(QString, expected);
    if (emptyNode) node_->Exec("DELETE FROM USER");
    node_->Exec("UPDATE KRMB SET PREFIX = ? WHERE KRMB = 1", {blocks.section(',', 0, 0)});
    node_->Exec("UPDATE KRMB SET PREFIX = ? WHERE KRMB = 7", {blocks.section(',', 1, 1)});
    // Clears the blocks of the other boards, so that just the two blocks of the data row can
    // influence the proposal.
    node_->Exec("UPDATE KRMB SET PREFIX = '' WHERE KRMB NOT IN (1, 7)");
    QCOMPARE(FirstFreeStartNumber(node_->NodeDir(), 5, lastCreated), expected);
}

void TestSubscriberAdd::countModeNumbers_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");

    QTest::newRow("4712 taken") << "4711" << 5 << "4712"
                                << "4711,4713,4714,4715,4716";
    // The width of the start number is kept: counted as a plain integer, 0471 would be followed by
    // 472.
    QTest::newRow("padded to the start") << "0471" << 2 << ""
                                         << "0471,0472";
    QTest::newRow("a dummy number is taken") << "4720" << 3 << "dummy:4721"
                                             << "4720,4722,4723";
}

void TestSubscriberAdd::countModeNumbers() {
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    // A dummy number may exist in the Dummy table alone, without a USER row, and must still count
    // as taken. mid(6) cuts off "dummy:".
    if (taken.startsWith("dummy:")) {
        FolderDatabase db(node_->NodeDir());
        EnsureDummyTable(db);
        node_->Exec("INSERT INTO Dummy (RUFNU) VALUES (?)", {taken.mid(6)});
    } else if (!taken.isEmpty()) {
        node_->AddSubscriber(taken, 5, 120);
    }
    // The start number is already in the list, so count - 1 more are asked for. With 4712 taken, a
    // count of 5 therefore ends at 4716. The last number found comes back in until.
    QStringList list{start};
    QString until = start;
    AddFreeNumbers(node_->NodeDir(), list, until, count - 1, start.size());
    QCOMPARE(list.join(','), expected);
    QCOMPARE(until, list.last());
}

// The capacity is the port count less 88: 104 ports give 16 places, so 12 rows leave 4. 216 ports
// give 128, less one for port 152, so 20 rows leave 107. A request that is too large is not just
// refused; the free number is returned for the lowered value.
void TestSubscriberAdd::freeCapacity_data() {
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("free");
    QTest::addColumn<QString>("message");

    QTest::newRow("fits") << 104 << 12 << 4 << true << 4 << "";
    QTest::newRow("lowered") << 104 << 12 << 10 << false << 4
                             << "The number of subscribers to be added exceeds the total amount of allowed "
                                "subscribers for this module. Value decreased to the maximum free ports.";
    QTest::newRow("full") << 104 << 16 << 1 << false << 0 << "Maximum number of subscribers reached.";
    // Port 152 waits for the board's deregistration subscriber: 216 ports leave 127 for the others.
    QTest::newRow("deregistration port kept") << 216 << 20 << 108 << false << 107
                                              << "The number of subscribers to be added exceeds the total "
                                                 "amount of allowed subscribers for this module. Value "
                                                 "decreased to the maximum free ports.";
    QTest::newRow("deregistration port kept, fits") << 216 << 20 << 107 << true << 107 << "";
}

void TestSubscriberAdd::freeCapacity() {
    QFETCH(int, ports);
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(bool, fits);
    QFETCH(int, free);
    QFETCH(QString, message);
    MakeBoard(41, 4, ports);
    AddRows(6000, 41, Ports(QString("88-%1").arg(88 + rows / 2 - 1)), 1);
    // Half of the rows are deleted ones (16384 added to the status). They still use up capacity
    // here, although they hold no port in the allocation: 6 live and 6 deleted rows count as 12.
    // The subtraction also gives an odd row count its full number.
    AddRows(6500, 41, Ports(QString("88-%1").arg(88 + (rows - rows / 2) - 1)), 0, 16385);
    const CapacityCheck check = CheckFreeCapacity(node_->NodeDir(), 41, count, true);
    QCOMPARE(check.fits, fits);
    QCOMPARE(check.free, free);
    QCOMPARE(check.message, message);
}

// One run holds at most 127 numbers. 4700 to 4826 is exactly 127 and brings no message; 4700 to
// 4999 is cut after 127 and reports it. Taken numbers inside the range are skipped without a
// message, whereas an invalid range gives no numbers at all.
void TestSubscriberAdd::rangeNumbers_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");

    QTest::newRow("small range, 4101..4103 skipped") << "4099"
                                                     << "4104" << 3 << "";
    QTest::newRow("stops at one run") << "4700"
                                      << "4999" << 127
                                      << "Der eingegebene Rufnummernbereich überschreitet die Anzahl "
                                         "hinzufügbarer Teilnehmer (ohne DEREG): 50";
    QTest::newRow("exactly one run") << "4700"
                                     << "4826" << 127 << "";
    QTest::newRow("end below start")
        << "4700"
        << "4699" << 0
        << "Für einen Rufnummernbereich muss die Endrufnummer größer oder gleich "
           "der Anfangsrufnummer sein.";
    QTest::newRow("end no call number") << "4700"
                                        << "12345678" << 0 << "Bitte geben Sie eine gültige Rufnummer ein.";
}

void TestSubscriberAdd::rangeNumbers() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, count);
    QFETCH(QString, message);
    // Board 5: 151 ports, capacity 2 * 63 - 1 = 125, live rows but its deregistration slave: 75 free.
    AddRows(8000, 5, Ports("102-136"), 1);
    AddRows(8100, 5, Ports("102-136"), 0);
    const RangeNumbers range = NumbersOfRange(Context(), 5, start, end);
    // The 50 in the data row is exchanged for 125 less the live rows counted in the database, so
    // the expectation follows what the fixture holds. Messages without this text pass unchanged.
    QCOMPARE(range.message,
             message.replace("(ohne DEREG): 50",
                             "(ohne DEREG): " + QString::number(125 - Value("SELECT COUNT(*) FROM USER WHERE "
                                                                            "KRMB = 5 AND Status < 16384")
                                                                          .toInt())));
    QCOMPARE(range.numbers.size(), count);
    // 3 is the count of the small range alone, so the exact numbers are compared just there.
    if (count == 3) QCOMPARE(range.numbers.join(','), QString("4099,4100,4104"));
}

void TestSubscriberAdd::runCreatesWholeSubscribers() {
    MakeBoard(41, 4, 104);
    const BulkRequest request = Request(41, {"5001", "5002", "5003", "5004"});
    QList<int> progress;
    const BulkOutcome run = CreateSubscribers(request, [&progress](int done) { progress << done; });
    QVERIFY2(run.complete, qPrintable(run.message));
    QCOMPARE(run.created, 4);
    // The callback gets the number of subscribers finished so far, once after each, starting at 1.
    QCOMPARE(progress, QList<int>({1, 2, 3, 4}));
    QSet<QString> cordless, pbx;
    for (int i = 0; i < 4; ++i) {
        const QString number = QString::number(5001 + i);
        // One string compares the whole row: the ports go up from 88, the subscribers are masters
        // with status 0, and the registration PIN 7315 comes from the request.
        QCOMPARE(
            Value("SELECT KRMB || '/' || Port || '/' || Master || '/' || Status || '/' || PP_ANMELDE_PIN || "
                  "'/' || PP_AC_UAK_SELECT || '/' || COS1 || '/' || TAPRO || '/' || DEREGFLAG FROM USER "
                  "WHERE Rufnummer = ?",
                  {number})
                .toString(),
            QString("41/%1/1/0/7315/0/5/3/1").arg(88 + i));
        cordless << Value("SELECT QMX_PIN FROM USER WHERE Rufnummer = ?", {number}).toString();
        pbx << Value("SELECT Pexon_PIN FROM USER WHERE Rufnummer = ?", {number}).toString();
    }
    // A set drops duplicates, so four entries for four subscribers prove that the PINs given
    // within one run differ from each other too.
    QCOMPARE(cordless.size(), 4);
    QCOMPARE(pbx.size(), 4);
    QVERIFY(!pbx.contains("1234")); // 4101's
    // MakeBoard stored status 1, so the 8 was put there by the run.
    QCOMPARE(Value("SELECT Status FROM KRMB WHERE KRMB = 41").toInt(), 8);
}

void TestSubscriberAdd::runTakesOverADummyFirst() {
    // Board 5 holds the dummy 4150 of the pool on port 100 and free ports from 90.
    {
        FolderDatabase db(node_->NodeDir());
        EnsureDummyTable(db);
    }
    // The dummy has to be in the pool table as well as on port 100 in USER. This row links it to
    // board 5.
    node_->Exec("INSERT INTO Dummy (RUFNU, KRMB, Status) VALUES ('4150', 5, 1)");
    // Two numbers are needed: the first uses up the only dummy and takes its port 100 with the
    // dummy flag cleared, and the second shows that the search then returns to the lowest free
    // port, 90.
    const BulkOutcome run = CreateSubscribers(Request(5, {"5001", "5002"}));
    QVERIFY2(run.complete, qPrintable(run.message));
    QCOMPARE(
        Value("SELECT Port || '/' || Master || '/' || COALESCE(Dummy, 0) FROM USER WHERE Rufnummer = '5001'")
            .toString(),
        QString("100/1/0"));
    QCOMPARE(Value("SELECT Port FROM USER WHERE Rufnummer = '5002'").toInt(), 90);
    // An invalid value means that no row was found: the dummy's number is no longer live once its
    // place is taken over.
    QVERIFY(!Value("SELECT 1 FROM USER WHERE Rufnummer = '4150' AND Status < 16384").isValid());
}

void TestSubscriberAdd::runStopsOnAFullBoard() {
    MakeBoard(41, 4, 90); // ports 88 and 89, masters and slaves: four places
    const BulkOutcome run = CreateSubscribers(Request(41, {"5001", "5002", "5003", "5004", "5005", "5006"}));
    // A full board ends the run early but is not an error, so complete and error are both false,
    // and the four subscribers made stay.
    QVERIFY(!run.complete);
    QVERIFY(!run.error);
    QCOMPARE(run.created, 4);
    QCOMPARE(run.message,
             QString("Auf der gewählten Baugruppe wurden jetzt 4 Teilnehmer eingerichtet. Weitere "
                     "sind nicht möglich."));
    // The subquery sorts by number so that the result is one comparable string. It shows the order
    // of filling: both masters first, then the slaves on 88 and 89.
    QCOMPARE(Value("SELECT group_concat(Rufnummer || ':' || Port || '/' || Master, ',') FROM (SELECT * FROM "
                   "USER WHERE KRMB = 41 ORDER BY Rufnummer)")
                 .toString(),
             QString("5001:88/1,5002:89/1,5003:88/0,5004:89/0"));

    // When nothing at all could be added, the text is a different one from that of a run that
    // stopped part-way.
    const BulkOutcome none = CreateSubscribers(Request(41, {"5007"}));
    QCOMPARE(none.created, 0);
    QCOMPARE(none.message,
             QString("Auf der gewählten Baugruppe kann kein Teilnehmer mehr eingerichtet werden."));
}

void TestSubscriberAdd::runStoppedByARefusalKeepsWhatItMade() {
    MakeBoard(41, 4, 104);
    // Clears bit 2 beforehand, so that the bit checked below can only have been set by this run.
    node_->Exec("UPDATE GLOBAL SET Status = 1");
    // 410 clashes with 4101 and stops the run at the third number. 5004 would be valid but is not
    // tried any more, and the two subscribers made before are not rolled back.
    const BulkOutcome run = CreateSubscribers(Request(41, {"5001", "5002", "410", "5004"}));
    QVERIFY(!run.complete);
    QCOMPARE(run.created, 2);
    QVERIFY2(run.message.startsWith("Die gewählte Teilnehmerrufnummer kann in der Pexon nicht"),
             qPrintable(run.message));
    QVERIFY2(run.message.endsWith("Eingerichtete Teilnehmer: 2"), qPrintable(run.message));
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41").toInt(), 2);
    QVERIFY(!Value("SELECT 1 FROM USER WHERE Rufnummer IN ('410', '5004')").isValid());
    // What was made is complete: PINs stored, the node marked changed.
    QCOMPARE(Value("SELECT COUNT(*) FROM USER WHERE KRMB = 41 AND QMX_PIN > 0 AND Pexon_PIN <> ''").toInt(),
             2);
    QCOMPARE(Value("SELECT Status FROM GLOBAL").toInt() & 2, 2);

    // An unknown template stops the run before the first subscriber, so nothing is created.
    BulkRequest missing = Request(41, {"5005"});
    missing.source.templateId = 9999;
    const BulkOutcome noTemplate = CreateSubscribers(missing);
    QCOMPARE(noTemplate.created, 0);
    QVERIFY(noTemplate.message.startsWith("Die Schablonen-Daten existieren nicht."));
}

void TestSubscriberAdd::readOnlyNodeAddsNothing() {
    SubscriberAcceptContext context = Context();
    // Number, board, port and role would be accepted on a writable node, so the refusal can only
    // come from this flag.
    context.readOnly = true;
    SubscriberEdits e;
    e.number = "5001";
    e.board = "5";
    e.port = "90";
    e.master = true;
    const QByteArray before = node_->DatabaseBytes();
    const AddOutcome out = AddNewSubscriber(context, e);
    QVERIFY(!out.added);
    QCOMPARE(out.message, QString("Die Datenbank ist schreibgeschützt."));
    // Compares the whole database, so a side effect such as a status bit or a new table would be
    // noticed too.
    QCOMPARE(node_->DatabaseBytes(), before);
}

QTEST_GUILESS_MAIN(TestSubscriberAdd)
#include "tst_subscriberadd.moc"
