// The cordless environment dialog as cordavo3 builds it: the "Shelf abgesetzt" column with two clock
// sources, its double-click rules, the cPCI and JT6100 boxes, a clock source another program wrote kept on
// an untouched row, and the controls of each program side by side.
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/generate/Versions.h"
#include "gui/ControlLists.h"
#include "gui/environment/FormQMXConfig.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A row becomes one string with its four cells parted by "|": column 1 is the remote shelf as "Ja"
// or "Nein", column 2 the node name and column 3 the clock source. The tests compare the ends of
// these strings, and the column numbers are those passed to GridBRQNodeDblClick.
QStringList Rows(QTableWidget* grid) {
    return GridRows(grid, 4);
}

// The tests ask controls whether they are visible and send them mouse clicks, so the window has to
// be on screen first.
void Show(QDialog& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

} // namespace

// Each test runs on a node that Make prepares: a fixture for one program, the matching
// program-wide switches, and two BRQNode rows with known values. The test then opens the dialog,
// changes something and presses OK, and the result is read back from the database and the journal
// file DELTA.ZDV, or from a second dialog.
class TestOlderEnvironment : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void untouchedRowsKeepTheirValues();
    void oneShelfNodeIsNotRemote();
    void jt6100ByPbxVersion_data();
    void jt6100ByPbxVersion();
    void cpciChangeWritesTheClockLines();
    void controlsOfEachProgram();

private:
    void Make(const BuildProfile& profile);
    // Presses the real button and insists that the dialog closed as accepted. If it did not, the
    // failure prints the messages shown so far, which is where a refusal by the dialog would
    // appear.
    void Ok(TFormQMXConfig& dialog) {
        QTest::mouseClick(Child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
        QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(ui_->Texts().join('\n')));
    }
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

void TestOlderEnvironment::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    Make(BuildProfile::OlderBuild());
}

// Can be called again within a test to change to the other program. The old fixture is destroyed
// first; a plain assignment would build the new one while the old one still existed.
void TestOlderEnvironment::Make(const BuildProfile& profile) {
    node_.reset();
    node_ = std::make_unique<StubNodeFixture>(profile);
    const bool older = profile.IsOlderBuild();
    // Program() is shared, so both generation switches are written each time and always opposite
    // to each other. Setting only one could leave the other as an earlier call for the other
    // program had it.
    Program().SetSwitch(Switch::OlderGeneration, older);
    Program().SetSwitch(Switch::NewerGeneration, !older);
    Program().SetSwitch(Switch::ShelfNodes, true);
    // The tests lean on these values: version 11 is one where the JT6100 box can be used, and
    // ZAND_LW starts with a text that the cPCI change visibly replaces.
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = 11, ZAND_LW = 'BRQ2 = 4', CONFIG_FLAGS = 1",
                {older ? 5 : 7});
    // Row 1 as cordavo7 wrote it: a branch shelf's type and its second clock source.
    node_->Exec("UPDATE BRQNode SET ExtShelf = 0, ShelfType = 'Kelbrix/Norvane Bran', ClockOutput = 2");
    // The second row is a remote shelf with clock source 1, shown as "Ja" and "BRQ Master", so the
    // two rows differ in both columns that a double-click changes.
    node_->Exec(
        "INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf, ShelfType, ClockOutput) VALUES (5, 'Nord', 1, "
        "'RXNA', 1)");
    node_->AddBoard(3, "30", {}, 1);
    // The board carries '5' as its node id, the NodeNr of the row inserted above.
    node_->Exec("UPDATE KRMB SET LTU = 2, SLOT = 4, BRQ_OWN_NODE_ID = '5' WHERE KRMB = 3");
    // The node's flag is on, so whether the JT6100 box is ticked depends on the PBX version alone.
    node_->Session().JT6100Enabled = true;
}

void TestOlderEnvironment::cleanup() {
    ui_.reset();
    node_.reset();
}

// Opening and pressing OK without an edit must leave the rows as they were, even where the grid
// shows less than the database holds.
void TestOlderEnvironment::untouchedRowsKeepTheirValues() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridBRQNode");
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Shelf abgesetzt"));
    QCOMPARE(Child<QLabel>(&dialog, "LabelPexon")->text(), QString("Pexon Version"));
    QCOMPARE(Child<QLabel>(&dialog, "LabelPINLength")->text(), QString("Länge der Pexon PIN"));
    const QStringList rows = Rows(grid);
    QCOMPARE(rows.size(), 2);
    // ExtShelf 0 is shown as "Nein" and clock source 2 as "Zentral".
    QVERIFY2(rows.at(0).contains("|Nein|") && rows.at(0).endsWith("|Zentral"), qPrintable(rows.at(0)));
    QVERIFY(rows.at(1).endsWith("|Ja|Nord|BRQ Master"));
    Ok(dialog);
    // The 2 shown as "Zentral" is stored back as 2, the shelf types stay, no clock line is written.
    QCOMPARE(node_
                 ->Value("SELECT group_concat(ExtShelf || '/' || ClockOutput || '/' || ShelfType, ',') FROM "
                         "(SELECT * FROM BRQNode ORDER BY NodeNr)")
                 .toString(),
             QString("0/2/Kelbrix/Norvane Bran,1/1/RXNA"));
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

void TestOlderEnvironment::oneShelfNodeIsNotRemote() {
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* grid = Child<QTableWidget>(&dialog, "GridBRQNode");
    // Row 2 becomes the main shelf: row 1 a remote shelf on board clock.
    dialog.GridBRQNodeDblClick(1, 1);
    QStringList rows = Rows(grid);
    QVERIFY2(rows.at(0).contains("|Ja|") && rows.at(0).endsWith("|BRQ Master"), qPrintable(rows.join('\n')));
    QVERIFY(rows.at(1).endsWith("|Nein|Nord|BRQ Master"));
    // The clock toggles between the two sources.
    dialog.GridBRQNodeDblClick(1, 3);
    QVERIFY(Rows(grid).at(1).endsWith("|Zentral"));
    // With cPCI ticked the main shelf's clock stays.
    QTest::mouseClick(Child<QCheckBox>(&dialog, "ChkCPCI"), Qt::LeftButton);
    QVERIFY(Rows(grid).at(1).endsWith("|Nein|Nord|Zentral"));
    dialog.GridBRQNodeDblClick(1, 3);
    QVERIFY(Rows(grid).at(1).endsWith("|Zentral"));
    // The box goes back to unticked, the state the dialog opened with, so that OK does not store a
    // cPCI change along with the rows.
    QTest::mouseClick(Child<QCheckBox>(&dialog, "ChkCPCI"), Qt::LeftButton);
    Ok(dialog);
    // The remote flags have changed places, from 0 and 1 to 1 and 0, and both clocks are stored as
    // 1. The first row's original 2 is not kept here because that row was changed. The inner
    // SELECT sorts by NodeNr to give the joined text a fixed order.
    QCOMPARE(node_
                 ->Value("SELECT group_concat(ExtShelf || '/' || ClockOutput, ',') FROM "
                         "(SELECT * FROM BRQNode ORDER BY NodeNr)")
                 .toString(),
             QString("1/1,0/1"));
}

// Versions 3 and 4 lie on either side of the step at which the box becomes usable; 11 is a version
// where the label changes as well.
void TestOlderEnvironment::jt6100ByPbxVersion_data() {
    QTest::addColumn<int>("pexon");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("rxnaLabel");
    QTest::newRow("index 3") << 3 << false << false;
    QTest::newRow("index 4") << 4 << true << false;
    QTest::newRow("index 11") << 11 << true << true;
}

void TestOlderEnvironment::jt6100ByPbxVersion() {
    QFETCH(int, pexon);
    QFETCH(bool, enabled);
    QFETCH(bool, rxnaLabel);
    // The version is written before the dialog is built, as the dialog sets up the box and its
    // labels from the node.
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = ?", {pexon});
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    auto* box = Child<QCheckBox>(&dialog, "CbxJT6100");
    QVERIFY(box->isVisible());
    QCOMPARE(box->isEnabled(), enabled);
    QCOMPARE(box->isChecked(), enabled); // the node's flag, unless the version does not offer it
    QCOMPARE(Child<QLabel>(&dialog, "LblRXNA")->isVisible(), rxnaLabel);
    // For each version just one of the two labels is visible, so they are checked as opposites.
    QCOMPARE(Child<QLabel>(&dialog, "LblJT6100")->isVisible(), !rxnaLabel);
}

void TestOlderEnvironment::cpciChangeWritesTheClockLines() {
    {
        // The block destroys the first dialog before the second is opened, so the tick found later
        // must have come from the node.
        TFormQMXConfig dialog(nullptr, node_->Session());
        Show(dialog);
        auto* cpci = Child<QCheckBox>(&dialog, "ChkCPCI");
        QVERIFY(cpci->isVisible() && !cpci->isChecked());
        QTest::mouseClick(cpci, Qt::LeftButton);
        Ok(dialog);
    }
    // Make stored 'BRQ2 = 4' here; saving the ticked box replaces it with eight asterisks.
    QCOMPARE(node_->Value("SELECT ZAND_LW FROM GLOBAL").toString(), QString("********"));
    // The journal holds exactly one line with POS=69, so the change is written once.
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")).filter("POS=69").size(), 1);
    // A stored PBX version 0 shows as index 7.
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = 0");
    TFormQMXConfig dialog(nullptr, node_->Session());
    Show(dialog);
    QVERIFY(Child<QCheckBox>(&dialog, "ChkCPCI")->isChecked());
    QCOMPARE(Child<QComboBox>(&dialog, "lstPexon")->currentText(), TVer(Program()).PbxVersionName(7));
}

// What each program shows of the dialog: cordavo3 adds the cPCI and JT6100 boxes and keeps six missed-call
// entries.
void TestOlderEnvironment::controlsOfEachProgram() {
    // The older program is looked at first because init has already prepared its node; the newer
    // one needs a second Make.
    QSet<QString> older, newer;
    int olderCalls = 0, newerCalls = 0;
    {
        TFormQMXConfig dialog(nullptr, node_->Session());
        Show(dialog);
        older = ShownControls(&dialog);
        olderCalls = Child<QComboBox>(&dialog, "cbxMissedCalls")->count();
    }
    // The first dialog was left with its block above, which matters because Make destroys the node
    // whose session that dialog was using.
    Make(BuildProfile::NewerBuild());
    {
        TFormQMXConfig dialog(nullptr, node_->Session());
        Show(dialog);
        newer = ShownControls(&dialog);
        newerCalls = Child<QComboBox>(&dialog, "cbxMissedCalls")->count();
    }
    // subtract() changes the set it is called on, so each comparison works on a copy. The second
    // one yields nothing: whatever the newer program shows, the older one shows too.
    QCOMPARE(QSet<QString>(older).subtract(newer), (QSet<QString>{"ChkCPCI", "CbxJT6100", "LblRXNA"}));
    QCOMPARE(QSet<QString>(newer).subtract(older), QSet<QString>());
    QCOMPARE(olderCalls, 6);
    QCOMPARE(newerCalls, 7);
}

QTEST_MAIN(TestOlderEnvironment)
#include "tst_olderenvironment.moc"
