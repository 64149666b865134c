// The version upgrade as a user lives it, through the program's windows against the simulator, in both
// command languages: a node with changes not yet generated is refused, a cancelled second save dialog writes
// nothing, and the version change's erase and new-configuration batches go through the batch runner line for
// line. The overlapping numbering plan is switched on with its first generation on the PBX, and a generation
// the PBX does not take leaves the node as it was.
#include "core/base/Settings.h"
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "core/generate/Versions.h"
#include "core/link/BatchRunReport.h"
#include "core/link/Linkora.h"
#include "gui/app/FormMain.h"
#include "gui/environment/FormUpgrade.h"
#include "gui/link/FormAMO.h"
#include "gui/link/LinkConnectionDialog.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/RoadNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QVariant NodeValue(const QString& folder, const QString& sql) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    return db.QueryValue(sql);
}

// What the upgrade may change: the versions and numbering of GLOBAL, the boards' number blocks, the numbers.
QString NodeNumbering(const QString& folder) {
    return (TableRows(folder, "GLOBAL", "PEXON_VERS, QMX_VERS, BRQ_REGNR, NUNP_ACTIVE", "1") +
            TableRows(folder, "KRMB", "KRMB, PREFIX, SPREFIX, DEREG_NR, Status", "KRMB") +
            TableRows(folder, "USER", "Rufnummer, Status", "KRMB, Port"))
        .join('\n');
}

// The road's PBX with the language of the node; the main window on the road's node, its first generation
// sent whole. What went wrong, empty when nothing did.
struct Road {
    TestEnvironment env;
    ScriptedUserInterface ui;
    TestClock clock;
    PbxSimulator sim;
    std::unique_ptr<TFormMain> w;
    QString node;

    QString Said() const { return ui.Texts().join(" | "); }

    QString Start(bool english) {
        PrepareRoadProgram();
        if (!ServeAsLinkHost(sim, env.Root())) return "no simulator";
        if (english) sim.SetLanguage(PbxLanguage::English);
        InstallLinkConnectionDialog();
        IdleProgramLink()->SetConnectionName(QString());
        w = std::make_unique<TFormMain>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return "main window not shown";
        QString fault = BuildRoadNode(*w);
        if (!fault.isEmpty()) return fault;
        node = CurrentNode()->Path();
        if (english) FolderDatabase(node).Exec("UPDATE GLOBAL SET AMO_LANG = 1");
        fault = LogOnToRoadPbx(*w);
        if (!fault.isEmpty()) return fault;
        ui.AnswerButton(BtnYes); // the first generation to this connection
        w->Action("mnuGenerateNew")->trigger();
        if (!LastReport().AllAccepted()) return "first generation: " + BatchRunSummary(LastReport());
        return QString();
    }

    TBatchRunReport LastReport() { return w->Windows().Get<TFormAMO>()->LastReport(); }

    // The batch file sent through "AMO Stapel an Pexon senden ..." line for line.
    QString Send(const QString& file, TBatchRunReport& report) {
        // The generation's runner closed, as the user has it before opening it again from the menu.
        if (TFormAMO* runner = w->Windows().Find<TFormAMO>()) runner->close();
        return DriveModal<TFormAMO>(w->Action("mnuAMOexec"), [&](TFormAMO* runner) {
            Child<QCheckBox>(runner, "CBxStapelAlsMakro")->setChecked(false);
            ui.AnswerText(file);
            Click(runner, "BtnAMOFile");
            Click(runner, "BtnStart");
            report = runner->LastReport();
            Click(runner, "BtnClose");
        });
    }

    // "Upgrade ..." on the target chosen, "VNR" ticked or not, OK.
    QString Upgrade(const QString& target, bool vnr) {
        return DriveModal<TFormUpgrade>(w->Action("mnuUpgrade"), [&](TFormUpgrade* dialog) {
            if (!Choose(dialog, "lstPexon", target)) return;
            if (vnr) dialog->chbNUNP->setChecked(true);
            if (!dialog->BtnOK->isEnabled()) return;
            Click(dialog, "BtnOK");
        });
    }
};

QStringList Lines(const QString& file) {
    return QString::fromUtf8(TestEnvironment::ReadFile(file))
        .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}

int CommandLines(const QString& file) {
    return int(Lines(file).filter(QRegularExpression(";\\s*$")).size());
}

} // namespace

class TestUpgradeRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionChange_data();
    void versionChange();
    void overlappingNumbering();
    void overlappingNumberingNotTakenByThePbx();
};

void TestUpgradeRoad::versionChange_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("cdac");
    QTest::newRow("german") << false << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=69,";
    QTest::newRow("english") << true << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,POS=69,";
}

void TestUpgradeRoad::versionChange() {
    QFETCH(bool, english);
    QFETCH(QString, cdac);
    Road road;
    QString fault = road.Start(english);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
    TFormMain& w = *road.w;
    ScriptedUserInterface& ui = road.ui;
    const QString node = road.node;
    const int v8 = TVer().PbxVersionIndex("Norvane V8");
    const int before = NodeValue(node, "SELECT PEXON_VERS FROM GLOBAL").toInt();
    QVERIFY(before < v8);

    // The PBX gets the node's new name with the next batch: the rename waits in the node's journal.
    ui.Clear();
    ui.AnswerButton(BtnYes);
    fault = DriveModal<TFormDB>(w.Action("mnuDB"), [](TFormDB* dialog) {
        auto* list = Child<QListWidget>(dialog, "ListBoxDB");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(list->item(i)->text() == "Strasse");
        Type(dialog, "EditDB", "Gasse");
        Click(dialog, "btnRename");
        Click(dialog, "BtnClose");
    });
    QVERIFY2(fault.isEmpty() && ui.PendingAnswers() == 0, qPrintable(fault + ": " + road.Said()));
    const QString journal = node + "/DELTA.ZDV";
    QVERIFY(QFile::exists(journal));
    const int journalLines = CommandLines(journal);
    QVERIFY(journalLines > 0);

    const QString eraseFolder = road.env.Root() + "/erase", newFolder = road.env.Root() + "/new";
    QVERIFY(QDir().mkpath(eraseFolder) && QDir().mkpath(newFolder));
    const QString erase = eraseFolder + "/ERASE.AMO", fresh = newFolder + "/NEW.AMO";
    const QString numbering = NodeNumbering(node);

    // A change not yet generated: the information, no save dialog, nothing changed.
    for (const char* pending : {"UPDATE USER SET Status = 2 WHERE Rufnummer = '3005'",
                                "UPDATE KRMB SET Status = 0 WHERE KRMB = 1"}) {
        FolderDatabase(node).Exec(pending);
        const QString changed = NodeNumbering(node);
        ui.Clear();
        const qsizetype asked = ui.FileRequests().size();
        fault = road.Upgrade("Norvane V8", false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(ui.Texts(), QStringList({"Sie haben Änderungen an der Datenbasis vorgenommen. Bevor Sie ein "
                                          "Upgrade durchführen können, müssen Sie eine Deltagenerierung "
                                          "ausführen."}));
        QCOMPARE(ui.FileRequests().size(), asked);
        QCOMPARE(NodeNumbering(node), changed);
        FolderDatabase(node).Exec("UPDATE USER SET Status = 1");
        FolderDatabase(node).Exec("UPDATE KRMB SET Status = 1");
    }
    QCOMPARE(NodeNumbering(node), numbering);

    // The second save dialog cancelled: no batch, no version changed, the journal kept.
    ui.Clear();
    ui.AnswerText(erase);
    ui.AnswerText(QString(), false);
    fault = road.Upgrade("Norvane V8", false);
    QVERIFY2(fault.isEmpty() && ui.PendingAnswers() == 0, qPrintable(fault + ": " + road.Said()));
    QCOMPARE(ui.Texts(), QStringList());
    QCOMPARE(QDir(eraseFolder).entryList(QDir::Files), QStringList());
    QCOMPARE(NodeNumbering(node), numbering);
    QCOMPARE(CommandLines(journal), journalLines);
    QCOMPARE(Child<QLineEdit>(&w, "edtDB")->text(), QString("Gasse"));
    // Only the erase batch's folder is kept: the second dialog opens there.
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), eraseFolder);

    // The version change: the second dialog opens where the erase batch went, and the next one where the
    // new batch went.
    ui.Clear();
    ui.AnswerText(erase);
    ui.AnswerText(fresh);
    const qsizetype asked = ui.FileRequests().size();
    fault = road.Upgrade("Norvane V8", false);
    QVERIFY2(fault.isEmpty() && ui.PendingAnswers() == 0, qPrintable(fault + ": " + road.Said()));
    QCOMPARE(ui.Texts(), QStringList({"Generierung abgeschlossen"}));
    QCOMPARE(ui.FileRequests().size(), asked + 2);
    QCOMPARE(ui.FileRequests().last().directory, eraseFolder);
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), newFolder);
    QCOMPARE(NodeValue(node, "SELECT PEXON_VERS FROM GLOBAL").toInt(), v8);
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(QDir(eraseFolder).entryList(QDir::Files), QStringList({"ERASE.AMO"}));
    QCOMPARE(QDir(newFolder).entryList(QDir::Files), QStringList({"NEW.AMO"}));
    QVERIFY(!w.Action("mnuUpgrade")->isEnabled()); // the main window is left without a database

    // Both batches go to the PBX, every line taken: the journal's rename, then the board's card data.
    const QStringList newLines = Lines(fresh);
    QVERIFY2(newLines.filter(cdac).size() == 1, qPrintable(newLines.join('\n')));
    const qsizetype cdacsBefore = road.sim.ReceivedLines().filter(cdac).size();
    for (const auto& [file, lines] : {std::pair{erase, journalLines}, std::pair{fresh, 1}}) {
        TBatchRunReport report;
        const int received = int(road.sim.ReceivedLines().size());
        fault = road.Send(file, report);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
        QVERIFY2(report.Total >= lines && report.AllAccepted(),
                 qPrintable(file + ": " + BatchRunSummary(report) + ": " + road.Said()));
        QCOMPARE(int(road.sim.ReceivedLines().size()) - received, report.Total);
    }
    // The card data of board 1 went to the PBX with the new batch.
    QCOMPARE(road.sim.ReceivedLines().filter(cdac).size(), cdacsBefore + 1);
}

namespace {

// The default virtual node and the board's VNAC, as the two dialogs behind "VNR" keep them.
void AssignVnacs(const QString& node) {
    FolderDatabase db(node);
    db.Exec("CREATE TABLE IF NOT EXISTS VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, WABE TEXT, "
            "\"DEFAULT\" INTEGER)");
    db.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '9', '1', 1)");
    db.Exec("UPDATE KRMB SET VNAC = '7'");
}

} // namespace

// "VNR" ticked: the VNACs go in front of the numbers and the first generation on the converted node goes to
// the PBX whole.
void TestUpgradeRoad::overlappingNumbering() {
    Road road;
    QString fault = road.Start(false);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
    const QString node = road.node;
    AssignVnacs(node);
    const QString erase = road.env.Root() + "/ERASE.AMO";
    const int received = int(road.sim.ReceivedLines().size());
    road.ui.Clear();
    road.ui.AnswerText(erase);
    fault = road.Upgrade("Norvane V7", true);
    QVERIFY2(fault.isEmpty() && road.ui.PendingAnswers() == 0, qPrintable(fault + ": " + road.Said()));
    QVERIFY2(road.ui.Texts().last() == "Generierung abgeschlossen", qPrintable(road.Said()));
    const TBatchRunReport report = road.LastReport();
    QVERIFY2(report.Total > 0 && report.AllAccepted(), qPrintable(BatchRunSummary(report)));
    QCOMPARE(int(road.sim.ReceivedLines().size()) - received, report.Total);
    QCOMPARE(NodeValue(node, "SELECT NUNP_ACTIVE FROM GLOBAL").toInt(), 1);
    QCOMPARE(NodeValue(node, "SELECT PREFIX FROM KRMB").toString(), QString("740"));
    QCOMPARE(NodeValue(node, "SELECT count(*) FROM USER WHERE Rufnummer LIKE '73%' AND Status = 1").toInt(),
             20);
    QVERIFY(road.sim.ReceivedLines().mid(received).join('\n').contains("73001"));
    // The erase batch deletes what the PBX had before: the old numbers.
    const QString eraseText = QString::fromUtf8(TestEnvironment::ReadFile(erase));
    QVERIFY2(eraseText.contains("3001") && !eraseText.contains("73001"), qPrintable(eraseText));
}

// The PBX goes away during the first generation and its changes are not kept: the node stays unconverted and
// no erase batch of the upgrade that did not happen is left.
void TestUpgradeRoad::overlappingNumberingNotTakenByThePbx() {
    Road road;
    QString fault = road.Start(false);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + road.Said()));
    const QString node = road.node;
    AssignVnacs(node);
    const QString numbering = NodeNumbering(node);
    const QString erase = road.env.Root() + "/ERASE.AMO";
    test::SimulatorFaults drop;
    drop.dropAtCommand = 10;
    road.sim.SetFaults(drop);
    road.ui.Clear();
    road.ui.AnswerText(erase);
    road.ui.AnswerButton(BtnNo); // the generation's changes are not kept
    fault = road.Upgrade("Norvane V7", true);
    QVERIFY2(fault.isEmpty() && road.ui.PendingAnswers() == 0, qPrintable(fault + ": " + road.Said()));
    QVERIFY(!road.ui.Texts().contains("Generierung abgeschlossen"));
    QCOMPARE(NodeNumbering(node), numbering);
    QVERIFY(!QFile::exists(erase));
    QVERIFY(!CurrentNode()->VirtualNumbering);
}

QTEST_MAIN(TestUpgradeRoad)
#include "tst_upgraderoad.moc"
