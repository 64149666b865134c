// The upload dialog and the upload run window offscreen against the simulated PBX: the start rule, an
// unattended statistics run that closes with its result, an offline run that uses no link, the end box of a
// statistics-only run, and the memo line of a node that belongs to a network.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/db/NodeSession.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/link/ProgramLink.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/upload/FormExecUpload.h"
#include "gui/upload/FormUpload.h"
#include "platform/store/FolderDatabase.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

void SeedNode(PbxSimulator& sim) {
    SimNode node;
    node.boards = {MakeSimBoard(2, 25, 4, 5, "712")};
    node.baseStations = {{5, 3, "Halle"}};
    sim.SetNode(node);
    sim.AddSubscriber(
        {{"RUFNU", "4711"}, {"LTU", "2"}, {"EBT", "25"}, {"PORT", "88"}, {"NAME", "MEIER HANS"}});
}

// A node (with the board row given, if any), the simulated PBX behind the link server holding SeedNode's
// board, and the program's link idle; the link is let go at the end.
struct SimulatedNode {
    explicit SimulatedNode(const QString& boardRow = QString()) {
        if (!boardRow.isEmpty()) n.Exec(boardRow);
        served = ServeAsLinkHost(sim, n.Env().Root());
        sim.SetLanguage(PbxLanguage::German);
        SeedNode(sim);
        link = IdleProgramLink();
    }
    ~SimulatedNode() { link->SetActive(false); }
    StubNodeFixture n;
    TestClock clock;
    PbxSimulator sim;
    TLinkora* link = nullptr;
    bool served = false;
};

const char* const kBoardRow =
    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX) VALUES (5, 1, 2, 25, 4, '712')";

// Closes an interactive run window once its run has ended.
void CloseWhenDone(TfrmExecUpload& w) {
    auto* timer = new QTimer(&w);
    QObject::connect(timer, &QTimer::timeout, &w, [&w, timer] {
        if (!w.isVisible() || w.Busy() || !Child<QPushButton>(&w, "btnClose")->isEnabled()) return;
        timer->stop();
        QTest::mouseClick(Child<QPushButton>(&w, "btnClose"), Qt::LeftButton);
    });
    timer->start(20);
}

// An interactive run of the whole node on the connection the link has, closed once it has ended.
void RunInteractive(TfrmExecUpload& w, NodeSession& session, int uploadType, bool asNetworkNode = true) {
    ProgramLink()->SetConnectionName("PBX");
    w.SetupUploadOneBoard(session, 0, uploadType, QString(), QString(), QString(), 0, nullptr);
    w.SetReadAsNetworkNode(asNetworkNode);
    w.SetConfirmEnvironment(false);
    CloseWhenDone(w);
    w.exec();
}

} // namespace

class TestUploadWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void dialogStartRule();
    void unattendedStatisticsCloseWithResult1();
    void offlineRunUsesNoLink();
    void statisticsCloseSkipsTheDeregCheck();
    void statisticsOnlyEndsWithItsBox_data();
    void statisticsOnlyEndsWithItsBox();
    void networkNodeLine_data();
    void networkNodeLine();
    void closingTheRunWindowByProgram_data();
    void closingTheRunWindowByProgram();

private:
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestUploadWindows::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
}

void TestUploadWindows::dialogStartRule() {
    StubNodeFixture n;
    n.Exec("DELETE FROM KRMB");
    TuploForm dialog(nullptr, n.Session());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.btnDatenRueck->isEnabled());
    dialog.RbStatistics->setChecked(true);
    QVERIFY(dialog.RbStatistics->isChecked());
    QCOMPARE(dialog.Choice(), 2);
    QVERIFY(!dialog.btnDatenRueck->isEnabled()); // statistics of a node without boards
    dialog.RbConfig->setChecked(true);
    QVERIFY(dialog.btnDatenRueck->isEnabled());
    dialog.RbBoth->setChecked(true);
    QVERIFY(dialog.btnDatenRueck->isEnabled());
    dialog.CbxEineBrq->setChecked(true);
    QCOMPARE(dialog.UploadType(), 0xB);
    QCOMPARE(dialog.ComboBoxPinArt1->count(), 11);
}

void TestUploadWindows::unattendedStatisticsCloseWithResult1() {
    SimulatedNode p(kBoardRow);
    QVERIFY(p.served);
    StubNodeFixture& n = p.n;
    PbxSimulator& sim = p.sim;
    QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
    QStringList results;
    TfrmExecUpload w;
    w.SetupUpload(n.Session(), 1, 0x2, &results);
    w.SetConfirmEnvironment(false);
    ui_->Clear(); // what the fixture's first start said
    QCOMPARE(w.exec(), 1);
    QVERIFY2(results.contains("\r\nUpload durchgeführt"), qPrintable(results.join('\n')));
    QVERIFY(sim.ReceivedLines().filter("Uplo2", Qt::CaseInsensitive).isEmpty());
    QVERIFY(ui_->Texts().isEmpty()); // nothing waited for a person
    // The password went to the link only.
    QVERIFY(!results.join('\n').contains("pw-4711"));
    QVERIFY(!w.StatusLines().join('\n').contains("pw-4711"));
}

void TestUploadWindows::offlineRunUsesNoLink() {
    StubNodeFixture n;
    TestClock clock;
    {
        PbxSimulator sim;
        QVERIFY(ServeAsLinkHost(sim, n.Env().Root()));
        sim.SetLanguage(PbxLanguage::German);
        SeedNode(sim);
        IdleProgramLink();
        QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
        TfrmExecUpload online;
        online.SetupUpload(n.Session(), 1, 0x1, nullptr);
        online.SetConfirmEnvironment(false);
        QCOMPARE(online.exec(), 1);
        ProgramLink()->SetActive(false);
    }
    n.Exec("DELETE FROM USER");
    TLinkora* link = IdleProgramLink();
    TfrmExecUpload w;
    w.SetupUpload(n.Session(), 0, 0x11, nullptr);
    w.SetConfirmEnvironment(false);
    CloseWhenDone(w);
    w.exec();
    QVERIFY(w.Outcome().Ok());
    QVERIFY(!link->Active);
    QVERIFY(w.StatusLines().filter("Connection: ").isEmpty());
    QCOMPARE(
        FolderDatabase(n.NodeDir()).QueryValue("SELECT Name FROM USER WHERE Rufnummer = '4711'").toString(),
        QString("MEIER HANS"));
}

void TestUploadWindows::statisticsCloseSkipsTheDeregCheck() {
    // A deregistration number that is no subscriber: a configuration upload's close would warn of it.
    SimulatedNode p("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, PREFIX, DEREG_NR) "
                    "VALUES (5, 1, 2, 25, 4, '712', '71299')");
    QVERIFY(p.served);
    TfrmExecUpload w;
    RunInteractive(w, p.n.Session(), 0x2);
    QVERIFY2(w.Outcome().Ok(), qPrintable(w.Outcome().Error + "\n" + w.StatusLines().join('\n')));
    QVERIFY2(ui_->Texts().filter("WARNING").isEmpty(), qPrintable(ui_->Texts().join(" | ")));
    // The window's place is kept for its next showing.
    QCOMPARE(Program().Settings().ReadInteger("Upload", "Upload_L"), w.x());
    QCOMPARE(Program().Settings().ReadInteger("Upload", "Upload_T"), w.y());
}

// A statistics-only run a person watches ends with its box; a configuration run with statistics does not.
void TestUploadWindows::statisticsOnlyEndsWithItsBox_data() {
    QTest::addColumn<int>("uploadType");
    QTest::addColumn<int>("boxes");
    QTest::newRow("statistics only") << 0x2 << 1;
    QTest::newRow("configuration and statistics") << 0x3 << 0;
}

void TestUploadWindows::statisticsOnlyEndsWithItsBox() {
    QFETCH(int, uploadType);
    QFETCH(int, boxes);
    SimulatedNode p(kBoardRow);
    QVERIFY(p.served);
    TfrmExecUpload w;
    RunInteractive(w, p.n.Session(), uploadType);
    QVERIFY2(w.Outcome().Ok(), qPrintable(w.Outcome().Error + "\n" + w.StatusLines().join('\n')));
    QCOMPARE(ui_->Texts().count("Ende des Statistik-Uploads"), boxes);
    for (const auto& m : ui_->Messages())
        if (m.text == "Ende des Statistik-Uploads") QCOMPARE(m.kind, MessageKind::Information);
    // The box comes once the run is through.
    QVERIFY(w.StatusLines().contains("*****Fertig*******"));
}

// A node the PBX shows in a network (a board of another node): an interactive run says so in its memo and,
// read as a single node, deletes the network flag; an unattended run says nothing and keeps it.
void TestUploadWindows::networkNodeLine_data() {
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("asNetworkNode");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("flagKept");
    QTest::newRow("read as a network node") << false << true << "Der Knoten ist Teil eines Netzes." << true;
    QTest::newRow("read as a single node")
        << false << false << "Der Knoten ist Teil eines Netzes. Die Netzkennung wurde in ZDV gelöscht."
        << false;
    QTest::newRow("unattended") << true << true << QString() << true;
}

void TestUploadWindows::networkNodeLine() {
    QFETCH(bool, unattended);
    QFETCH(bool, asNetworkNode);
    QFETCH(QString, line);
    QFETCH(bool, flagKept);
    SimulatedNode p;
    QVERIFY(p.served);
    StubNodeFixture& n = p.n;
    SimNode node = p.sim.Node();
    node.otherNodeIds = {{9, 2}};
    p.sim.SetNode(node);
    QStringList results;
    TfrmExecUpload w;
    if (unattended) {
        QVERIFY(SaveNodeLogin(n.NodeDir(), "PBX", "admin", "pw-4711", true));
        w.SetupUpload(n.Session(), 1, 0x1, &results);
        w.SetReadAsNetworkNode(asNetworkNode);
        w.SetConfirmEnvironment(false);
        QCOMPARE(w.exec(), 1);
    } else {
        RunInteractive(w, n.Session(), 0x1, asNetworkNode);
    }
    QVERIFY2(w.Outcome().Ok(), qPrintable(w.Outcome().Error + "\n" + w.StatusLines().join('\n')));
    const QStringList said = (w.StatusLines() + results).filter("Der Knoten ist Teil eines Netzes.");
    QCOMPARE(said, line.isEmpty() ? QStringList() : QStringList{line});
    QCOMPARE(QFile::exists(n.NodeFile("NetFlag.zdv")), flagKept);
}

void TestUploadWindows::closingTheRunWindowByProgram_data() {
    QTest::addColumn<bool>("older");
    QTest::newRow("cordavo7: dereg check and environment dialog") << false;
    QTest::newRow("cordavo3: only closes") << true;
}

// A configuration upload's run window closed after the run: cordavo7 warns of the missing deregistration
// subscriber and opens the cordless environment dialog; cordavo3 goes straight back to the upload dialog,
// whose start button names its own generation.
void TestUploadWindows::closingTheRunWindowByProgram() {
    QFETCH(bool, older);
    StubNodeFixture n(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    ScriptedUserInterface ui; // of this program
    {
        TuploForm dialog(nullptr, n.Session());
        QCOMPARE(dialog.btnDatenRueck->text(), QString(older ? "PEXON --> ZDV" : "NRVX --> ZDV"));
    }
    TestClock clock;
    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, n.Env().Root()));
    sim.SetLanguage(PbxLanguage::German);
    SeedNode(sim);
    SimNode node = sim.Node();
    node.boards[0].deregNumber = "71299"; // no subscriber of the node
    node.qmxVersion = older ? 5 : 7;
    sim.SetNode(node);
    TLinkora* link = IdleProgramLink();
    link->SetConnectionName("PBX");
    // Every environment dialog that shows is counted; it closes by itself.
    int environments = 0;
    struct ShowWatch : QObject {
        int* count;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<TFormQMXConfig*>(o)) ++*count;
            return false;
        }
    } watch;
    watch.count = &environments;
    qApp->installEventFilter(&watch);
    TfrmExecUpload w;
    w.SetupUploadOneBoard(n.Session(), 0, 0x1, QString(), QString(), QString(), 0, nullptr);
    CloseWhenDone(w);
    w.exec();
    qApp->removeEventFilter(&watch);
    QVERIFY2(w.Outcome().Ok(), qPrintable(w.Outcome().Error + "\n" + w.StatusLines().join('\n')));
    QCOMPARE(environments, older ? 0 : 1);
    QVERIFY2(ui.Texts().filter("DEREG_NR on port 152 is missing").size() == (older ? 0 : 1),
             qPrintable(ui.Texts().join(" | ")));
    QCOMPARE(FolderDatabase(n.NodeDir()).QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt(), older ? 5 : 7);
    link->SetActive(false);
}

QTEST_MAIN(TestUploadWindows)
#include "tst_uploadwindows.moc"
