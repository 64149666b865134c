// The network upload: each member's settings as the configuration keeps them in its GLOBAL, the grid texts,
// the new-database replacement, and the timed run's due rule, retry budget and member runs.
#include "core/app/LaunchFile.h"
#include "core/app/LaunchRun.h"
#include "core/app/NetUpload.h"
#include "core/app/NodeUpload.h"
#include "core/base/BuildProfile.h"
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/Switches.h"
#include "core/link/PexonLogin.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "platform/os/Secrets.h"
#include "platform/store/FolderDatabase.h"
#include "support/HoldingCopy.h"
#include "support/NodeStoreFixture.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"

#include <QDirIterator>
#include <QtTest>

#include <memory>
#include <vector>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Keeps the number and its text in step, as a loaded record would: 0x183 gives the text "387".
// Without date and time the record has no start.
UplRec record(int type, const QString& date = {}, const QString& time = {}) {
    UplRec r;
    r.NodeName = "Nord";
    r.UploadType = type;
    r.UploadTypeText = QString::number(type);
    r.PRESET_UPL_DATE = date;
    r.PRESET_UPL_TIME = time;
    return r;
}

// Settings with nothing missing, so a test changes just the field it is about. The inclusion may
// also be None, in spite of the function's name.
UplSettings included(UplInclusion inclusion) {
    UplSettings s;
    s.Inclusion = inclusion;
    s.ContentChoice = 1;
    s.Connection = "PBX";
    s.User = "admin";
    s.Password = "pw-4711";
    s.PinArt = 12;
    return s;
}

// Does any file below folder hold the bytes of text?
bool AnyFileHolds(const QString& folder, const QString& text) {
    // Hidden files and subfolders are searched too, so files that a database keeps beside itself
    // are covered. The text is compared as UTF-8 bytes; a file that cannot be opened counts as not
    // holding it.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) return true;
    }
    return false;
}

// Result 1 stands for a finished upload; the launch file test uses 2 for a failed one. Without a
// line the result list stays empty instead of getting an empty entry.
NodeUploadOutcome outcome(int result, const QString& line = {}) {
    NodeUploadOutcome o;
    o.Result = result;
    if (!line.isEmpty()) o.ResultList << line;
    return o;
}

// Reduces a queue to its names in order, because the order is what the queue tests compare.
QStringList names(const QList<UploadQueueEntry>& q) {
    QStringList l;
    for (const UploadQueueEntry& e : q)
        l << e.Name;
    return l;
}

// The "now" passed to the due rule and the runs, so that no result depends on the real clock.
const QDateTime kTen(QDate(2024, 5, 6), QTime(10, 0, 0));

} // namespace

// The tests share no members: each builds its own node store and network, then reads back what the
// upload code left in the members' GLOBAL record.
class TestNetUpload : public QObject {
    Q_OBJECT
private slots:
    void gridTexts();
    void acceptingStoresTheSettings_data();
    void acceptingStoresTheSettings();
    void passwordIsSealed();
    void completeness_data();
    void completeness();
    void emptyNetworkAndEmptyBoards();
    void newDatabaseReplacesTheMember();
    void newDatabaseWithTheMemberHeldChangesNothing();
    void dueRule_data();
    void dueRule();
    void queueOrderAndRetryBudget();
    void memberRuns();
    void olderProgramUploadsItsGenerationOnly();
    void versionNamesOfTheProgram_data();
    void versionNamesOfTheProgram();
    void fiveMembersAgainstTheirSimulators();
    void launchFileUpload_data();
    void launchFileUpload();
};

void TestNetUpload::gridTexts() {
    // The type is read by its bits: 0x100 included, 0x80 timed, 0x1 configuration and 0x2 status.
    // So 0x183 is a timed upload of both, while 0x105 lacks 0x80 and shows "sofort".
    UplRec r = record(0x183, "2024/05/06", "10:30:00");
    r.QMX_VERS = "3";
    r.PEXON_VERS = "12";
    r.AMO_LANG = "0";
    r.PIN_ART = "12";
    r.CONN_NAME = "PBX";
    // The start is turned round and loses its seconds: "2024/05/06" with "10:30:00" becomes
    // "06.05.24/10:30". PEXON_VERS 12 appears as its version name, AMO_LANG 0 as "Deutsch".
    QCOMPARE(UplGridRow(r), (QStringList{"Nord", "ja", "06.05.24/10:30", "Konf.+Stat.", "nein",
                                         "überschreiben", "Norvane V7", "V2.3 EN", "Deutsch", "12", "PBX"}));
    // Must equal the number of cells in the row above, or the titles would stand over the wrong
    // columns.
    QCOMPARE(UplGridHeader().size(), 11);
    // Timed without a start shows the immediate one; not included: nothing about when, what or the database.
    QCOMPARE(UplGridRow(record(0x182)).at(2), QString("01.01.00/00:00"));
    QCOMPARE(UplGridRow(record(0x105)).mid(1, 4), (QStringList{"ja", "sofort", "nur Konf.", "ja"}));
    const QStringList none = UplGridRow(record(0));
    QCOMPARE(none.mid(1, 5), (QStringList{"nein", "", "", "", ""}));
    UplRec bad = record(0x102);
    // A text that is no number, a code without a name and an empty language each give an empty
    // cell instead of an error. DbEmpty replaces "überschreiben" by "ist leer", since there is
    // nothing to overwrite.
    bad.QMX_VERS = "x";
    bad.PEXON_VERS = "16";
    bad.AMO_LANG = "";
    bad.DbEmpty = true;
    QCOMPARE(UplGridRow(bad).mid(3, 6), (QStringList{"nur Stat.", "nein", "ist leer", "", "", ""}));
    QCOMPARE(InclusionOf(record(0x183)), UplInclusion::Timed);
    // 0x80 alone does not make an upload timed: without 0x100 the member is not included at all.
    QCOMPARE(InclusionOf(record(0x83)), UplInclusion::None);
    // The choice is not the bit value: both contents (0x3) are choice 1, status alone (0x2) is
    // choice 2.
    QCOMPARE(ContentChoiceOf(0x183), 1);
    QCOMPARE(ContentChoiceOf(0x102), 2);
}

void TestNetUpload::acceptingStoresTheSettings_data() {
    QTest::addColumn<int>("inclusion");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // An immediate upload is stored with a start far in the past. The due rule then needs no
    // special case for it, and sorting by start puts it ahead of the timed ones.
    QTest::newRow("immediate") << int(UplInclusion::Immediate) << 0x103 << "2000/01/01"
                               << "00:00:00";
    QTest::newRow("timed") << int(UplInclusion::Timed) << 0x183 << "2024/05/06"
                           << "10:30:00";
    // Leaving a member out removes 0x100 and the start but keeps the content choice in 0x3.
    QTest::newRow("not included") << int(UplInclusion::None) << 0x3 << ""
                                  << "";
}

void TestNetUpload::acceptingStoresTheSettings() {
    QFETCH(int, inclusion);
    QFETCH(int, type);
    QFETCH(QString, date);
    QFETCH(QString, time);
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    UplSettings s = included(UplInclusion(inclusion));
    // Set for all three rows, although it may reach the database in the timed row alone.
    s.Start = QDateTime(QDate(2024, 5, 6), QTime(10, 30, 0));
    // A variable and not a literal, because AcceptUplSettings() takes the name by reference and
    // changes it when a new database replaces the member.
    QString name = "Nord";
    Feedback fb;
    QVERIFY(AcceptUplSettings(net, name, s, fb));
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), type);
    // A cleared start may be NULL; coalesce turns it into the empty text that the last row
    // expects.
    QCOMPARE(fx.ValueIn(1, "SELECT coalesce(PRESET_UPL_DATE, '') FROM GLOBAL").toString(), date);
    QCOMPARE(fx.ValueIn(1, "SELECT coalesce(PRESET_UPL_TIME, '') FROM GLOBAL").toString(), time);
    // Goes back through the loading side as well, so storing and reading must agree on the same
    // columns.
    const QList<UplRec> recs = LoadUplRecs(net);
    QCOMPARE(recs.size(), 1);
    QCOMPARE(recs[0].PIN_ART, QString("12"));
    QCOMPARE(recs[0].CONN_NAME, QString("PBX"));
    QCOMPARE(recs[0].Login, QString("admin"));
    // A name that is no member stores nothing.
    QString stranger = "Sued";
    QVERIFY(!AcceptUplSettings(net, stranger, s, fb));
}

void TestNetUpload::passwordIsSealed() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    UplSettings s = included(UplInclusion::Immediate);
    // Differs from the password of included() and is long enough not to turn up by chance in the
    // file search below.
    s.Password = "Geheim-0815";
    QString name = "Nord";
    Feedback fb;
    QVERIFY(AcceptUplSettings(net, name, s, fb));
    // Read straight from the column, since LoadUplRecs() opens the password and would hide how it
    // is stored.
    const QString stored = fx.ValueIn(1, "SELECT PEXON_PW FROM GLOBAL").toString();
    QVERIFY(stored != s.Password);
    QVERIFY(IsProtectedSecret(stored));
    const QList<UplRec> recs = LoadUplRecs(net);
    QCOMPARE(recs[0].PEXON_PW, s.Password);
    // The row is joined so that one test covers all its cells, whichever column might show the
    // password.
    QVERIFY(!UplGridRow(recs[0]).join('|').contains(s.Password));
    QVERIFY(!AnyFileHolds(fx.WorkDirectory(), s.Password));
    // What an earlier version stored in clear is read as it is.
    fx.ExecIn(1, "UPDATE GLOBAL SET PEXON_PW = 'alt'");
    QCOMPARE(LoadUplRecs(net)[0].PEXON_PW, QString("alt"));
}

// The rows fix the order of the checks: connection, user, password, with the first gap being the
// one reported. In the second row all three are empty and the answer is the connection.
void TestNetUpload::completeness_data() {
    QTest::addColumn<int>("inclusion");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("missing");
    // All three fields are empty here as well, but a member left out has nothing to connect to, so
    // nothing is missing.
    QTest::newRow("not included needs nothing") << 0 << ""
                                                << ""
                                                << "" << int(UplMissing::Nothing);
    QTest::newRow("no connection first") << 1 << ""
                                         << ""
                                         << "" << int(UplMissing::Connection);
    QTest::newRow("timed without user") << 2 << "PBX"
                                        << ""
                                        << "x" << int(UplMissing::User);
    QTest::newRow("without password") << 1 << "PBX"
                                      << "admin"
                                      << "" << int(UplMissing::Password);
    QTest::newRow("complete") << 2 << "PBX"
                              << "admin"
                              << "x" << int(UplMissing::Nothing);
}

void TestNetUpload::completeness() {
    QFETCH(int, inclusion);
    QFETCH(QString, connection);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, missing);
    // The enum is compared as int because the data column holds an int.
    QCOMPARE(int(CheckUplComplete(UplInclusion(inclusion), connection, user, password)), missing);
    QVERIFY(UplIncompleteMessage().startsWith("Sie haben nicht alle nötigen Einträge durchgeführt."));
}

void TestNetUpload::emptyNetworkAndEmptyBoards() {
    NodeStoreFixture fx;
    // A network without members has to give empty lists, not an error, from both the records and
    // the queue.
    const QString empty = fx.AddNetwork(1, "Leer");
    QVERIFY(LoadUplRecs(empty).isEmpty());
    QVERIFY(BuildUploadQueue(empty).isEmpty());
    fx.AddNode(1, "Nord", {{"QMX_VERS", 7}, {"NETZ", "2"}});
    fx.AddNode(2, "Sued", {{"QMX_VERS", 7}, {"NETZ", "2"}});
    // One board row is the difference between the two members: Nord without any counts as empty,
    // Sued does not.
    fx.ExecIn(2, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    // The status behind the colon is 1 for Nord and 2 for Sued, 2 being the status of a member
    // removed from the network.
    const QString net = fx.AddNetwork(2, "Ring", {"Nord=1:1", "Sued=2:2"});
    const QList<UplRec> recs = LoadUplRecs(net);
    QCOMPARE(recs.size(), 2); // the removed member too
    QVERIFY(recs[0].DbEmpty);
    QVERIFY(!recs[1].DbEmpty);
}

void TestNetUpload::newDatabaseReplacesTheMember() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    UplSettings s = included(UplInclusion::Immediate);
    s.NewDatabase = "Nord_1";
    QString name = "Nord";
    Feedback fb;
    QVERIFY2(AcceptUplSettings(net, name, s, fb), qPrintable(fb.LastError()));
    // The caller's name follows the replacement, so later calls with it reach the new member and
    // not the removed one.
    QCOMPARE(name, QString("Nord_1"));
    FolderDatabase db(net);
    // group_concat takes the rows as they come, so the inner query orders them by rowid. The old
    // member stays in the table with status 2, and Nord_1 is added behind it as node 2 with status
    // 0.
    QCOMPARE(db.QueryValue("SELECT group_concat(NodeName || '=' || NodeCount || ':' || NodeStatus) FROM "
                           "(SELECT * FROM NETNODE ORDER BY rowid)")
                 .toString(),
             QString("Nord=1:2,Nord_1=2:0"));
    // The network number moves from the old node to the new one; if both kept it, two nodes would
    // claim the same place.
    QVERIFY(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
    QCOMPARE(fx.ValueIn(2, "SELECT NETZ FROM GLOBAL").toString(), QString("1"));
    QCOMPARE(fx.ValueIn(2, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x103); // 0x40 is never stored
    // The upload settings go to the new node alone. A type left in the old one would still
    // describe an upload for a member that was replaced.
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0);
}

void TestNetUpload::newDatabaseWithTheMemberHeldChangesNothing() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    // Lives until the end of the test, so the node stays held during the attempt and the checks
    // after it.
    HoldingCopy other;
    // The exact answer is the proof that the other copy has the node open; without it the refusal
    // below could have another cause.
    QCOMPARE(other.Ask("open " + fx.NodeDir(1)), QString("open 1 0"));
    UplSettings s = included(UplInclusion::Immediate);
    s.NewDatabase = "Nord_1";
    QString name = "Nord";
    Feedback fb;
    QVERIFY(!AcceptUplSettings(net, name, s, fb));
    // The reason may arrive as an error or as a notice; what counts is that the refusal is not
    // silent.
    QVERIFY(!fb.LastError().isEmpty() || !fb.Notices().isEmpty());
    QCOMPARE(FolderDatabase(net)
                 .QueryValue("SELECT group_concat(NodeName || ':' || NodeStatus) FROM NETNODE")
                 .toString(),
             QString("Nord:1"));
    // The replacement touches the network table, two nodes and the catalogue, so each of them is
    // looked at for a half-done change.
    QCOMPARE(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString(), QString("1"));
    // The new, empty node did not take the place: it is gone from the catalogue and the disk.
    QCOMPARE(fx.CatalogueRows(), QStringList{"Nord=1"});
    QVERIFY(!QDir(fx.NodeDir(2)).exists());
}

void TestNetUpload::dueRule_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("secondsAfterTen");
    QTest::addColumn<bool>("due");
    // The start has to lie strictly before now: at 10:00:00 itself the upload is not due, at
    // 10:00:01 it is.
    QTest::newRow("at the second itself") << "2024/05/06"
                                          << "10:00:00" << 0 << false;
    QTest::newRow("one second later") << "2024/05/06"
                                      << "10:00:00" << 1 << true;
    // Now is 11:00 on the 6th and the start is midnight on the 7th. Comparing the time of day
    // alone would call this due.
    QTest::newRow("a later day") << "2024/05/07"
                                 << "00:00:00" << 3600 << false;
    // The reverse case: 23:00 is later than 10:00, but the day before decides.
    QTest::newRow("an earlier day, later hour") << "2024/05/05"
                                                << "23:00:00" << 0 << true;
    QTest::newRow("immediate") << "2000/01/01"
                               << "00:00:00" << 0 << true;
}

void TestNetUpload::dueRule() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, secondsAfterTen);
    QFETCH(bool, due);
    QCOMPARE(IsUploadDue({"Nord", date, time}, kTen.addSecs(secondsAfterTen)), due);
}

void TestNetUpload::queueOrderAndRetryBudget() {
    NodeStoreFixture fx;
    const QVariantMap timed{{"QMX_VERS", 7},
                            {"UPLOAD_TYPE", 0x183},
                            {"PRESET_UPL_DATE", "2024/05/06"},
                            {"PRESET_UPL_TIME", "10:00:00"}};
    QVariantMap immediate = timed;
    immediate["UPLOAD_TYPE"] = 0x103;
    immediate["PRESET_UPL_DATE"] = "2000/01/01";
    immediate["PRESET_UPL_TIME"] = "00:00:00";
    // Keeps its start and loses 0x100, which shows that the queue goes by the inclusion and not by
    // a stored date.
    QVariantMap out = timed;
    out["UPLOAD_TYPE"] = 0x3;
    fx.AddNode(1, "A", timed);
    fx.AddNode(2, "B", immediate);
    fx.AddNode(3, "C", timed);
    fx.AddNode(4, "D", out);
    fx.AddNode(5, "E", immediate);
    const QString net = fx.AddNetwork(1, "Ring", {"A=1:1", "B=2:1", "C=3:1", "D=4:1", "E=5:1"});
    // Sorted by start, with equal starts in member order: B and E from the year 2000, then A and
    // C. D is not included. No time is passed in, so entries that are not due yet are queued as
    // well.
    QCOMPARE(names(BuildUploadQueue(net)), (QStringList{"B", "E", "A", "C"}));

    // One entry failing: tried once more at once, the second failure aborts.
    TimedUploadQueue single({{"A", "2024/05/06", "10:00:00"}});
    // Failed() answers whether the run may go on. The first failure of a queue of one spends its
    // whole budget, which is why the second returns false.
    QVERIFY(single.Failed());
    QVERIFY(!single.Ended());
    QCOMPARE(single.Budget(), 0);
    QVERIFY(!single.Failed());
    QVERIFY(single.Aborted());

    // A failed entry goes to the end while the budget lasts.
    TimedUploadQueue q({{"A", "", ""}, {"B", "", ""}, {"C", "", ""}});
    QVERIFY(q.Failed());
    // A moves behind C, so B and C are not held up by a member that may fail again.
    QCOMPARE(names(q.Entries()), (QStringList{"B", "C", "A"}));
    QCOMPARE(q.Current().Name, QString("B"));
    // Moves on to the next entry; A comes up once more after C and then ends the queue as
    // finished.
    q.Succeeded();
    QCOMPARE(q.Current().Name, QString("C"));
    q.Succeeded();
    QCOMPARE(q.Current().Name, QString("A"));
    q.Succeeded();
    QVERIFY(q.Finished());

    // A member gone from the network is dropped, not due again.
    TimedUploadQueue gone({{"A", "", ""}, {"B", "", ""}});
    // Takes the current entry out for good, so it neither returns at the end like a failed one nor
    // keeps the queue from ending.
    gone.Drop();
    QCOMPARE(names(gone.Entries()), QStringList{"B"});
    gone.Drop();
    QVERIFY(gone.Ended());
}

void TestNetUpload::memberRuns() {
    NodeStoreFixture fx;
    const QVariantMap immediate{{"QMX_VERS", 7},
                                {"UPLOAD_TYPE", 0x103},
                                {"PRESET_UPL_DATE", "2000/01/01"},
                                {"PRESET_UPL_TIME", "00:00:00"}};
    QVariantMap old = immediate;
    // The program run here serves QMX_VERS 7, so this member belongs to the other one.
    old["QMX_VERS"] = 3;
    fx.AddNode(1, "Neu", immediate);
    fx.AddNode(2, "Alt", old);
    const QString net = fx.AddNetwork(1, "Ring", {"Neu=1:1", "Alt=2:1"});
    int runs = 0;
    int typeSeen = 0;
    bool unattended = false;
    // Takes the place of the real node upload: it records what it was asked for and reports
    // success, so a refusal can be told by runs staying 0.
    const NodeUploadRunner stub = [&](const NodeUploadRequest& r, Feedback&) {
        ++runs;
        typeSeen = r.UploadType;
        unattended = r.Unattended;
        return outcome(1, "Upload durchgeführt");
    };
    Feedback fb;
    // No build profile is passed, so the default one applies, which names itself Cordavo V7 in the
    // refusal.
    MemberUploadResult r = RunQueuedMember(net, {"Alt", "2000/01/01", "00:00:00"}, kTen, fb, stub);
    QVERIFY(!r.Ok);
    QVERIFY(r.Lines.contains("Node Alt cannot be uploaded using Cordavo V7. Use Cordavo V3 for this node."));
    // The version is checked before the runner is called, so a member of another generation is
    // never contacted.
    QCOMPARE(runs, 0);
    r = RunQueuedMember(net, {"Weg", "2000/01/01", "00:00:00"}, kTen, fb, stub);
    // Missing is kept apart from a plain failure, because a member that has left the network
    // should be dropped and not tried again.
    QVERIFY(r.Missing && !r.Ok);
    QCOMPARE(r.Lines.size(), 1);
    r = RunQueuedMember(net, {"Neu", "2000/01/01", "00:00:00"}, kTen, fb, stub);
    QVERIFY(r.Ok);
    // The runner gets the content bits alone: 0x103 without the 0x100 of the inclusion is 0x3.
    QCOMPARE(typeSeen, 0x3);
    QVERIFY(unattended);
    // This is the moment of the run, kTen, and not the entry's stored start of 2000/01/01.
    QVERIFY(r.Lines.contains("Zeitpunkt: 2024/05/06 10:00:00"));
    QVERIFY(r.Lines.contains("Upload durchgeführt"));
    // Through: not queued the next time.
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x3);
    QVERIFY(fx.ValueIn(1, "SELECT PRESET_UPL_DATE FROM GLOBAL").isNull());
    // Alt was refused and therefore kept its 0x103, so it is still in the queue while Neu is gone
    // from it.
    QCOMPARE(names(BuildUploadQueue(net)), QStringList{"Alt"});
}

// cordavo3 uploads the members of QMX_VERS 5 and refuses the others with its own line, in a single run and
// in the whole due queue.
void TestNetUpload::olderProgramUploadsItsGenerationOnly() {
    NodeStoreFixture fx;
    const QVariantMap due{
        {"UPLOAD_TYPE", 0x103}, {"PRESET_UPL_DATE", "2000/01/01"}, {"PRESET_UPL_TIME", "00:00:00"}};
    QVariantMap newer = due, older = due;
    newer["QMX_VERS"] = 7;
    older["QMX_VERS"] = 5;
    fx.AddNode(1, "Neu", newer);
    fx.AddNode(2, "Alt", older);
    const QString net = fx.AddNetwork(1, "Ring", {"Neu=1:1", "Alt=2:1"});
    QStringList ran;
    // Stays null until the runner has been called, so the comparison below also fails if no member
    // got that far.
    const BuildProfile* seen = nullptr;
    const NodeUploadRunner stub = [&](const NodeUploadRequest& r, Feedback&) {
        ran << r.NodeFolder;
        seen = r.Build;
        return outcome(1, "Upload durchgeführt");
    };
    const BuildProfile& build = BuildProfile::OlderBuild();
    Feedback fb;
    MemberUploadResult r = RunQueuedMember(net, {"Neu", "2000/01/01", "00:00:00"}, kTen, fb, stub, build);
    QVERIFY(!r.Ok);
    QVERIFY(r.Lines.contains("Node Neu cannot be uploaded using Cordavo V3. Use Cordavo V7 for this node."));
    QVERIFY(ran.isEmpty());
    // Both members are due, but Neu is refused before the runner, so a single run is recorded even
    // if Neu is tried again.
    const NetUploadRunOutcome out = RunDueMembers(net, kTen, fb, stub, build);
    QCOMPARE(out.Uploaded, 1);
    QCOMPARE(ran.size(), 1);
    QVERIFY2(ran[0].contains("User2.DB"), qPrintable(ran[0]));
    // Compares addresses: the request must carry this very profile and not a default one.
    QCOMPARE(seen, &build); // the member is read as this program reads it
    QVERIFY(
        out.Lines.contains("Node Neu cannot be uploaded using Cordavo V3. Use Cordavo V7 for this node."));
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x103); // still queued for cordavo7
}

void TestNetUpload::versionNamesOfTheProgram_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<QString>("older");
    // The names depend on the program as well as on the code: 12 is "Norvane V7" in one and
    // "Norvane V7.0" in the other. The codes 13 and 15 have no name in the older program and give
    // an empty text.
    QTest::newRow("11") << "11"
                        << "Talvex V6.0"
                        << "Talvex V6.0";
    QTest::newRow("12") << "12"
                        << "Norvane V7"
                        << "Norvane V7.0";
    QTest::newRow("13") << "13"
                        << "Norvane V8"
                        << "";
    QTest::newRow("15") << "15"
                        << "Norvane V11"
                        << "";
    QTest::newRow("none") << ""
                          << ""
                          << "";
}

void TestNetUpload::versionNamesOfTheProgram() {
    QFETCH(QString, code);
    QFETCH(QString, newer);
    QFETCH(QString, older);
    QCOMPARE(PexonVersionName(code, BuildProfile::NewerBuild()), newer);
    QCOMPARE(PexonVersionName(code, BuildProfile::OlderBuild()), older);
}

// Five members, each behind its own simulator (one connection each in the link host file): one whose PBX
// refuses the connection, one held by another running copy, one removed from the network while queued. Two
// come through; the others stay as they were.
void TestNetUpload::fiveMembersAgainstTheirSimulators() {
    NodeStoreFixture fx;
    TestClock clock; // the log-on pauses take no real time
    // Owned here for the whole test, because the simulators have to answer until the last member
    // is done.
    std::vector<std::unique_ptr<PbxSimulator>> sims;
    const QString hostFile = fx.WorkDirectory() + "LinkHosts.ini";
    const QStringList members{"A", "B", "C", "D", "E"};
    for (int i = 0; i < members.size(); ++i) {
        // Node numbers start at 1 and sims at 0: member A is node 1, connection PBX1 and sims[0].
        const int n = i + 1;
        const QString connection = "PBX" + QString::number(n);
        fx.AddNode(n, members[i],
                   {{"QMX_VERS", 7},
                    {"NETZ", "1"},
                    {"UPLOAD_TYPE", 0x102},
                    {"PRESET_UPL_DATE", "2000/01/01"},
                    {"PRESET_UPL_TIME", "00:00:00"}});
        QVERIFY(SaveNodeLogin(fx.NodeDir(n), connection, "admin", "pw-4711", true));
        // Describes the same board as the simulated one below: LTU 2, slot 25, type 4, number 5
        // and prefix 712. What is read back then fits what the node already knows.
        fx.ExecIn(n,
                  "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX) VALUES (5, 1, 2, 25, 4, '712')");
        auto sim = std::make_unique<PbxSimulator>();
        sim->AddAccount("admin", "pw-4711");
        sim->SetLanguage(PbxLanguage::German);
        SimNode node;
        node.boards = {MakeSimBoard(2, 25, 4, 5, "712")};
        sim->SetNode(node);
        // Started before the host entry is saved, since the entry needs the port the simulator
        // listens on.
        QVERIFY(sim->Start());
        QVERIFY(SaveLinkHost(
            hostFile, linkserver::LinkHost{connection, "127.0.0.1", sim->Port(), "admin", {}}, "pw-4711"));
        sims.push_back(std::move(sim));
    }
    // Comes after the loop, when the host file holds all five connections.
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    // Stopped after its entry was saved, so B's connection still resolves to a port, but nobody
    // answers there.
    sims[1]->Stop(); // B's PBX refuses
    const QString net = fx.AddNetwork(1, "Ring", {"A=1:1", "B=2:1", "C=3:1", "D=4:1", "E=5:1"});
    HoldingCopy other;
    // Node 3 is member C; it stays held until the end of the test.
    QCOMPARE(other.Ask("open " + fx.NodeDir(3)), QString("open 1 0"));
    TLinkora link;
    link.SetActive(true);
    int started = 0;
    const NodeUploadRunner run = [&](const NodeUploadRequest& r, Feedback& fb) {
        // D leaves the network while the first member is read.
        if (started++ == 0) FolderDatabase(net).Exec("DELETE FROM NETNODE WHERE NodeName = 'D'");
        // The request arrives as const, so the shared link is put into a copy.
        NodeUploadRequest own = r;
        own.Link = &link;
        return RunNodeUpload(own, fb);
    };
    Feedback fb;
    const NetUploadRunOutcome out = RunDueMembers(net, kTen, fb, run);
    QVERIFY2(out.Uploaded == 2, qPrintable(out.Lines.join('\n')));
    // B refused, C held and D gone. B and C may be tried more than once but count once each.
    QCOMPARE(out.Failed, 3);
    QVERIFY(!out.Ok);
    QVERIFY(!out.Lines.join('\n').contains("pw-4711"));
    // The two that came through lose 0x100 and go from 0x102 to 0x2; the three below keep it and
    // stay queued for a later run.
    for (int n : {1, 5})
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x2);
    for (int n : {2, 3, 4})
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x102);
    // The received lines show who was really contacted, which the counts alone could not prove.
    QVERIFY(!sims[0]->ReceivedLines().isEmpty());
    QVERIFY(!sims[4]->ReceivedLines().isEmpty());
    QVERIFY(sims[2]->ReceivedLines().isEmpty()); // the held member was not touched
    QVERIFY(sims[3]->ReceivedLines().isEmpty());
    QVERIFY(!out.Lines.filter("anderen Applikation").isEmpty()); // tried again while the budget lasts
    // Exactly one line, because a missing member is dropped at once and spends no retry.
    QCOMPARE(out.Lines.filter("nicht mehr im Netz").size(), 1);
}

// The launch file's UPLOAD names the network; every member due now is read back, and the run ends with the
// launch-file exit statuses. A program that does not know the command ends with the unknown command.
void TestNetUpload::launchFileUpload_data() {
    QTest::addColumn<QString>("network");
    QTest::addColumn<bool>("knowsCommand");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("all through") << "Ring" << true << QStringList{} << int(LaunchExit::Done) << "";
    // failing holds node folders, not member names: User2.DB is the folder of node 2, which is
    // member B. The message says 1 of 2, since C is not due and does not count.
    QTest::newRow("one failing") << "Ring" << true << QStringList{"User2.DB"}
                                 << int(LaunchExit::CommandFailed)
                                 << "the network upload did not read back 1 of 2 members: B";
    QTest::newRow("unknown network") << "Kreis" << true << QStringList{} << int(LaunchExit::NoDatabase)
                                     << "the network could not be opened: Kreis";
    QTest::newRow("the other build") << "Ring" << false << QStringList{} << int(LaunchExit::CommandFailed)
                                     << "unknown command in the launch file: UPLOAD";
}

void TestNetUpload::launchFileUpload() {
    QFETCH(QString, network);
    QFETCH(bool, knowsCommand);
    QFETCH(QStringList, failing);
    QFETCH(int, exit);
    QFETCH(QString, failure);
    NodeStoreFixture fx;
    const QVariantMap due{{"QMX_VERS", 7},
                          {"UPLOAD_TYPE", 0x103},
                          {"PRESET_UPL_DATE", "2000/01/01"},
                          {"PRESET_UPL_TIME", "00:00:00"}};
    // In the same network but timed for 2099, so C is included without being due at kTen.
    QVariantMap later = due;
    later["UPLOAD_TYPE"] = 0x183;
    later["PRESET_UPL_DATE"] = "2099/01/01";
    fx.AddNode(1, "A", due);
    fx.AddNode(2, "B", due);
    fx.AddNode(3, "C", later);
    fx.AddNetwork(1, "Ring", {"A=1:1", "B=2:1", "C=3:1"});
    TLaunchXMLFile file;
    file.SetNetDatabaseName(network);
    file.SetCommandName("UPLOAD");
    // Saved in the work directory because the run below is given the bare file name and has to
    // find it there.
    QVERIFY(file.SaveToFile(fx.WorkDirectory() + "Launch.xml"));
    Program().AddSwitch(Switch::SilentMode);
    QStringList read;
    bool closed = false;
    LaunchRunHooks hooks;
    hooks.CloseMainWindow = [&] { closed = true; };
    // Without this hook the program has no upload to offer, which is how the row of the other
    // build gets the unknown command.
    if (knowsCommand)
        hooks.UploadNetwork = [&](const QString& netDir) {
            Feedback fb;
            return RunDueMembers(netDir, kTen, fb, [&](const NodeUploadRequest& r, Feedback&) {
                // The folder name alone is compared, since the full path depends on where the
                // fixture keeps its nodes.
                const QString folder = QFileInfo(r.NodeFolder).fileName();
                read << folder;
                return outcome(failing.contains(folder) ? 2 : 1, "Upload von " + folder);
            });
        };
    const LaunchRunResult result = RunLaunchFile({"/SilentMode", "Launch.xml"}, hooks);
    // The main window has to close in all four rows, also when the run fails or never starts an
    // upload.
    QVERIFY(closed);
    QCOMPARE(int(result.exit), exit);
    QCOMPARE(LaunchExitLine(result), failure);
    // True for the two rows in which the upload really ran. In the other two, the unknown network
    // and the unknown command, no member may have been reached.
    if (exit == int(LaunchExit::Done) || !failing.isEmpty()) {
        // C is not due yet; a failing member is tried again while the budget lasts.
        QVERIFY(!read.contains("User3.DB"));
        QVERIFY(read.contains("User1.DB") && read.contains("User2.DB"));
        QVERIFY(result.messages.contains("Upload von User1.DB"));
        QCOMPARE(result.command, QString("UPLOAD Ring"));
    } else {
        QVERIFY(read.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestNetUpload)
#include "tst_netupload.moc"
