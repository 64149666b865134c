// The network upload's two windows offscreen: the configuration's grid and panel, its completeness check,
// accepting (sealed password, the new-database replacement) and copy and paste; the timed upload's queue on
// the test clock, its failure lines, "Abbrechen", "Ergebnis speichern" and the network without a member.
#include "core/app/NetUpload.h"
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/link/ProgramLink.h"
#include "gui/upload/FormNetUploadConf.h"
#include "gui/upload/FormTimedUpload.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkServer.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/HoldingCopy.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <memory>
#include <vector>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The base record the tests write into a member's GLOBAL table. It holds no UPLOAD_TYPE, so that
// column reads null until a member's settings are stored; the checks for "nothing written" build
// on this.
const QVariantMap kPlain{{"QMX_VERS", 7}, {"PEXON_VERS", 12}, {"AMO_LANG", 0}, {"NETZ", "1"}};

// base with the values of more put over it.
QVariantMap with(QVariantMap base, const QVariantMap& more) {
    // A key present in both maps takes the value of more, and a key found in more alone is added.
    // base is a copy, so kPlain itself stays as it is for the next member.
    for (auto it = more.begin(); it != more.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// The link host file with one connection per name (no PBX behind them), registered for the process.
void RegisterConnections(NodeStoreFixture& fx, const QStringList& names) {
    // The hosts are written first and the file is registered afterwards. Tests call this before
    // they build the window, whose connection box lists these names.
    const QString hostFile = fx.WorkDirectory() + "LinkHosts.ini";
    for (const QString& name : names)
        SaveLinkHost(hostFile, linkserver::LinkHost{name, "127.0.0.1", 1, "admin", {}}, "x");
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    IdleProgramLink();
}

// A cell without an item gives an empty text, so the list has one entry per column and an index
// into it is the column number.
QStringList rowTexts(QTableWidget* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

// Searches the raw bytes of the files under folder, hidden ones and subfolders included, for the
// UTF-8 form of text. A file that cannot be opened is passed over.
bool anyFileHolds(const QString& folder, const QString& text) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) return true;
    }
    return false;
}

// Clicks a radio button or check box on its mark, as a user does (a wide button takes no click far right
// of its text).
void Press(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Fills the panel of the shown member as included immediately.
void includeImmediately(TfrmNetUploadConf& w, const QString& connection, const QString& password) {
    Press(w.rbImmediate);
    // findText gives -1 for a name that is not in the box, which would leave it without a choice.
    // So the connection must have been registered before the window was built.
    w.cbxConnName->setCurrentIndex(w.cbxConnName->findText(connection));
    Type(w.edtUser, "admin");
    Type(w.edtPassword, password);
}

// What an injected upload function hands back to the timed window: 1 goes with the line of a
// finished upload, any other number with the line of an aborted one.
NodeUploadOutcome outcome(int result) {
    NodeUploadOutcome o;
    o.Result = result;
    o.ResultList << (result == 1 ? "Upload durchgeführt" : "Upload abgebrochen");
    return o;
}

// Ticks the window's timer once and lets a posted run go through.
void tick(TfrmTimedUpload& w) {
    // The timer's handler is called directly, so the test decides when time is looked at. The
    // second pass over the events gives those posted during the first their turn too.
    w.Timer1Timer();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// Each test builds its own node store with the members and the network it needs, works the window
// through its controls, and then compares what the window shows with what the member databases
// hold.
class TestNetUploadWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, so neither the messages nor
    // the prepared answers of one test reach the next.
    void init() { ui_ = std::make_unique<ScriptedUserInterface>(); }
    void cleanup() { ui_.reset(); }
    void gridAndPanelShowTheMembers();
    void networkWithoutMembers();
    void userSessionStaysOpen();
    void incompleteSettingsAreRefused();
    void acceptingSealsThePassword();
    void newDatabaseReplacesTheMember();
    void copyAndPaste();
    void timedRunFollowsTheClock();
    void failuresAbortAndTheResultIsSaved();
    void noMemberConfigured();
    void fiveMembersThroughTheRunWindow();

private:
    // Collects the messages the windows show and supplies the answers. An answer has to be set
    // before the step that asks, because the question comes up and is settled inside that step.
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestNetUploadWindows::gridAndPanelShowTheMembers() {
    NodeStoreFixture fx;
    // 0x183 is 0x100 + 0x80 + 0x3. Members with an immediate start carry 0x100 without 0x80; the
    // low bits are configuration (1) and statistics (2), here both, hence "Konf.+Stat." in the
    // row.
    QVariantMap timed = with(kPlain, {{"UPLOAD_TYPE", 0x183},
                                      {"PRESET_UPL_DATE", "2024/05/06"},
                                      {"PRESET_UPL_TIME", "10:30:00"},
                                      {"QMX_VERS", 3},
                                      {"CONN_NAME", "PBX1"},
                                      {"PIN_ART", 12}});
    fx.AddNode(1, "Nord", timed);
    // This board row is what lets Nord choose a new database; Sued gets none and serves as the
    // opposite case.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    fx.AddNode(2, "Sued", kPlain);
    // The number after the equals sign is the node number given to AddNode.
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1", "Sued=2:1"});
    RegisterConnections(fx, {"PBX1", "PBX2"});
    TfrmNetUploadConf w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.GridNodes->rowCount(), 2);
    // The stored start 2024/05/06 with 10:30:00 appears as 06.05.24/10:30, without the seconds.
    // The last two cells are PIN_ART and CONN_NAME.
    QCOMPARE(rowTexts(w.GridNodes, 0),
             (QStringList{"Nord", "ja", "06.05.24/10:30", "Konf.+Stat.", "nein", "überschreiben",
                          "Norvane V7", "V2.3 EN", "Deutsch", "12", "PBX1"}));
    QCOMPARE(w.GridNodes->horizontalHeaderItem(1)->text(), QString("Upload ?"));
    QCOMPARE(w.GridNodes->columnWidth(0), 170);
    // The first member is shown: timed at its start, its connection and PIN type chosen.
    QVERIFY(w.rbTimed->isChecked());
    QCOMPARE(w.ctrlDate->date(), QDate(2024, 5, 6));
    QCOMPARE(w.ctrlTime->time(), QTime(10, 30));
    QVERIFY(w.grpStart->isEnabled());
    QVERIFY(w.rbConfigStat->isChecked());
    QCOMPARE(w.cbxConnName->currentText(), QString("PBX1"));
    QCOMPARE(w.cbxPexonPIN->currentText(), QString("12"));
    QVERIFY(w.RGrDBCreate->isEnabled());
    QVERIFY(w.GroupBox1->title().endsWith("  Nord"));
    // Showing a record does not count as a change, so there is nothing to accept yet. Choosing
    // another start further down enables the button.
    QVERIFY(!w.btnAccept->isEnabled());
    QVERIFY(w.btnTimedUpload->isEnabled());
    // The second has no boards: it cannot choose a new database; it is not included, so no start.
    w.SelectRow(1);
    QVERIFY(!w.RGrDBCreate->isEnabled());
    QVERIFY(w.rbNoUpload->isChecked());
    QVERIFY(!w.grpStart->isEnabled());
    // Sued has neither a start nor a connection stored: the date falls back to 2000-01-01 and the
    // connection box has no selection.
    QCOMPARE(w.ctrlDate->date(), QDate(2000, 1, 1));
    QCOMPARE(w.cbxConnName->currentIndex(), -1);
    QCOMPARE(w.edtPassword->echoMode(), QLineEdit::Password);
    // Choosing timed puts the clock's now into the start.
    TestClock clock;
    Press(w.rbTimed);
    // The comparison is exact. With the real clock the time could move on between the press and
    // this check.
    QCOMPARE(QDateTime(w.ctrlDate->date(), w.ctrlTime->time()), clock.Now());
    QVERIFY(w.btnAccept->isEnabled());
    QVERIFY(ui_->Texts().isEmpty());
}

// An empty network still gets its headed grid, but neither "OK" (BtnExit) nor the timed upload can
// be pressed.
void TestNetUploadWindows::networkWithoutMembers() {
    NodeStoreFixture fx;
    const QString net = fx.AddNetwork(1, "Leer");
    RegisterConnections(fx, {"PBX1"});
    TfrmNetUploadConf w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.GridNodes->rowCount(), 0);
    QCOMPARE(w.GridNodes->horizontalHeaderItem(0)->text(), QString("Knotenname/Datenbank"));
    QVERIFY(!w.btnTimedUpload->isEnabled());
    QVERIFY(!w.BtnExit->isEnabled());
}

// The connection names are read while the user holds a PBX session: the session stays as it is.
void TestNetUploadWindows::userSessionStaysOpen() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", kPlain);
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    TestClock clock;
    PbxSimulator sim;
    // Serves the simulator under the one host name "PBX", which is the name the window must list
    // below.
    QVERIFY(ServeAsLinkHost(sim, fx.Env().Root()));
    TLinkora* link = IdleProgramLink();
    link->SetActive(true);
    link->SetConnectionName("PBX");
    link->SetPexonUser("admin");
    link->SetPexonPW("pw-4711");
    QVERIFY(link->HoldSession());
    QVERIFY(link->IsLoggedOn());
    {
        // The window has its own block, so the session is checked after it has been closed and
        // destroyed as well, not just after it was opened.
        TfrmNetUploadConf w(nullptr, net);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.cbxConnName->count(), 1);
        QCOMPARE(w.cbxConnName->itemText(0), QString("PBX"));
    }
    QVERIFY(link->SessionHeld);
    QVERIFY(link->IsLoggedOn());
    QVERIFY(link->Active);
    // The link belongs to the whole process. The session is released and the link set idle so that
    // the next test does not start with this log-on.
    link->ReleaseSession();
    IdleProgramLink();
}

// Both ways of leaving a member, accepting and "OK", run the completeness check. It stores nothing
// and puts the focus on a missing entry, the connection before the password.
void TestNetUploadWindows::incompleteSettingsAreRefused() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", kPlain);
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    RegisterConnections(fx, {"PBX1"});
    TfrmNetUploadConf w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus checks need an active window and not just a visible one.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Press(w.rbImmediate);
    Type(w.edtUser, "admin");
    Click(&w, "btnAccept");
    QCOMPARE(ui_->Texts().size(), 1);
    QVERIFY(ui_->Texts()[0].startsWith("Sie haben nicht alle nötigen Einträge durchgeführt."));
    QCOMPARE(ui_->Messages()[0].caption, QString("Konfiguration des Netzuploads"));
    QCOMPARE(QApplication::focusWidget(), w.cbxConnName);
    // kPlain brings no UPLOAD_TYPE, so null here proves that the refused settings were not
    // written.
    QVERIFY(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").isNull());
    // A connection but no password: the focus goes there.
    w.cbxConnName->setCurrentIndex(0);
    Click(&w, "btnAccept");
    QCOMPARE(QApplication::focusWidget(), w.edtPassword);
    // "OK" stays open on the incomplete member.
    Click(&w, "BtnExit");
    QVERIFY(w.isVisible());
    QVERIFY(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").isNull());
}

// The password must come back from the store unchanged, yet appear in clear neither in the grid,
// nor in a message, nor in a file under the test's root folder.
void TestNetUploadWindows::acceptingSealsThePassword() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", kPlain);
    fx.AddNode(2, "Sued", kPlain);
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1", "Sued=2:1"});
    RegisterConnections(fx, {"PBX1", "PBX2"});
    const QString password = "Geheim-0815";
    {
        TfrmNetUploadConf w(nullptr, net);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        includeImmediately(w, "PBX1", password);
        w.cbxPexonPIN->setCurrentIndex(w.cbxPexonPIN->findText("10"));
        Click(&w, "btnAccept");
        QVERIFY2(ui_->Texts().isEmpty(), qPrintable(ui_->Texts().join('\n')));
        // Columns 1 and 2 are whether the member is included and when it starts.
        QCOMPARE(rowTexts(w.GridNodes, 0).mid(1, 2), (QStringList{"ja", "sofort"}));
        for (int r = 0; r < w.GridNodes->rowCount(); ++r)
            QVERIFY(!rowTexts(w.GridNodes, r).join('|').contains(password));
        // A changed member asks before another row is shown; No keeps it unstored.
        w.SelectRow(0);
        // This changes the panel without accepting, which is what makes the row change below ask.
        Press(w.rbTimed);
        ui_->AnswerButton(BtnNo);
        w.SelectRow(1);
        QVERIFY(ui_->Texts().last().startsWith("Sollen die geänderten Daten übernommen werden? (Nord)"));
        // 0x101 is the accepted state, immediate with configuration. Had the unaccepted choice
        // been stored, the timed bit 0x80 would be set as well, giving 0x181.
        QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x101);
        Click(&w, "BtnExit"); // Sued is not included: nothing missing
        QVERIFY(!w.isVisible());
    }
    // An immediate start is stored as this fixed early date and time, not as the moment of
    // accepting. In the queue it therefore lies before any start set for today.
    QCOMPARE(fx.ValueIn(1, "SELECT PRESET_UPL_DATE FROM GLOBAL").toString(), QString("2000/01/01"));
    QCOMPARE(fx.ValueIn(1, "SELECT PRESET_UPL_TIME FROM GLOBAL").toString(), QString("00:00:00"));
    QCOMPARE(fx.ValueIn(1, "SELECT PIN_ART FROM GLOBAL").toInt(), 10);
    const QString stored = fx.ValueIn(1, "SELECT PEXON_PW FROM GLOBAL").toString();
    QVERIFY(!stored.isEmpty() && stored != password);
    // Loading the records opens the seal again, so the upload gets the password as it was typed
    // although the column holds something else.
    QCOMPARE(LoadUplRecs(net)[0].PEXON_PW, password);
    QVERIFY(!anyFileHolds(fx.Env().Root(), password));
    QVERIFY(!ui_->Texts().join('\n').contains(password));
}

void TestNetUploadWindows::newDatabaseReplacesTheMember() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", kPlain);
    // Without a board row the choice of a new database would be disabled and the press on rbNewDb
    // below would do nothing.
    fx.ExecIn(1, "INSERT INTO KRMB (KRMB, Status) VALUES (1, 1)");
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    RegisterConnections(fx, {"PBX1"});
    TfrmNetUploadConf w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    includeImmediately(w, "PBX1", "pw");
    QVERIFY(!w.EditDB->isEnabled());
    Press(w.rbNewDb);
    QVERIFY(w.EditDB->isEnabled());
    // The name is taken from the window rather than fixed in the test, which asks just that it is
    // neither empty nor the old member's.
    const QString proposed = w.EditDB->text();
    QVERIFY(!proposed.isEmpty() && proposed != "Nord");
    Click(&w, "btnAccept");
    QVERIFY2(ui_->Texts().isEmpty(), qPrintable(ui_->Texts().join('\n')));
    // The grid lists the old member (removed) and the new, empty one in its place with the settings.
    QCOMPARE(w.GridNodes->rowCount(), 2);
    QCOMPARE(rowTexts(w.GridNodes, 1).first(), proposed);
    QCOMPARE(rowTexts(w.GridNodes, 1).at(5), QString("ist leer"));
    QVERIFY(w.rbOverwrite->isChecked());
    // The new member is entered in the catalogue as node 2, next after Nord's 1, so its settings
    // are read from node 2 below.
    QVERIFY(fx.CatalogueRows().contains(proposed + "=2"));
    QCOMPARE(fx.ValueIn(2, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x101);
}

// A and B have a connection of their own and C has none, so the paste shows both that an existing
// connection is kept and that a missing one is not filled from the source.
void TestNetUploadWindows::copyAndPaste() {
    NodeStoreFixture fx;
    QVariantMap a = kPlain;
    a["CONN_NAME"] = "PBX1";
    QVariantMap b = kPlain;
    b["CONN_NAME"] = "PBX2";
    fx.AddNode(1, "A", a);
    fx.AddNode(2, "B", b);
    fx.AddNode(3, "C", kPlain);
    const QString net = fx.AddNetwork(1, "Ring", {"A=1:1", "B=2:1", "C=3:1"});
    RegisterConnections(fx, {"PBX1", "PBX2"});
    TfrmNetUploadConf w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.mnuPaste->isEnabled());
    includeImmediately(w, "PBX1", "pw-a");
    Press(w.rbStat);
    Press(w.ckStatisticReset);
    Click(&w, "btnAccept");
    // 0x106 is 0x100 for an included member, 0x2 for statistics and 0x4 for the statistics reset
    // ticked above.
    QCOMPARE(fx.ValueIn(1, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x106);
    w.CopyRow(0);
    QVERIFY(w.mnuPaste->isEnabled());
    QVERIFY(w.GroupBox1->title().contains("*** COPY DATA ***"));
    // Pasted over all three rows: the source stays as it is, each keeps its own connection.
    w.GridNodes->selectAll();
    QVERIFY(!w.BtnExit->isEnabled() && !w.mnuCopy->isEnabled()); // several rows marked
    QVERIFY(w.GroupBox1->title().contains("  A "));
    ui_->AnswerButton(BtnYes);
    w.PasteSelected();
    QVERIFY(ui_->Texts().last().startsWith("Die Copy-Daten werden angezeigt."));
    for (int n : {1, 2, 3})
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x106);
    QCOMPARE(fx.ValueIn(2, "SELECT CONN_NAME FROM GLOBAL").toString(), QString("PBX2"));
    // coalesce turns a null into an empty text, so the check holds whether C's connection is null
    // or empty. PBX1 from the copied record would fail it.
    QVERIFY(fx.ValueIn(3, "SELECT coalesce(CONN_NAME, '') FROM GLOBAL").toString().isEmpty());
    QCOMPARE(fx.ValueIn(1, "SELECT CONN_NAME FROM GLOBAL").toString(), QString("PBX1"));
    const QList<UplRec> recs = LoadUplRecs(net);
    // The records come in the order of the network's members, so index 2 is C. The user name and
    // password do travel with the paste, unlike the connection.
    QCOMPARE(recs[2].Login, QString("admin"));
    QCOMPARE(recs[2].PEXON_PW, QString("pw-a"));
    QCOMPARE(w.SelectedRow(), 0);
    QVERIFY(w.BtnExit->isEnabled());
    // No shows the selected record again and changes nothing.
    fx.ExecIn(2, "UPDATE GLOBAL SET UPLOAD_TYPE = 0");
    w.GridNodes->selectAll();
    ui_->AnswerButton(BtnNo);
    w.PasteSelected();
    QCOMPARE(fx.ValueIn(2, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0);
}

// The queue runs by start time, not by the order in the network. Spaet and Zweit share a start ten
// seconds after the clock's, Sofort and Alt start at once, and Alt has a version this program does
// not upload.
void TestNetUploadWindows::timedRunFollowsTheClock() {
    NodeStoreFixture fx;
    TestClock clock; // 2026/01/05 08:00:00
    QVariantMap timed = with(
        kPlain, {{"UPLOAD_TYPE", 0x182}, {"PRESET_UPL_DATE", "2026/01/05"}, {"PRESET_UPL_TIME", "08:00:10"}});
    QVariantMap immediate = with(
        kPlain, {{"UPLOAD_TYPE", 0x102}, {"PRESET_UPL_DATE", "2000/01/01"}, {"PRESET_UPL_TIME", "00:00:00"}});
    QVariantMap older = immediate;
    older["QMX_VERS"] = 3;
    fx.AddNode(1, "Spaet", timed);
    fx.AddNode(2, "Sofort", immediate);
    fx.AddNode(3, "Zweit", timed);
    fx.AddNode(4, "Alt", older);
    const QString net = fx.AddNetwork(1, "Ring", {"Spaet=1:1", "Sofort=2:1", "Zweit=3:1", "Alt=4:1"});
    QStringList runs;
    // Takes the place of the real upload: it notes the last part of the node's folder, such as
    // User2.DB for node 2, and reports success. A member refused beforehand leaves no entry in
    // runs.
    TfrmTimedUpload w(nullptr, net, [&](const NodeUploadRequest& r, Feedback&) {
        runs << QFileInfo(r.NodeFolder).fileName();
        return outcome(1);
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With the timer stopped, and an hour long should the window start it again, the queue moves
    // when tick() is called and not in between.
    w.Timer1->setInterval(3600000); // the test ticks
    w.Timer1->stop();
    // Sofort stands second in the network but comes first here, because its start of 2000/01/01
    // lies before Spaet's.
    QCOMPARE(w.NodeText(), QString("Sofort"));
    QVERIFY(!w.btnClose->isEnabled());
    QVERIFY(w.btnAbort->isEnabled());
    QCOMPARE(w.StatusText(), QString("Warten auf Upload-Zeitpunkt"));
    // The immediate member at the first tick; the old one is refused and goes to the end of the queue.
    tick(w);
    QCOMPARE(runs, QStringList{"User2.DB"});
    tick(w);
    QVERIFY(w.OutputLines().contains(
        "Node Alt cannot be uploaded using Cordavo V7. Use Cordavo V3 for this node."));
    // Still one run: Alt's turn came and went without the upload function being called.
    QCOMPARE(runs.size(), 1);
    // 08:00:10 is not due at 08:00:10, and due one second later; equal starts keep their order.
    clock.Advance(10000);
    tick(w);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(w.NodeText(), QString("Spaet"));
    clock.Advance(1000);
    // A tick starts one member, so the two that fell due together need two ticks.
    tick(w);
    tick(w);
    QCOMPARE(runs, (QStringList{"User2.DB", "User1.DB", "User3.DB"}));
    // The old member once more (the budget lasts), then the run ends aborted.
    tick(w);
    tick(w);
    QVERIFY(w.Queue()->Ended());
    QVERIFY(w.btnClose->isEnabled());
    QVERIFY(!w.btnAbort->isEnabled());
    QCOMPARE(w.OutputLines().filter("cannot be uploaded using Cordavo V7").size(), 2);
    QVERIFY(w.OutputLines().contains("Bearbeitung abgebrochen."));
    // Through: not queued next time.
    QVERIFY(!(fx.ValueIn(2, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt() & 0x180));
    QVERIFY(ui_->Texts().isEmpty());
}

// Every run reports result 2. After the first failure the user aborts, so Zwei must not be run,
// and the log is still there to be saved.
void TestNetUploadWindows::failuresAbortAndTheResultIsSaved() {
    NodeStoreFixture fx;
    TestClock clock;
    QVariantMap immediate = with(
        kPlain, {{"UPLOAD_TYPE", 0x102}, {"PRESET_UPL_DATE", "2000/01/01"}, {"PRESET_UPL_TIME", "00:00:00"}});
    fx.AddNode(1, "Eins", immediate);
    fx.AddNode(2, "Zwei", immediate);
    const QString net = fx.AddNetwork(1, "Ring", {"Eins=1:1", "Zwei=2:1"});
    int runs = 0;
    TfrmTimedUpload w(nullptr, net, [&](const NodeUploadRequest&, Feedback&) {
        ++runs;
        return outcome(2);
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Timer1->setInterval(3600000);
    w.Timer1->stop();
    tick(w);
    QCOMPARE(runs, 1);
    QVERIFY(w.OutputLines().contains("Bearbeitung abgebrochen."));
    // "Abbrechen": the next tick ends the waiting.
    Click(&w, "btnAbort");
    tick(w);
    // The count stays at 1: the tick after the abort ends the queue instead of starting another
    // run.
    QCOMPARE(runs, 1);
    QVERIFY(w.btnClose->isEnabled());
    QCOMPARE(w.StatusText(), QString("Bearbeitung abgebrochen"));
    // The name is given without an extension and the window adds .txt. A name that already ends in
    // .txt is used as it stands, as the last test shows.
    const QString file = fx.Env().Root() + "/ergebnis";
    ui_->AnswerText(file);
    Click(&w, "BtnSaveLog");
    QFile saved(file + ".txt");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY(text.contains("Upload gestartet für: Eins"));
    // The saved log ends its lines with CR LF.
    QVERIFY(text.contains("Upload abgebrochen\r\n"));
    Click(&w, "btnClose");
    QVERIFY(!w.isVisible());
    // The window closes with 1 even though its run was aborted, so this value does not tell
    // whether the uploads succeeded.
    QCOMPARE(w.result(), 1);
}

// Nord has no UPLOAD_TYPE, so nothing is queued. The window opens in its ended state: it can be
// closed, but there is nothing to abort or save and no timer runs.
void TestNetUploadWindows::noMemberConfigured() {
    NodeStoreFixture fx;
    fx.AddNode(1, "Nord", kPlain);
    const QString net = fx.AddNetwork(1, "Ring", {"Nord=1:1"});
    TfrmTimedUpload w(nullptr, net, [](const NodeUploadRequest&, Feedback&) { return outcome(1); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.NodeText(), QString("Kein Knoten konfiguriert"));
    QVERIFY(w.btnClose->isEnabled());
    QVERIFY(!w.btnAbort->isEnabled());
    QVERIFY(!w.BtnSaveLog->isEnabled());
    QVERIFY(!w.Timer1->isActive());
}

// Five members, each behind its own simulator, read through the upload run window: B's PBX refuses, C is held
// by another running copy (child_globallock), D leaves the network while queued. A and E come through; the
// others stay as they were, each with its failure line, and the saved result holds what the window shows.
void TestNetUploadWindows::fiveMembersThroughTheRunWindow() {
    NodeStoreFixture fx;
    TestClock clock; // the log-on pauses take no real time
    const QString hostFile = fx.WorkDirectory() + "LinkHosts.ini";
    // sims[n - 1] belongs to member n. The vector holds pointers, so a running simulator keeps its
    // address while the vector grows.
    std::vector<std::unique_ptr<PbxSimulator>> sims;
    const QStringList members{"A", "B", "C", "D", "E"};
    for (int n = 1; n <= 5; ++n) {
        fx.AddNode(n, members[n - 1],
                   with(kPlain, {{"UPLOAD_TYPE", 0x102},
                                 {"PRESET_UPL_DATE", "2000/01/01"},
                                 {"PRESET_UPL_TIME", "00:00:00"}}));
        QVERIFY(SaveNodeLogin(fx.NodeDir(n), "PBX" + QString::number(n), "admin", "pw-4711", true));
        // The row describes the same board as the simulator's below: LTU 2, slot 25, type 4, KRMB
        // 5, prefix 712.
        fx.ExecIn(n,
                  "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX) VALUES (5, 1, 2, 25, 4, '712')");
        auto sim = std::make_unique<PbxSimulator>();
        sim->AddAccount("admin", "pw-4711");
        sim->SetLanguage(PbxLanguage::German);
        SimNode node;
        node.boards = {MakeSimBoard(2, 25, 4, 5, "712")};
        sim->SetNode(node);
        // Started before the host entry is saved, because that entry takes the simulator's port.
        QVERIFY(sim->Start());
        QVERIFY(SaveLinkHost(
            hostFile, linkserver::LinkHost{"PBX" + QString::number(n), "127.0.0.1", sim->Port(), "admin", {}},
            "pw-4711"));
        sims.push_back(std::move(sim));
    }
    // The user holds a session to a PBX of their own meanwhile; no member is read from it.
    PbxSimulator usersPbx;
    usersPbx.AddAccount("admin", "pw-4711");
    QVERIFY(usersPbx.Start());
    QVERIFY(SaveLinkHost(hostFile, linkserver::LinkHost{"Eigene", "127.0.0.1", usersPbx.Port(), "admin", {}},
                         "pw-4711"));
    linkserver::RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
    TLinkora* link = IdleProgramLink();
    link->SetActive(true);
    link->SetConnectionName("Eigene");
    link->SetPexonUser("admin");
    link->SetPexonPW("pw-4711");
    QVERIFY(link->HoldSession());
    // Taken after the log-on, so that any line a member's upload sent over the user's own session
    // would raise the count checked at the end.
    const qsizetype usersLines = usersPbx.ReceivedLines().size();
    // B's simulator stops only after its port went into the host file: the connection is known,
    // but nothing answers there.
    sims[1]->Stop();
    const QString net = fx.AddNetwork(1, "Ring", {"A=1:1", "B=2:1", "C=3:1", "D=4:1", "E=5:1"});
    HoldingCopy other;
    // The other copy has C open before the window is built and, as other lives to the end of the
    // test, keeps it during the whole run.
    QCOMPARE(other.Ask("open " + fx.NodeDir(3)), QString("open 1 0"));
    // No upload function is passed, unlike in the tests above, so the members go through the real
    // upload run.
    TfrmTimedUpload w(nullptr, net);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Timer1->setInterval(3600000);
    w.Timer1->stop();
    // Deleted after the window has built its queue, so D is still waiting there when its turn
    // comes but is no longer in the network.
    FolderDatabase(net).Exec("DELETE FROM NETNODE WHERE NodeName = 'D'");
    // The limit of 20 ticks makes a queue that does not end fail at the next check instead of
    // hanging the test.
    for (int i = 0; i < 20 && !w.Queue()->Ended(); ++i)
        tick(w);
    QVERIFY(w.Queue()->Ended());
    const QStringList lines = w.OutputLines();
    const QString shown = lines.join('\n');
    QCOMPARE(shown.count("Upload durchgeführt"), 2);
    // A and E are through and have lost 0x100; the three failed members below keep 0x102 and so
    // remain set for an upload.
    for (int n : {1, 5})
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x2);
    for (int n : {2, 3, 4})
        QCOMPARE(fx.ValueIn(n, "SELECT UPLOAD_TYPE FROM GLOBAL").toInt(), 0x102);
    QVERIFY(sims[2]->ReceivedLines().isEmpty()); // the held member was not touched
    QVERIFY(sims[3]->ReceivedLines().isEmpty());
    QVERIFY(!lines.filter("anderen Applikation").isEmpty());
    QCOMPARE(lines.filter("nicht mehr im Netz").size(), 1);
    // B did get as far as its start line, because its failure shows only when the connection is
    // tried.
    QVERIFY(!lines.filter("Upload gestartet für: B").isEmpty());
    QVERIFY(!shown.contains("pw-4711"));
    QCOMPARE(usersPbx.ReceivedLines().size(), usersLines);
    QVERIFY(link->SessionHeld && link->IsLoggedOn());
    const QString file = fx.Env().Root() + "/ergebnis.txt";
    ui_->AnswerText(file);
    Click(&w, "BtnSaveLog");
    const QString saved = QString::fromUtf8(TestEnvironment::ReadFile(file));
    // The file holds exactly the lines of the window, joined by CR LF, with no heading and no line
    // end after the last one.
    QCOMPARE(saved, QString(shown).replace("\n", "\r\n"));
    QVERIFY(!saved.contains("pw-4711"));
    link->ReleaseSession();
    IdleProgramLink();
}

// The test class with Q_OBJECT is defined in this source file, so the code moc generates for it
// has to be included here, after the class.
QTEST_MAIN(TestNetUploadWindows)
#include "tst_netuploadwindows.moc"
