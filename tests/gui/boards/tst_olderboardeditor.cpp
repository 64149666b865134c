// The board editor as cordavo3 builds it, on the board node of the older program (QMX V3.0): its three
// board types, the MAC field of "TVQ BRQ" alone, the number block of a vBRQ edited like any other, the MAC
// line of every board whose MAC changes (also with a type change, also when never generated), and the
// controls of each program side by side.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/ControlLists.h"
#include "gui/boards/BoardEditor.h"
#include "support/BoardNodeFixture.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

class TestOlderBoardEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typeListAndMacField();
    void aVirtualBoardKeepsItsNumberBlock();
    void macLineOfEveryChangedMac_data();
    void macLineOfEveryChangedMac();
    void aTypeChangeTakesTheMacAlong();
    void controlsOfEachProgram();

private:
    void Open(const BuildProfile& profile = BuildProfile::OlderBuild());
    void ClickBoard(int krmb);
    void Type(const char* field, const QString& text);
    void Accept();
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(editor_.get(), name); }
    QComboBox* Types() { return Child<QComboBox>(editor_.get(), "CmbBRQType"); }

    std::unique_ptr<BoardNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormBasestations> editor_;
};

void TestOlderBoardEditor::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
}

void TestOlderBoardEditor::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestOlderBoardEditor::Open(const BuildProfile& profile) {
    editor_.reset();
    node_.reset();
    node_ = std::make_unique<BoardNodeFixture>(profile);
    Program().AddSwitch(Switch::PortsAbove151);
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 9");
    node_->WriteStubTemplates(); // the template set of QMX V3.0
    ui_->Clear();                // the first start's notice
    editor_ = std::make_unique<TFormBasestations>();
    QVERIFY(editor_->OpenNode(node_->Session()));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void TestOlderBoardEditor::ClickBoard(int krmb) {
    QTableWidget* grid = Child<QTableWidget>(editor_.get(), "GridBRQ");
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == QString::number(krmb)) row = r;
    QVERIFY(row >= 0);
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
}

void TestOlderBoardEditor::Type(const char* field, const QString& text) {
    QLineEdit* edit = Edit(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestOlderBoardEditor::Accept() {
    QPushButton* accept = Child<QPushButton>(editor_.get(), "btnAccept");
    QVERIFY(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

void TestOlderBoardEditor::typeListAndMacField() {
    Open();
    QCOMPARE(ComboTexts(Types()), (QStringList{"BRQ24", "vBRQ", "TVQ BRQ"}));
    // Board 5 is of type 6: "TVQ BRQ" with its MAC.
    ClickBoard(5);
    QCOMPARE(Types()->currentText(), QString("TVQ BRQ"));
    QCOMPARE(Edit("EditMACaddr")->displayText(), QString("00-1A-2B-3C-4D-5E"));
    QVERIFY(Edit("EditMACaddr")->isEnabled());
    // Board 12 is of type 7, which cordavo3 does not know: no entry.
    ClickBoard(12);
    QCOMPARE(Types()->currentIndex(), -1);
    QVERIFY(!Edit("EditMACaddr")->isEnabled());
    QVERIFY(!Child<QLabel>(editor_.get(), "Label5")->isEnabled());
    // Choosing "TVQ BRQ" opens the MAC field, "BRQ24" closes it again.
    Types()->setCurrentText("TVQ BRQ");
    QVERIFY(Edit("EditMACaddr")->isEnabled());
    QVERIFY(Child<QLabel>(editor_.get(), "Label5")->isEnabled());
    Types()->setCurrentText("BRQ24");
    QVERIFY(!Edit("EditMACaddr")->isEnabled());
    // No hunting-code hint.
    Type("EditSAKennZ", "500");
    QCOMPARE(Child<QLabel>(editor_.get(), "lblHintJT")->text(), QString());
}

void TestOlderBoardEditor::aVirtualBoardKeepsItsNumberBlock() {
    Open();
    ClickBoard(1);
    Types()->setCurrentText("vBRQ");
    QLineEdit* block = Edit("EditPhone1");
    QVERIFY(block->isEnabled());
    QVERIFY(!block->isReadOnly());
    // Its number block is checked like any other: a block of letters is refused, the focus back in it.
    Type("EditPhone1", "");
    Child<QPushButton>(editor_.get(), "btnAccept")->click();
    QCoreApplication::processEvents();
    QVERIFY(!ui_->Messages().isEmpty());
    QCOMPARE(Types()->currentText(), QString("vBRQ"));
    QVERIFY(block->isEnabled());
}

void TestOlderBoardEditor::macLineOfEveryChangedMac_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("never generated, German")
        << 0 << 0 << "AENDERN-BCSU:ART=TVQ,LTG=1,LTU=10,EBT=1,MACADDR=AB-1A-2B-3C-4D-5E;";
    QTest::newRow("never generated, English")
        << 1 << 0 << "CHANGE-BCSU:TYPE=TVQ,LTG=1,LTU=10,SLOT=1,MACADDR=AB-1A-2B-3C-4D-5E;";
    QTest::newRow("generated") << 0 << 1
                               << "AENDERN-BCSU:ART=TVQ,LTG=1,LTU=10,EBT=1,MACADDR=AB-1A-2B-3C-4D-5E;";
}

void TestOlderBoardEditor::macLineOfEveryChangedMac() {
    QFETCH(int, language);
    QFETCH(int, status);
    QFETCH(QString, line);
    Open();
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    node_->Exec("UPDATE KRMB SET Status = ? WHERE KRMB = 5", {status});
    QVERIFY(editor_->Reload());
    ClickBoard(5);
    QLineEdit* mac = Edit("EditMACaddr");
    mac->setFocus();
    mac->setCursorPosition(0);
    QTest::keyClicks(mac, "ab");
    Accept();
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('\n')));
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")), QStringList{line});
    QCOMPARE(node_->Value("SELECT MAC FROM KRMB WHERE KRMB = 5").toString(), QString("AB-1A-2B-3C-4D-5E"));
}

// A type change with a new MAC: the type's template and the MAC line, the shelf node's clock untouched.
void TestOlderBoardEditor::aTypeChangeTakesTheMacAlong() {
    Open();
    node_->Exec("UPDATE BRQNode SET ClockOutput = 2");
    QVERIFY(editor_->Reload());
    ClickBoard(1);
    Types()->setCurrentText("TVQ BRQ");
    QLineEdit* mac = Edit("EditMACaddr");
    mac->setFocus();
    mac->setCursorPosition(0);
    QTest::keyClicks(mac, "0A0B0C0D0E0F");
    QCOMPARE(mac->displayText(), QString("0A-0B-0C-0D-0E-0F"));
    Accept();
    QVERIFY2(ui_->Messages().isEmpty(), qPrintable(ui_->Texts().join('\n')));
    const QStringList lines = StubNode::Lines(node_->NodeFile("DELTA.ZDV"));
    QVERIFY2(lines.size() == 2, qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QString("AENDERN-BCSU:ART=TVQ,LTG=1,LTU=2,EBT=3,MACADDR=0A-0B-0C-0D-0E-0F;"));
    QCOMPARE(node_->Value("SELECT BRQ_TYPE || '/' || MAC FROM KRMB WHERE KRMB = 1").toString(),
             QString("6/0A-0B-0C-0D-0E-0F"));
    QCOMPARE(node_->Value("SELECT group_concat(ClockOutput) FROM BRQNode").toString(), QString("2,2"));
}

// What each program shows of the editor: cordavo3 lacks the hunting-code hint (the KRMB switch is in
// neither) and lists its own types.
void TestOlderBoardEditor::controlsOfEachProgram() {
    const auto shown = [this] { return std::pair{ShownControls(editor_.get()), ComboTexts(Types())}; };
    Open(BuildProfile::NewerBuild());
    const auto [newer, newerTypes] = shown();
    editor_.reset();
    Open(BuildProfile::OlderBuild());
    const auto [older, olderTypes] = shown();
    QCOMPARE(QSet<QString>(newer).subtract(older), QSet<QString>{"lblHintJT"});
    QCOMPARE(QSet<QString>(older).subtract(newer), QSet<QString>());
    QVERIFY(!older.contains("ChangeToKRMB"));
    QCOMPARE(newerTypes, (QStringList{"BRQ24", "vBRQ", "KLX BRQ", "KRMB", "KLX BRQ-M"}));
    QCOMPARE(olderTypes, (QStringList{"BRQ24", "vBRQ", "TVQ BRQ"}));
}

QTEST_MAIN(TestOlderBoardEditor)
#include "tst_olderboardeditor.moc"
