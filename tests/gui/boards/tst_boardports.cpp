// The board editor's base-station commands on a fixture node: the port distribution grid with its cell
// transitions, storing it with OK, its direct batch, the transmit powers of the shown board, the block
// dialog's checks, and the launch file's board editor.
#include "core/base/ProgramContext.h"
#include "core/boards/PortDistribution.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/app/GenerationCommands.h"
#include "gui/app/MainWindowLaunchRun.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/ExtensionBlockDialog.h"
#include "gui/boards/PortDistributionDialog.h"
#include "gui/boards/TransPowerDialog.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Runs act on the modal dialog of type T once it is shown (the caller then opens it).
template <typename T> void OnModal(const std::function<void(T*)>& act) {
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) act(dialog);
    });
}

QStringList Row(QTableWidget* grid, int row, int count) {
    QStringList cells;
    for (int c = 0; c < count; ++c)
        cells << grid->item(row, c)->text();
    return cells;
}

void Select(QTableWidget* grid, int top, int left, int bottom, int right) {
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

} // namespace

class TestBoardPorts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridShowsEveryBoardsPorts();
    void selectedPortsChangeTogether();
    void okStoresTheDistribution();
    void directBatchSettlesThePorts();
    void directBatchByTheMainWindowsOutput();
    void transmitPowersOfTheShownBoard();
    void blockDialogKeepsRefusedValues();
    void launchFileOpensTheBoardEditor();

private:
    void Open();
    QVariant Value(const QString& sql) { return node_->Value(sql); }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormBasestations> editor_;
};

void TestBoardPorts::init() {
    node_ = std::make_unique<BoardNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
    Program().AddSwitch(Switch::PortsAbove151);
    // Board 1 has two base stations in the PBX, board 12 (a 16-port type here) one to be set up.
    node_->Exec("UPDATE KRMB SET SD1 = 1, SD2 = 1, TRANS_POW1 = 0, TRANS_POW2 = 1 WHERE KRMB = 1");
    node_->Exec("UPDATE KRMB SET SD1 = 0, SD2 = 0, SD3 = 0 WHERE KRMB IN (5, 12)");
    node_->Exec("UPDATE KRMB SET BRQ_TYPE = 2, SD3 = 3, SD18 = 99 WHERE KRMB = 12");
}

void TestBoardPorts::cleanup() {
    // Each test's interface and program context go before the next test's are made.
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestBoardPorts::Open() {
    editor_ = std::make_unique<TFormBasestations>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void TestBoardPorts::gridShowsEveryBoardsPorts() {
    PortDistribution d = LoadPortDistribution(node_->NodeDir());
    TfmPortDist dialog(d, node_->NodeDir(), false);
    dialog.show();
    QTableWidget* grid = Child<QTableWidget>(&dialog, "gridPorts");
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 24);
    QCOMPARE(grid->horizontalHeaderItem(9)->text(), QStringLiteral("Port 9"));
    QCOMPARE(grid->horizontalHeaderItem(10)->text(), QStringLiteral("Port10"));
    QCOMPARE(grid->verticalHeaderItem(3)->text(), QStringLiteral("BRQ 12"));
    QCOMPARE(Row(grid, 0, 3), (QStringList{"bel.", "bel.", ""}));
    QCOMPARE(Row(grid, 3, 3), (QStringList{"", "", "bel."}));
    QCOMPARE(grid->item(3, 17)->text(), QStringLiteral("-")); // a 16-port board
    QCOMPARE(Child<QLineEdit>(&dialog, "edtDispPortsUsed")->text(), QStringLiteral("3"));
    // Ports the board has not are not toggled.
    grid->cellDoubleClicked(3, 17);
    QCOMPARE(grid->item(3, 17)->text(), QStringLiteral("-"));
    grid->cellDoubleClicked(0, 0);
    QCOMPARE(grid->item(0, 0)->text(), QString());
    QCOMPARE(d.State(0, 0), 2);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestBoardPorts::selectedPortsChangeTogether() {
    PortDistribution d = LoadPortDistribution(node_->NodeDir());
    TfmPortDist dialog(d, node_->NodeDir(), false);
    dialog.show();
    QTableWidget* grid = Child<QTableWidget>(&dialog, "gridPorts");
    Select(grid, 0, 0, 0, 3);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnToggeln"), Qt::LeftButton);
    QCOMPARE(Row(grid, 0, 4), (QStringList{"", "", "bel.", "bel."}));
    QCOMPARE(Child<QLineEdit>(&dialog, "edtDispPortsUsed")->text(), QStringLiteral("3"));
    // Board 200 has no base-station block: each of its selected ports is refused.
    Select(grid, 4, 0, 4, 1);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnBelegen"), Qt::LeftButton);
    QCOMPARE(ui_->Messages().size(), 2);
    QCOMPARE(ui_->Messages()[0].text,
             QStringLiteral("Rufnummerblock für BS ist für diese Baugruppe nicht eingetragen."));
    QCOMPARE(Row(grid, 4, 2), (QStringList{"", ""}));
    QCOMPARE((QList<int>{d.State(0, 0), d.State(0, 1), d.State(0, 2), d.State(0, 3)}),
             (QList<int>{2, 2, 3, 3}));
}

void TestBoardPorts::okStoresTheDistribution() {
    Open();
    OnModal<TfmPortDist>([](TfmPortDist* dialog) {
        QTableWidget* grid = Child<QTableWidget>(dialog, "gridPorts");
        Select(grid, 0, 1, 0, 1);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnLoeschen"), Qt::LeftButton);
        Select(grid, 0, 5, 0, 5);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnBelegen"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnBSPorts"), Qt::LeftButton);
    QCOMPARE(Value("SELECT SD1 || SD2 || SD6 FROM KRMB WHERE KRMB = 1").toString(), QStringLiteral("123"));
    QCOMPARE(Value("SELECT SD18 FROM KRMB WHERE KRMB = 12").toInt(), 99);
    QCOMPARE(Value("SELECT Status & 8 FROM KRMB WHERE KRMB = 1").toInt(), 8);
    QCOMPARE(Child<QLineEdit>(editor_.get(), "EditBSPorts")->text(), QStringLiteral("2"));
    // The port to be removed has no power to choose any more.
    QVERIFY(!editor_->TransPowerDialog().TransPowerBox[1]->isEnabled());
    QVERIFY(editor_->TransPowerDialog().TransPowerBox[5]->isEnabled());
}

void TestBoardPorts::directBatchSettlesThePorts() {
    node_->Exec("UPDATE KRMB SET SD3 = 1 WHERE KRMB = 12"); // nothing pending to begin with
    PortDistribution d = LoadPortDistribution(node_->NodeDir());
    TfmPortDist dialog(d, node_->NodeDir(), false);
    bool sent = false;
    dialog.RunDirectBatch = [&sent] { return sent = true; };
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnDeltaPorts"), Qt::LeftButton);
    QCOMPARE(ui_->Texts(), QStringList{"Anschlussverteilung wurde nicht geändert!"});
    QVERIFY(!sent);

    QTableWidget* grid = Child<QTableWidget>(&dialog, "gridPorts");
    Select(grid, 0, 0, 0, 2);
    QTest::mouseClick(Child<QPushButton>(&dialog, "BtnToggeln"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnDeltaPorts"), Qt::LeftButton);
    QVERIFY(sent);
    // The states went to the table before the batch, and the grid now shows the ports as the batch left them.
    QCOMPARE(Value("SELECT SD1 || SD2 || SD3 FROM KRMB WHERE KRMB = 1").toString(), QStringLiteral("223"));
    QCOMPARE((QList<int>{d.State(0, 0), d.State(0, 1), d.State(0, 2)}), (QList<int>{0, 0, 1}));
    QCOMPARE(Row(grid, 0, 3), (QStringList{"", "", "bel."}));

    // A batch that was not handed on leaves the ports pending.
    sent = false;
    TfmPortDist again(d, node_->NodeDir(), false);
    again.RunDirectBatch = [] { return false; };
    again.show();
    Select(Child<QTableWidget>(&again, "gridPorts"), 0, 2, 0, 2);
    QTest::mouseClick(Child<QPushButton>(&again, "BtnLoeschen"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&again, "btnDeltaPorts"), Qt::LeftButton);
    QCOMPARE(d.State(0, 2), 2);
}

// The main window writes the node's direct batch and hands it on by its output mode: into a file here. The
// ports keep their new states only when it was handed on.
void TestBoardPorts::directBatchByTheMainWindowsOutput() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    main.SetDatabaseState(true);
    main.SetOutputMode(true);
    ui_->AnswerText(QString(), false); // the user cancels the file choice
    QVERIFY(!RunDirectBatchCommand(&main, &node_->Session()));
    QCOMPARE(Value("SELECT SD3 FROM KRMB WHERE KRMB = 12").toInt(), 3);

    const QString target = node_->Env().Root() + "/direct_Knoten1.amo";
    ui_->AnswerText(target);
    QVERIFY(RunDirectBatchCommand(&main, &node_->Session()));
    QVERIFY(StubNode::Lines(target).contains("T18")); // the new base station's set-up
    QCOMPARE(Value("SELECT SD3 FROM KRMB WHERE KRMB = 12").toInt(), 1);
    QCOMPARE(ui_->Texts().last(), "Die Daten wurden in die Datei geschrieben: " + target);
}

void TestBoardPorts::transmitPowersOfTheShownBoard() {
    Open();
    TfrmTransPower& powers = editor_->TransPowerDialog();
    QCOMPARE(powers.TransPowerBox[0]->currentIndex(), 0);
    QCOMPARE(powers.TransPowerBox[1]->currentIndex(), 1);
    QVERIFY(!powers.TransPowerBox[2]->isEnabled());
    QCOMPARE(powers.TransPowerBox[2]->currentIndex(), -1);
    QCOMPARE(powers.TransPowerBox[0]->itemText(1), QStringLiteral("25 mW (reduziert)"));
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());

    OnModal<TfrmTransPower>([](TfrmTransPower* dialog) {
        dialog->TransPowerBox[0]->setCurrentIndex(1);
        QTest::mouseClick(Child<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "BtnTransPower"), Qt::LeftButton);
    QVERIFY(powers.windowTitle().endsWith(" 1"));
    QVERIFY(Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(editor_.get(), "btnAccept"), Qt::LeftButton);
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('\n')));
    QCOMPARE(Value("SELECT TRANS_POW1 || TRANS_POW2 FROM KRMB WHERE KRMB = 1").toString(),
             QStringLiteral("11"));
    // The port is in the PBX: its change commands are journalled.
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")), QStringList{"T25"});
    QVERIFY(!Child<QPushButton>(editor_.get(), "btnAccept")->isEnabled());
}

void TestBoardPorts::blockDialogKeepsRefusedValues() {
    TfrmRufNrBlockVLV dialog(node_->NodeDir(), false);
    ExtensionBlockEntry entry;
    entry.board = 1;
    entry.prefix = "20";
    entry.qmxVersion = 7;
    entry.cos = "10";
    entry.lcoss = entry.lcosd = "1";
    entry.wabe = "1";
    entry.vbz = "0";
    dialog.SetEntry(entry);
    dialog.show();
    auto* block = Child<QLineEdit>(&dialog, "edtRBVLV");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    // Each message names its field as the dialog shows it.
    QCOMPARE(ui_->Texts(), QStringList{"Rufnummerblock für BRQ VLV: Die Rufnummer für BRQ VLV fehlt!"});
    block->setText("15");
    Child<QLineEdit>(&dialog, "EditVBZ")->setText("16");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(ui_->Texts().last(), QStringLiteral("VBZ: Erlaubte Werte: 0 ... 15"));
    Child<QLineEdit>(&dialog, "EditVBZ")->setText("15");
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Entry().block, QStringLiteral("15"));
    QCOMPARE(dialog.Entry().vbz, QStringLiteral("15"));
}

void TestBoardPorts::launchFileOpensTheBoardEditor() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    const LaunchRunHooks hooks = MainWindowLaunchHooks(&main);
    QVERIFY(hooks.OpenDialog);
    QVERIFY(!hooks.OpenDialog("TRACE_SETTINGS"));
    int rows = -1;
    OnModal<TFormBasestations>([&rows](TFormBasestations* editor) {
        rows = Child<QTableWidget>(editor, "GridBRQ")->rowCount();
        editor->reject();
    });
    QVERIFY(hooks.OpenDialog("MODULES"));
    QCOMPARE(rows, 5);
}

QTEST_MAIN(TestBoardPorts)
#include "tst_boardports.moc"
