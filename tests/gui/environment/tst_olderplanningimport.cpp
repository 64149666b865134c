// The planning-data import of cordavo3: only the part numbers of its board types mark a board line, the
// port count a line lacks follows the file's PBX version, and what is read is what the node gets.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "core/environment/PlanningImport.h"
#include "core/generate/Versions.h"
#include "gui/environment/FormImportPlandor.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QListWidget>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The part that board lines have in common. A test adds the location, the part number and perhaps
// the ports: 1,3,31 and M7322-X200 after it give a board at 1-3-31.
const QString kHead = QStringLiteral("M0001 EINR-BCSU:PER,");

// Runs the parser alone, with no window and no node, and returns only the boards it found, each as
// location/ports/part number.
QStringList Boards(const BuildProfile& profile, const QStringList& lines) {
    return ReadPlandorLines(lines, TVer().PbxVersions, profile).boards;
}

} // namespace

// The rules are checked at two levels: single lines go straight to the parser for both programs,
// then a whole file goes through the dialog into a node of the older program.
class TestOlderPlanningImport : public QObject {
    Q_OBJECT
private slots:
    void boardLinesByProgram_data();
    void boardLinesByProgram();
    void fileIntoANodeOfTheOlderProgram();
};

void TestOlderPlanningImport::boardLinesByProgram_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("older");
    QTest::addColumn<QStringList>("newer");
    // This line carries the file's PBX version. It decides the port count only where a board line
    // has none of its own.
    const QString v43 = "B001 SWV W81734-43";
    // The board line ends after the part number. With the version line before it the board gets
    // 216 ports; in the next row, without that line, the same board gets 152.
    QTest::newRow("M7322-X200 without ports at code 6")
        << QStringList{v43, kHead + "1,3,31,\"M7322-X200\";"} << QStringList{"1-3-31/216/M7322-X200"}
        << QStringList{"1-3-31/216/M7322-X200"};
    QTest::newRow("M7322-X200 without ports, no version line")
        << QStringList{kHead + "1,3,31,\"M7322-X200\";"} << QStringList{"1-3-31/152/M7322-X200"}
        << QStringList{"1-3-31/152/M7322-X200"};
    // The line is complete with 216 ports, so only the part number can be the reason why the older
    // program leaves it out.
    QTest::newRow("M7409-X") << QStringList{v43, kHead + "1,4,1,\"M7409-X\",1,0,216;"} << QStringList{}
                             << QStringList{"1-4-1/216/M7409-X"};
    QTest::newRow("M7397-X") << QStringList{kHead + "1,4,7,\"M7397-X\",1,0,152;"} << QStringList{}
                             << QStringList{"1-4-7/152/M7397-X"};
    QTest::newRow("the known four")
        << QStringList{kHead + "1,2,1,\"M7310-X300\",1,0,152;", kHead + "1,2,7,\"M7385-X\",1,0,152;",
                       kHead + "1,2,13,\"M7425-X200\",1,0,216;"}
        << QStringList{"1-2-1/152/M7310-X300", "1-2-7/152/M7385-X", "1-2-13/216/M7425-X200"}
        << QStringList{"1-2-1/152/M7310-X300", "1-2-7/152/M7385-X", "1-2-13/216/M7425-X200"};
}

void TestOlderPlanningImport::boardLinesByProgram() {
    QFETCH(QStringList, lines);
    // QTEST compares with the named column of the current row. Both programs get the same lines,
    // so each row states exactly where they differ.
    QTEST(Boards(BuildProfile::OlderBuild(), lines), "older");
    QTEST(Boards(BuildProfile::NewerBuild(), lines), "newer");
}

// Through the window: the M7322-X200 board gets 216 ports and type 4; the M7409-X board is neither listed
// nor imported.
void TestOlderPlanningImport::fileIntoANodeOfTheOlderProgram() {
    // The node is declared before the user interface and the dialog, so it is destroyed last and
    // the session stays valid for the dialog.
    StubNodeFixture node(BuildProfile::OlderBuild());
    Program().AddSwitch(Switch::OlderGeneration);
    Program().RemoveSwitch(Switch::NewerGeneration);
    // DECT_SYS equals the DECTID in the file below, which leads to the first of the three
    // questions.
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 11, DECT_SYS = '1234', BS_PORTS = 300");
    node.Exec("DELETE FROM KRMB");
    const QString file = node.NodeFile("plan.mml");
    // The first board line has no port count and so depends on the version line; the second is
    // complete but has a part number this program does not take.
    TestEnvironment::WriteFile(file, ("B001 SWV W81734-43-ABCD-00\r\nEINR-DECTID:1234;\r\nT7A1 N\r\n"
                                      "X,600 ANSCHALTUNG WAVEL\r\nT7A1 E\r\n" +
                                      kHead + "1,3,31,\"M7322-X200\";\r\n" + kHead +
                                      "1,4,1,\"M7409-X\",1,0,216;\r\n")
                                         .toLatin1());
    ScriptedUserInterface ui;
    TFormImportPlandor dialog(nullptr, node.Session());
    dialog.show();
    QVERIFY(dialog.ReadPlandorFile(file));
    auto* list = dialog.findChild<QListWidget*>("ListBoxLage");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), "1-3-31/216/M7322-X200");
    // A fixed answer is enough because one board is asked for, and 5 is free since KRMB was
    // emptied.
    dialog.AskBoardNumber = [](const PlanningBoard&) -> std::optional<int> { return 5; };
    // The answers are used in the order they are queued, so these three lines must follow the
    // order in which the import asks.
    ui.AnswerButton(BtnOk); // the same EIC in the whole network
    ui.AnswerButton(BtnNo); // the file's PBX version is not taken
    ui.AnswerButton(BtnOk);
    dialog.BtnImportClick();
    QCOMPARE(ui.Texts().last(), "Import fertig!");
    QCOMPARE(node.Value("SELECT COUNT(*) FROM KRMB").toInt(), 1);
    // The 216 shown in the list is also what is stored, though the file never gives it for this
    // board.
    QCOMPARE(node.Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 5").toInt(), 216);
    QCOMPARE(node.Value("SELECT BRQ_TYPE FROM KRMB WHERE KRMB = 5").toInt(), 4);
}

QTEST_MAIN(TestOlderPlanningImport)
#include "tst_olderplanningimport.moc"
