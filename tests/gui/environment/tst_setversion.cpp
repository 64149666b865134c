// The PBX settings dialog in both programs: the entry shown for a stored PBX version (none outside the
// program's own versions), the PIN types offered with it, and OK keeping what the dialog could not show.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/environment/FormSetVersion.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The dialog falls back to this short list when the stored version is not among its entries;
// kAllPins is what it offers once one of its versions is chosen. PIN type 2 is in both lists, type
// 12 in the longer one alone.
const QStringList kShortPins{"1", "2", "3", "4", "5"};
const QStringList kAllPins{"1", "2", "3", "4", "5", "10", "11", "12", "13", "14", "15"};

QComboBox* Box(const QDialog& dialog, const char* name) {
    return dialog.findChild<QComboBox*>(name);
}

// Callers declare the node before the dialog, because the dialog works on the node's session and
// locals are destroyed in reverse order. The older program gets OlderGeneration and loses
// NewerGeneration; the newer one just has its own switch added.
std::unique_ptr<StubNodeFixture> Node(bool older) {
    auto node =
        std::make_unique<StubNodeFixture>(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    Program().AddSwitch(older ? Switch::OlderGeneration : Switch::NewerGeneration);
    if (older) Program().RemoveSwitch(Switch::NewerGeneration);
    return node;
}

} // namespace

class TestSetVersion : public QObject {
    Q_OBJECT
private slots:
    void storedVersionShown_data();
    void storedVersionShown();
    void okKeepsWhatWasNotShown();
    void okStoresTheChoice();
    void readOnlyNodeStoresNothing();
};

// A code means something only together with the program: 11 is Talvex V6.0 for cordavo3 but
// unknown to cordavo7, and 12 is the other way round. For cordavo3 the rows take the first and
// last known codes, 7 and 11, and their neighbours 6 and 12.
void TestSetVersion::storedVersionShown_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("pins");
    QTest::newRow("cordavo3, Talvex V2.0") << true << 7 << "Talvex V2.0" << kAllPins;
    QTest::newRow("cordavo3, Talvex V6.0") << true << 11 << "Talvex V6.0" << kAllPins;
    QTest::newRow("cordavo3, Norvane V7.0") << true << 12 << "" << kShortPins;
    QTest::newRow("cordavo3, Talvex V1.0") << true << 6 << "" << kShortPins;
    QTest::newRow("cordavo3, code 13") << true << 13 << "" << kShortPins;
    QTest::newRow("cordavo7, Norvane V7") << false << 12 << "Norvane V7" << kAllPins;
    QTest::newRow("cordavo7, Norvane V11") << false << 15 << "Norvane V11" << kAllPins;
    QTest::newRow("cordavo7, Talvex V6.0") << false << 11 << "" << kShortPins;
}

void TestSetVersion::storedVersionShown() {
    QFETCH(bool, older);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QStringList, pins);
    const auto node = Node(older);
    // QMX code 5 belongs to V3.0 and 7 to V7.0, the one entry lstQMX then holds. PIN_ART 2 is
    // offered in both PIN lists, so it has to stay selected in every row.
    node->Exec("UPDATE GLOBAL SET PEXON_VERS = ?, QMX_VERS = ?, PIN_ART = 2", {stored, older ? 5 : 7});
    TSetVersion dialog(nullptr, node->Session());
    QCOMPARE(dialog.windowTitle(), "Pexon Einstellungen");
    QCOMPARE(Items(Box(dialog, "lstPexon")),
             older ? (QStringList{"Talvex V2.0", "Talvex V3.0", "Talvex V4.0", "Talvex V5.0", "Talvex V6.0"})
                   : (QStringList{"Norvane V7", "Norvane V8", "Norvane V10", "Norvane V11"}));
    QCOMPARE(Box(dialog, "lstPexon")->currentIndex() >= 0 ? Box(dialog, "lstPexon")->currentText() : QString(), shown);
    QCOMPARE(Items(Box(dialog, "ComboBoxPinArt")), pins);
    QCOMPARE(Box(dialog, "ComboBoxPinArt")->currentText(), "2");
    QCOMPARE(Items(Box(dialog, "lstQMX")), shown.isEmpty() ? QStringList() : QStringList{older ? "V3.0" : "V7.0"});
}

// A node at "Norvane V7.0" in cordavo3 with PIN type 12: neither is offered, both stay.
void TestSetVersion::okKeepsWhatWasNotShown() {
    const auto node = Node(true);
    node->Exec("UPDATE GLOBAL SET PEXON_VERS = 12, QMX_VERS = 5, PIN_ART = 12, AMO_LANG = 0");
    TSetVersion dialog(nullptr, node->Session());
    QCOMPARE(Box(dialog, "ComboBoxPinArt")->currentIndex(), -1);
    // Changing the language from 0 to 1 shows that OK did write to GLOBAL, so the other columns
    // are values it kept and not the result of a save that never ran.
    Box(dialog, "amosprbox")->setCurrentIndex(1);
    QVERIFY(dialog.BtnOKClick());
    QCOMPARE(node->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 12);
    QCOMPARE(node->Value("SELECT PIN_ART FROM GLOBAL").toInt(), 12);
    QCOMPARE(node->Value("SELECT QMX_VERS FROM GLOBAL").toInt(), 5);
    QCOMPARE(node->Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 1);
}

void TestSetVersion::okStoresTheChoice() {
    const auto node = Node(true);
    node->Exec("UPDATE GLOBAL SET PEXON_VERS = 12, QMX_VERS = 5, PIN_ART = 3, AMO_LANG = 1");
    TSetVersion dialog(nullptr, node->Session());
    QCOMPARE(Box(dialog, "amosprbox")->currentIndex(), 1);
    // Setting the index from code is enough to make the dialog refill lstQMX and the PIN box, and
    // the refill has to carry the stored type 3 over into the longer list.
    Box(dialog, "lstPexon")->setCurrentIndex(Box(dialog, "lstPexon")->findText("Talvex V3.0"));
    QCOMPARE(Items(Box(dialog, "lstQMX")), QStringList{"V3.0"});
    QCOMPARE(Items(Box(dialog, "ComboBoxPinArt")), kAllPins);
    QCOMPARE(Box(dialog, "ComboBoxPinArt")->currentText(), "3"); // the stored type stays chosen
    Box(dialog, "ComboBoxPinArt")->setCurrentIndex(Box(dialog, "ComboBoxPinArt")->findText("14"));
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so the signal is
    // emitted by hand to let the dialog take the type as chosen.
    emit Box(dialog, "ComboBoxPinArt")->activated(Box(dialog, "ComboBoxPinArt")->currentIndex());
    QVERIFY(dialog.BtnOKClick());
    QCOMPARE(node->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 8);
    QCOMPARE(node->Value("SELECT PIN_ART FROM GLOBAL").toInt(), 14);
    QCOMPARE(node->Value("SELECT QMX_VERS FROM GLOBAL").toInt(), 5);
    QCOMPARE(node->Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 1);
}

void TestSetVersion::readOnlyNodeStoresNothing() {
    const auto node = Node(true);
    node->Exec("UPDATE GLOBAL SET PEXON_VERS = 9, QMX_VERS = 5, PIN_ART = 3");
    node->Session().SetReadOnly(true);
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnOk);
    TSetVersion dialog(nullptr, node->Session());
    QVERIFY(!dialog.findChild<QPushButton*>("BtnOK")->isEnabled());
    // The first entry is code 7, different from the stored 9, so a save that went through would
    // show in the query below. BtnOKClick is called directly because a click on the disabled
    // button would not reach it.
    Box(dialog, "lstPexon")->setCurrentIndex(0);
    QVERIFY(!dialog.BtnOKClick());
    QCOMPARE(node->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 9);
    node->Session().SetReadOnly(false);
}

QTEST_MAIN(TestSetVersion)
#include "tst_setversion.moc"
