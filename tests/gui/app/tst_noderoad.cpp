// A node from an empty working directory to the PBX, driven through the program's windows only: the node is
// created in the administration, its global settings and its cordless environment typed into their dialogs,
// a board added in the board editor, twenty subscribers created in one run of the bulk creation dialog, the
// session logged on in its window and the first batch sent to the simulator. Then the board and one
// subscriber are changed in their editors and the delta batch sent. Each time the simulator ends up holding
// what the node holds.
#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "core/link/BatchRunReport.h"
#include "core/link/Linkora.h"
#include "core/subscribers/SubscriberPins.h"
#include "gui/app/FormMain.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/NewModuleDialog.h"
#include "gui/db/FormDB.h"
#include "gui/environment/FormQMXConfig.h"
#include "gui/environment/GlobalSettingsDialog.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormPsw.h"
#include "gui/subscribers/NewCallNumberDialog.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/NodeStoreFixture.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QVariant NodeValue(const QString& sql) {
    FolderDatabase db(CurrentNode()->Path());
    return db.QueryValue(sql);
}

// The cordless PIN as a handset's card data holds it: one byte a digit.
QByteArray PinBytes(const QString& pin) {
    QByteArray bytes;
    for (const QChar digit : pin.rightJustified(8, '0'))
        bytes.append(char(digit.digitValue()));
    return bytes;
}

// Where the PBX differs from the node: each subscriber of a board with its name and place, and none more;
// each master's PIN in its port's card data. Empty when they agree.
QString Mismatch(const PbxSimulator& sim) {
    const QStringList rows =
        NodeValue(
            "SELECT group_concat(u.Rufnummer || '|' || ifnull(u.Name, '') || '|' || u.Port || '|' || "
            "k.LTU || '|' || k.SLOT || '|' || u.Master || '|' || ifnull(u.QMX_PIN, ''), ';') FROM USER u "
            "JOIN KRMB k ON u.KRMB = k.KRMB WHERE u.Status < 16384")
            .toString()
            .split(';', Qt::SkipEmptyParts);
    if (rows.isEmpty()) return "the node has no subscribers";
    QStringList faults;
    // The registration subscriber of the node belongs to no board.
    const QStringList numbers =
        NodeValue("SELECT group_concat(Rufnummer, ';') FROM USER WHERE Status < 16384")
            .toString()
            .split(';', Qt::SkipEmptyParts);
    for (const QString& number : sim.SubscriberNumbers())
        if (!numbers.contains(number)) faults << number + " not in the node";
    for (const QString& row : rows) {
        const QStringList v = row.split('|');
        const QString number = v.value(0);
        if (!sim.HasSubscriber(number)) {
            faults << number + " missing";
            continue;
        }
        const char* keys[] = {"NAME", "PORT", "LTU", "EBT"};
        for (int i = 0; i < 4; ++i)
            if (sim.Subscriber(number, keys[i]) != v.value(i + 1))
                faults << QString("%1 %2: %3, node %4")
                              .arg(number, keys[i], sim.Subscriber(number, keys[i]), v.value(i + 1));
        const QByteArray pin =
            sim.Container("PPAC", v.value(3).toInt(), v.value(4).toInt(), v.value(2).toInt());
        if (v.value(5) == "1" && pin.left(8) != PinBytes(v.value(6)))
            faults << QString("%1 PIN: %2").arg(number, QString::fromLatin1(pin.left(8).toHex('-')));
    }
    return faults.join("; ");
}

} // namespace

class TestNodeRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNodeReachesThePbx();
};

void TestNodeRoad::newNodeReachesThePbx() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PrepareRoadProgram();
    const auto said = [&ui] { return ui.Texts().join(" | "); };

    PbxSimulator sim;
    QVERIFY(ServeAsLinkHost(sim, env.Root()));
    TLinkora* link = IdleProgramLink();

    TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Action("mnuPexon")->isChecked());

    // The node, its settings, a board (number 1 at LTU 2, slot 31, base stations 4000 to 4023) and twenty
    // subscribers, typed into their windows.
    QString fault = BuildRoadNode(w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QCOMPARE(CurrentNode()->Name(), QString("Strasse"));
    QCOMPARE(NodeValue("SELECT BRQ_REGNR FROM GLOBAL").toString(), QString("3098"));
    QVERIFY2(!NodeValue("SELECT DECT_SYS FROM GLOBAL").toString().isEmpty(), qPrintable(said()));
    QCOMPARE(NodeValue("SELECT COS1 || '/' || LCOSD2 || '/' || WABE || '/' || PIN_LAE || '/' || NODE_NR "
                       "FROM GLOBAL")
                 .toString(),
             QString("1/10/3/4/1"));
    QVERIFY2(NodeValue("SELECT count(*) FROM KRMB WHERE KRMB = 1 AND LTU = 2 AND SLOT = 31").toInt() == 1,
             qPrintable(said()));
    QCOMPARE(
        NodeValue("SELECT count(*) FROM USER WHERE KRMB = 1 AND Rufnummer BETWEEN '3001' AND '3020'").toInt(),
        20);

    // The session with the PBX, logged on in its window.
    ui.Clear();
    fault = DriveModal<TFormPsw>(w.Action("VerbindungOeffnen"), [](TFormPsw* dialog) {
        auto* takeOver = Child<QCheckBox>(dialog, "ChkExternUebernehmen"); // no connection open to take over
        if (takeOver->isChecked()) QTest::mouseClick(takeOver, Qt::LeftButton);
        QVERIFY(Choose(dialog, "comConnName", "PBX"));
        Child<QCheckBox>(dialog, "ChkDatenSpeichern")->setChecked(false);
        Type(dialog, "edtUser", "admin");
        Type(dialog, "edtPassword", "pw-4711");
        Click(dialog, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QVERIFY2(link->IsLoggedOn(), qPrintable(said()));

    // The first batch to the PBX.
    ui.Clear();
    ui.AnswerButton(BtnYes); // send it to this connection
    w.Action("mnuGenerateNew")->trigger();
    QVERIFY2(NodeValue("SELECT count(*) FROM USER WHERE Status <> 1").toInt() == 0, qPrintable(said()));
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(Mismatch(sim), QString());
    // The system identity typed in the global settings, the board's number and the node number of the
    // environment reached the card data.
    QCOMPARE(sim.Container("GAC", -1, -1).mid(2, 10), QByteArray::fromHex("00020608040709040307"));
    QCOMPARE(sim.Container("CDAC", 2, 31).mid(2, 4), QByteArray::fromHex("00010001"));
    QVERIFY(!QFileInfo::exists(CurrentNode()->Path() + "/DELTA.ZDV"));

    // A change of the generated board in one accept: its base stations move to the block 4100 to 4123 and
    // report overload. The editor journals the dial plan and the card data.
    ui.Clear();
    fault = DriveModal<TFormBasestations>(w.Action("mnuBasestations"), [](TFormBasestations* editor) {
        QTest::mouseClick(Child<QCheckBox>(editor, "ChkBSOverloadEnable"), Qt::LeftButton);
        Type(editor, "EdtBSOverloadMax", "10");
        Type(editor, "EdtBSOverloadMin", "2");
        Type(editor, "EdtBSOverloadInterval", "30");
        Type(editor, "EditPhone1", "41");
        Click(editor, "btnAccept");
        Click(editor, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    const QString journal = CurrentNode()->Path() + "/DELTA.ZDV";
    QVERIFY2(QFileInfo::exists(journal), qPrintable(said()));
    QCOMPARE(
        NodeValue("SELECT BS_Overload_OutputMode || '/' || BS_Overload_Max_Threshold || '/' || "
                  "BS_Overload_Min_Threshold || '/' || BS_Overload_TimeInterval FROM KRMB WHERE KRMB = 1")
            .toString(),
        QString("1/10/2/30"));
    QCOMPARE(NodeValue("SELECT PREFIX FROM KRMB WHERE KRMB = 1").toString(), QString("41"));

    // In the subscriber editor: one subscriber's name and first class of service changed and accepted,
    // another deleted, a third given a new call number.
    ui.Clear();
    ui.AnswerButton(BtnYes); // delete it
    fault = DriveModal<TFormUser>(w.Action("itmUser"), [](TFormUser* editor) {
        QVERIFY(Choose(editor, "CmbBRQ", "1"));
        QVERIFY(Choose(editor, "CmbUser", "3005"));
        Type(editor, "EditName", "Pforte");
        Type(editor, "EditCOS1", "5");
        Click(editor, "BtnUpdate");
        QVERIFY(Choose(editor, "CmbUser", "3020"));
        Click(editor, "btnDelete");
        QVERIFY(Choose(editor, "CmbUser", "3010"));
        const QString renumbered =
            DriveModal<TfrmNewCallNum>(editor, "btnCallNumChange", [](TfrmNewCallNum* dialog) {
                Type(dialog, "edtNewCallNum", "3050");
                Click(dialog, "btnOK");
            });
        if (!renumbered.isEmpty()) QFAIL(qPrintable(renumbered));
        Click(editor, "BtnCancel");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + said()));
    QCOMPARE(ui.PendingAnswers(), 0);
    QVERIFY(NodeValue("SELECT count(*) FROM USER WHERE Rufnummer = '3020' AND Status < 16384").toInt() == 0);
    QCOMPARE(NodeValue("SELECT Name || '/' || COS1 FROM USER WHERE Rufnummer = '3005'").toString(),
             QString("Pforte/5"));
    QVERIFY(NodeValue("SELECT Status FROM USER WHERE Rufnummer = '3005'").toInt() != 1);

    // The delta batch to the PBX: every line carried out, the journal consumed, the PBX holding the changes.
    ui.Clear();
    const int before = int(sim.ReceivedLines().size());
    w.Action("mnuGenerateDelta")->trigger();
    const TBatchRunReport& report = w.Windows().Get<TFormAMO>()->LastReport();
    QVERIFY2(report.Total > 0 && report.AllAccepted(), qPrintable(BatchRunSummary(report) + ": " + said()));
    QVERIFY2(!QFileInfo::exists(journal), qPrintable(said()));
    QCOMPARE(NodeValue("SELECT count(*) FROM USER WHERE Status <> 1").toInt(), 0);
    QCOMPARE(ui.PendingAnswers(), 0);
    const QStringList delta = sim.ReceivedLines().mid(before);
    QVERIFY2(delta.filter("QTLN").size() == 3, qPrintable(delta.join("\n")));
    QVERIFY2(delta.filter(QRegularExpression("^EINR-WABE:4100&&4123,")).size() == 1,
             qPrintable(delta.join("\n")));
    QVERIFY(!sim.HasSubscriber("3010"));
    QCOMPARE(sim.Subscriber("3050", "PORT"),
             NodeValue("SELECT Port FROM USER WHERE Rufnummer = '3050'").toString());
    QVERIFY(!sim.HasSubscriber("3020"));
    // Its handset card data is cleared, no other's.
    QCOMPARE(sim.Container("PPAC", 2, 31, 107).left(8), QByteArray(8, char(0xFF)));
    QCOMPARE(NodeValue("SELECT count(*) FROM USER WHERE Rufnummer = '3020'").toInt(), 0);
    QCOMPARE(sim.Subscriber("3005", "NAME"), QString("Pforte"));
    QCOMPARE(sim.Subscriber("3005", "COS1"), QString("5"));
    QCOMPARE(sim.Subscriber("3006", "NAME"),
             NodeValue("SELECT Name FROM USER WHERE Rufnummer = '3006'").toString());
    QCOMPARE(Mismatch(sim), QString());
    // Disconnected calls off, no interval; overload on, 10 and 2, every 30.
    QCOMPARE(sim.Container("CDAC", 2, 31).mid(95, 6), QByteArray::fromHex("00ff010a021e"));

    w.close();
    link->SessionHeld = false;
    link->SetActive(false);
    SetCurrentNode(nullptr);
    InstallNodeDbWindow({});
}

QTEST_MAIN(TestNodeRoad)
#include "tst_noderoad.moc"
