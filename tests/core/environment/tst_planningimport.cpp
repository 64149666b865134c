// Reading a planning file and taking it into a node: the position rules, the lines of each kind, the values
// refused, and the import written as one unit.
#include "core/base/ProgramContext.h"
#include "core/environment/PlanningImport.h"
#include "core/environment/PlanningText.h"
#include "core/generate/Versions.h"
#include "support/StubNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Tests the way from planning text to the node's tables: lines are read into a PlanningFile, this
// is compared with a node to give a plan, and the plan's open points come back as answers when the
// import is applied. The table-driven slots check the reading alone and keep lines that are
// ignored apart from lines that are refused. The later slots work on a stub node and look at its
// tables with SQL. Shelves are stored by a call of their own, separate from boards, EIC, version
// and ports.
QString Fixture(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/environment/plandor/") + name;
}

// The reader and most expected names draw on this one list, so those rows follow a renamed version
// without being edited.
QStringList Names() {
    return TVer(Program()).PbxVersions;
}

} // namespace

class TestPlanningImport : public QObject {
    Q_OBJECT
private slots:
    void positions_data();
    void positions();
    void versionLines_data();
    void versionLines();
    void boardLines_data();
    void boardLines();
    void otherLines_data();
    void otherLines();
    void boardTypes_data();
    void boardTypes();
    void fileIntoNewNode();
    void differencesAsAnswered();
    void nothingWrittenWhenRefused();
    void unreadableFile();
};

// Each row runs its call while the table is built and stores the outcome as text, so positions()
// can compare numbers and strings alike. Positions count from 1, which leaves 0 free for "not
// found".
void TestPlanningImport::positions_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("result");
    QTest::newRow("pos first") << QString::number(PosOf("a", "abca")) << "1";
    QTest::newRow("pos none") << QString::number(PosOf("x", "abc")) << "0";
    // An empty needle counts as not found, unlike QString::indexOf, which reports a match at the
    // start.
    QTest::newRow("pos empty needle") << QString::number(PosOf("", "abc")) << "0";
    QTest::newRow("copy from 2") << CopyFrom("abcdef", 2, 3) << "bcd";
    // A start below 1 is moved to 1 without shortening the length: start 0 and length 2 still give
    // two characters.
    QTest::newRow("copy before start") << CopyFrom("abcdef", 0, 2) << "ab";
    QTest::newRow("copy past end") << CopyFrom("abc", 2, 10) << "bc";
    QTest::newRow("copy after end") << CopyFrom("abc", 4, 1) << "";
    QTest::newRow("copy no length") << CopyFrom("abc", 1, 0) << "";
    QTest::newRow("copy negative length") << CopyFrom("abc", 1, -1) << "";
    QTest::newRow("up to") << UpTo("12,34", ",") << "12";
    QTest::newRow("up to none") << UpTo("1234", ",") << "";
    QTest::newRow("cut through") << CutThrough("12,34", ",") << "34";
    // The last argument drops further characters behind the separator, here the opening quote
    // before M7.
    QTest::newRow("cut through and one") << CutThrough("25,\"M7", ",", 1) << "M7";
    // Without the separator CutThrough returns the whole text, while UpTo returns nothing. A
    // caller cannot treat the two alike when the separator is missing.
    QTest::newRow("cut none") << CutThrough("1234", ";") << "1234";
    QTest::newRow("cut past end") << CutThrough("12,", ",", 3) << "";
    QTest::newRow("number") << QString::number(NumberOrZeroText("40")) << "40";
    // One wrong character makes the whole text 0; the leading 4 is not kept.
    QTest::newRow("not a number") << QString::number(NumberOrZeroText("4A")) << "0";
}

void TestPlanningImport::positions() {
    QFETCH(QString, call);
    QFETCH(QString, result);
    QCOMPARE(call, result);
}

void TestPlanningImport::versionLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // Number 40 stands for two codes, and the pair at the end of the line picks one: 05 gives 2,
    // 06 gives 3. Letters in its place, or no pair at all, give 2.
    const QString v40 = "B001 SWV W81734-40-ABCD-";
    QTest::newRow("38") << QStringList{"B001 SWV W81734-38"} << 0 << Names().value(0);
    QTest::newRow("40 later 05") << QStringList{v40 + "05"} << 2 << Names().value(2);
    QTest::newRow("40 later 06") << QStringList{v40 + "06"} << 3 << Names().value(3);
    QTest::newRow("40 later no number") << QStringList{v40 + "XY"} << 2 << Names().value(2);
    QTest::newRow("40 no later pair") << QStringList{"B001 SWV W81734-40"} << 2 << Names().value(2);
    // The name is written out here, so this row also fixes the text that belongs to code 6.
    QTest::newRow("43") << QStringList{"B001 SWV W81734-43"} << 6 << "Talvex V1.0";
    // The later line decides both values: 38 alone would give code 0, but 42 leaves code 5 and its
    // name.
    QTest::newRow("second counts") << QStringList{"B001 SWV W81734-38", "B001 SWV W81734-42"} << 5
                                   << Names().value(5);
    // Code and name can come apart: the unknown 77 leaves no code, yet the name found through 39
    // stays. A code of -1 therefore does not mean that the name is empty.
    QTest::newRow("second unknown: no code, first name")
        << QStringList{"B001 SWV W81734-39", "B001 W81734-77"} << -1 << Names().value(1);
    QTest::newRow("no blank after B001") << QStringList{"B001SWV W81734-38"} << -1 << "";
    QTest::newRow("none") << QStringList{"T1 NOTHING"} << -1 << "";
}

void TestPlanningImport::versionLines() {
    QFETCH(QStringList, lines);
    QFETCH(int, code);
    QFETCH(QString, name);
    const PlanningFile file = ReadPlandorLines(lines, Names());
    QCOMPARE(file.versionCode, code);
    QCOMPARE(file.versionName, name);
}

void TestPlanningImport::boardLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<int>("refused");
    // An expected entry reads LTG-LTU-SLOT/ports/part, so 1,2,25 with part M7310-X100 and 152 at
    // the end becomes 1-2-25/152/M7310-X100.
    const QString head = "M0001 EINR-BCSU:PER,";
    QTest::newRow("board") << QStringList{head + "1,2,25,\"M7310-X100\",1,0,152;"}
                           << QStringList{"1-2-25/152/M7310-X100"} << 0;
    QTest::newRow("ports given") << QStringList{head + "1,2,25,\"M7310-X100\",1,0,120;"}
                                 << QStringList{"1-2-25/120/M7310-X100"} << 0;
    // When the line ends after the part, 152 is filled in for the ports.
    QTest::newRow("no ports field") << QStringList{head + "1,3,31,\"M7322-X\";"}
                                    << QStringList{"1-3-31/152/M7322-X"} << 0;
    // The filled-in value depends on version and part together: 43 gives code 6, and with M7322-X
    // that makes 216. The next row has the same version but another part and stays at 152.
    QTest::newRow("no ports, code 6, M7322-X")
        << QStringList{"B001 SWV W81734-43", head + "1,3,31,\"M7322-X\";"}
        << QStringList{"1-3-31/216/M7322-X"} << 0;
    QTest::newRow("no ports, code 6, other part")
        << QStringList{"B001 SWV W81734-43", head + "1,3,31,\"M7385-X\";"}
        << QStringList{"1-3-31/152/M7385-X"} << 0;
    QTest::newRow("same entry twice")
        << QStringList{head + "1,3,31,\"M7322-X\";", head + "1,3,31,\"M7322-X\";"}
        << QStringList{"1-3-31/152/M7322-X"} << 0;
    // Repeats are judged by the whole entry, not by the place, so two parts on 1-3-31 are both
    // kept; the row above loses only its exact repeat.
    QTest::newRow("same place, other part")
        << QStringList{head + "1,3,31,\"M7322-X\";", head + "1,3,31,\"M7385-X\";"}
        << QStringList{"1-3-31/152/M7322-X", "1-3-31/152/M7385-X"} << 0;
    QTest::newRow("not beginning with M")
        << QStringList{"X0001 EINR-BCSU:PER,1,2,25,\"M7310-X100\";"} << QStringList{} << 0;
    // An unknown part is passed over without a refusal. The rows below are refused because the
    // line is one to be taken but its slot, ports or part text is malformed.
    QTest::newRow("no known part") << QStringList{head + "1,2,25,\"M9999-X\";"} << QStringList{} << 0;
    QTest::newRow("slot no number") << QStringList{head + "1,2,2A,\"M7310-X\";"} << QStringList{} << 1;
    QTest::newRow("ports no number") << QStringList{head + "1,2,25,\"M7310-X\",1,0,1X;"} << QStringList{}
                                     << 1;
    QTest::newRow("part with a blank") << QStringList{head + "1,2,25,\"M7310-X 1\";"} << QStringList{} << 1;
}

void TestPlanningImport::boardLines() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boards);
    QFETCH(int, refused);
    const PlanningFile file = ReadPlandorLines(lines, Names());
    QCOMPARE(file.boards, boards);
    QCOMPARE(file.refused.size(), refused);
}

void TestPlanningImport::otherLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("eics");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("refused");
    QTest::newRow("eic with blanks") << QStringList{"EINR-DECTID:12 34 56;"} << QStringList{"123456"} << ""
                                     << 0 << 0;
    // Blanks are removed before repeats are looked for: "1 2" becomes 12 and matches the id of the
    // first line.
    QTest::newRow("eic once") << QStringList{"EINR-DECTID:12;", "T2 ADD-DECTID:1 2;"} << QStringList{"12"}
                              << "" << 0 << 0;
    // The same command behind T3 instead of T2 is ignored and does not count as refused.
    QTest::newRow("add not after T2") << QStringList{"T3 ADD-DECTID:77;"} << QStringList{} << "" << 0 << 0;
    QTest::newRow("eic not digits") << QStringList{"EINR-DECTID:12AB;"} << QStringList{} << "" << 0 << 1;
    // Eleven digits are refused; the ten of 0268435456 are accepted in fileIntoNewNode.
    QTest::newRow("eic too long") << QStringList{"EINR-DECTID:12345678901;"} << QStringList{} << "" << 0 << 1;
    // The figure is halved, 600 giving 300, and counts only between T7A1 N and T7A1 E.
    QTest::newRow("ports in section")
        << QStringList{"T7A1 N", "X,600 ANSCHALTUNG WAVEL", "T7A1 E"} << QStringList{} << "300" << 0 << 0;
    QTest::newRow("ports outside section")
        << QStringList{"X,600 ANSCHALTUNG WAVEL"} << QStringList{} << "" << 0 << 0;
    // Halving rounds down, so 61 gives 30, and this replaces the 300 of the line before. The
    // section need not be closed for its lines to count.
    QTest::newRow("later ports line wins")
        << QStringList{"T7A1 N", "X,600 ANSCHALTUNG WAVEL", "X,61 ANSCHALTUNG WAVEL"} << QStringList{} << "30"
        << 0 << 0;
    // With both marks on one line the section ends up closed, so the 600 that follows lies outside
    // it.
    QTest::newRow("section opened and closed on one line")
        << QStringList{"T7A1 N T7A1 E", "X,600 ANSCHALTUNG WAVEL"} << QStringList{} << "" << 0 << 0;
    // Both spellings of the command are taken, with LTU or AP behind the colon, and blanks around
    // the part inside its quotes do not lead to a refusal.
    QTest::newRow("shelves") << QStringList{"EINRICHTEN-UCSU:LTU,1,2,\" S30805-Q6930 \",L80XF,DIRECT;",
                                            "ADD-UCSU:AP,1,17,\"S30807\",X,AP3700,IP;"}
                             << QStringList{} << "" << 2 << 0;
    // A GATRIX shelf is ignored, whereas an LTU shelf with a bad number or type, as in the next
    // two rows, is refused.
    QTest::newRow("gateway shelf not taken")
        << QStringList{"ADD-UCSU:GATRIX,1,5,\"S30807\",X,Y,Z;"} << QStringList{} << "" << 0 << 0;
    QTest::newRow("shelf ltu no number")
        << QStringList{"ADD-UCSU:LTU,1,X,\"P\",A,B;"} << QStringList{} << "" << 0 << 1;
    QTest::newRow("shelf type not a word")
        << QStringList{"ADD-UCSU:LTU,1,4,\"P\",A B,C;"} << QStringList{} << "" << 0 << 1;
}

void TestPlanningImport::otherLines() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, eics);
    QFETCH(QString, ports);
    QFETCH(int, frames);
    QFETCH(int, refused);
    const PlanningFile file = ReadPlandorLines(lines, Names());
    QCOMPARE(file.eics, eics);
    QCOMPARE(file.bsPorts, ports);
    // Shelves are only counted here; fileIntoNewNode looks at the type stored for one of them.
    QCOMPARE(file.frames.size(), frames);
    QCOMPARE(file.refused.size(), refused);
}

void TestPlanningImport::boardTypes_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("type");
    // The ending of the part number takes part in the choice: M7310-X gives 0, M7310-X100 gives 1
    // and M7310-X200 gives 2.
    QTest::newRow("M7310-X") << "M7310-X"
                             << "0";
    QTest::newRow("M7310-X100") << "M7310-X100"
                                << "1";
    QTest::newRow("M7310-X200") << "M7310-X200"
                                << "2";
    QTest::newRow("M7322-X200") << "M7322-X200"
                                << "4";
    QTest::newRow("M7425-X200") << "M7425-X200"
                                << "6";
    QTest::newRow("M7409-X") << "M7409-X"
                             << "8";
    QTest::newRow("M7322-X") << "M7322-X"
                             << "0";
    // Upper and lower case matter: M7409-X gives 8, its lower-case spelling 0. An empty part gives
    // 0 too, so a 0 does not show that the part was recognised.
    QTest::newRow("case differs") << "m7409-x"
                                  << "0";
    QTest::newRow("empty") << ""
                           << "0";
}

void TestPlanningImport::boardTypes() {
    QFETCH(QString, part);
    QFETCH(QString, type);
    QCOMPARE(BoardTypeFromPartNumber(part), type);
}

// The fixture into a node without boards, EIC or ports: two boards (the third line refused), the second
// EIC line's id, Talvex V1.0 and 300 ports; the shelf of LTU 9 already there stays.
void TestPlanningImport::fileIntoNewNode() {
    StubNodeFixture node;
    node.Exec("DELETE FROM KRMB");
    // With these columns empty there is nothing the file could differ from. BRQ_CONFIG starts at 0
    // so that the change to 1 can be seen at the end.
    node.Exec("UPDATE GLOBAL SET DECT_SYS = '', BS_PORTS = NULL, PEXON_VERS = NULL, BRQ_CONFIG = '0'");
    node.Exec("INSERT INTO Frames (LTU, Part_No) VALUES (9, 'KEEP')");
    const Result<PlanningFile> read = ReadPlandorFile(Fixture("node.mml"), Names());
    // A failed check leaves the slot, so Value() below is reached only after a successful read.
    QVERIFY2(read, qPrintable(read.Error()));
    const PlanningFile& file = read.Value();
    QCOMPARE(file.boards, (QStringList{"1-2-25/152/M7310-X100", "1-3-31/216/M7322-X"}));
    QCOMPARE(file.refused.size(), 1);
    QVERIFY(file.refused.first().startsWith("10: "));
    QCOMPARE(file.eics, QStringList{"0268435456"});
    QCOMPARE(file.bsPorts, "300");

    const QString folder = node.Session().Path();
    // The shelves go in without a plan or answers. The one already there and two from the file
    // make the 3 counted next.
    QVERIFY(StorePlanningFrames(folder, false, file));
    QCOMPARE(node.Value("SELECT COUNT(*) FROM Frames").toInt(), 3);
    QCOMPARE(node.Value("SELECT Part_No FROM Frames WHERE LTU = 9").toString(), "KEEP");
    QCOMPARE(node.Value("SELECT Frame_Type FROM Frames WHERE LTU = 3").toString(), "L80XF");

    const Result<PlanningImportPlan> plan = PlanPlanningImport(folder, file);
    QVERIFY(plan);
    QCOMPARE(plan.Value().newBoards.size(), 2);
    // An empty value in the node is not a difference. There is nothing to ask, and the EIC,
    // version and ports are written below although no take flag was set.
    QVERIFY(!plan.Value().eicDiffers && !plan.Value().versionDiffers && !plan.Value().portsDiffers);
    PlanningImportAnswers answers;
    answers.eic = file.eics.first();
    // Each entry of the plan is paired with the KRMB number it is to be stored under; place, ports
    // and type come from the entry itself.
    answers.boards = {{plan.Value().newBoards[0], 7}, {plan.Value().newBoards[1], 8}};
    QVERIFY(ApplyPlanningImport(folder, false, file, answers));
    // One joined text checks the whole row: LTU 2, SLOT 25, 152 ports, BRQ_TYPE 1 as boardTypes
    // expects for M7310-X100, and Status 0.
    QCOMPARE(node.Value("SELECT LTU || '-' || SLOT || '/' || Comm_Anz || '/' || BRQ_TYPE || '/' || Status "
                        "FROM KRMB WHERE KRMB = 7")
                 .toString(),
             "2-25/152/1/0");
    QCOMPARE(node.Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 8").toString(), "216");
    QCOMPARE(node.Value("SELECT DECT_SYS FROM GLOBAL").toString(), "0268435456");
    QCOMPARE(node.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 6);
    QCOMPARE(node.Value("SELECT BS_PORTS FROM GLOBAL").toInt(), 300);
    // Two boards turn the 0 set at the start into 1; differencesAsAnswered has the case of a
    // single board.
    QCOMPARE(node.Value("SELECT BRQ_CONFIG FROM GLOBAL").toString(), "1");
    QCOMPARE(node.Value("SELECT QADPCM FROM GLOBAL").toString(), "010");
}

// A node that differs: the answers decide; a board location already there is not asked and not changed;
// one board leaves BRQ_CONFIG; no version line and an empty version give 7.
void TestPlanningImport::differencesAsAnswered() {
    StubNodeFixture node;
    node.Exec("DELETE FROM KRMB");
    node.Exec("UPDATE GLOBAL SET DECT_SYS = '1111', BS_PORTS = 100, PEXON_VERS = NULL, BRQ_CONFIG = '0'");
    node.AddBoard(3, "30");
    // The board is moved to 1-2-25, the place named in the file, and given 40 instead of the
    // file's 152 so that an overwrite would show.
    node.Exec("UPDATE KRMB SET LTG = 1, LTU = 2, SLOT = 25, Comm_Anz = 40 WHERE KRMB = 3");
    const PlanningFile file = ReadPlandorLines({"EINR-DECTID:2222;", "T7A1 N", "X,600 ANSCHALTUNG WAVEL",
                                                "M0001 EINR-BCSU:PER,1,2,25,\"M7310-X100\",1,0,152;"},
                                               Names());
    const QString folder = node.Session().Path();
    const Result<PlanningImportPlan> plan = PlanPlanningImport(folder, file);
    QVERIFY(plan);
    QVERIFY(plan.Value().eicDiffers && plan.Value().portsDiffers && !plan.Value().versionDiffers);
    // The place alone takes the entry out of the plan; the differing ports do not bring it back as
    // a question.
    QVERIFY(plan.Value().newBoards.isEmpty());

    // The take flags are left as they are created, so the node's own EIC and ports must survive
    // although keep.eic already carries the file's id.
    PlanningImportAnswers keep;
    keep.eic = "2222";
    QVERIFY(ApplyPlanningImport(folder, false, file, keep));
    QCOMPARE(node.Value("SELECT DECT_SYS FROM GLOBAL").toString(), "1111");
    QCOMPARE(node.Value("SELECT BS_PORTS FROM GLOBAL").toInt(), 100);
    // The version is filled in even though both differences were declined, because the node had
    // none of its own.
    QCOMPARE(node.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 7);
    QCOMPARE(node.Value("SELECT BRQ_CONFIG FROM GLOBAL").toString(), "0");
    QCOMPARE(node.Value("SELECT Comm_Anz FROM KRMB WHERE KRMB = 3").toInt(), 40);

    // Only the flags change for this second import into the same node. The EIC now becomes 2222,
    // and the ports become 300, half of the 600 in the file.
    PlanningImportAnswers take = keep;
    take.takeEic = take.takePorts = true;
    QVERIFY(ApplyPlanningImport(folder, false, file, take));
    QCOMPARE(node.Value("SELECT DECT_SYS FROM GLOBAL").toString(), "2222");
    QCOMPARE(node.Value("SELECT BS_PORTS FROM GLOBAL").toInt(), 300);
}

// Read-only, held, or a number taken meanwhile: nothing at all is written.
void TestPlanningImport::nothingWrittenWhenRefused() {
    StubNodeFixture node;
    node.Exec("DELETE FROM KRMB");
    node.Exec("UPDATE GLOBAL SET DECT_SYS = '', BS_PORTS = NULL");
    const PlanningFile file = ReadPlandorLines(
        {"EINR-DECTID:5;", "M0001 EINR-BCSU:PER,1,2,25,\"M7310-X100\",1,0,152;",
         "M0001 EINR-BCSU:PER,1,2,26,\"M7310-X100\",1,0,152;", "ADD-UCSU:LTU,1,4,\"P\",A,B;"},
        Names());
    const QString folder = node.Session().Path();
    // The plan is made while both numbers are still free. The answers built from it stay
    // unchanged, so the last call works with a plan that no longer fits the node.
    const Result<PlanningImportPlan> plan = PlanPlanningImport(folder, file);
    QVERIFY(plan);
    PlanningImportAnswers answers;
    answers.eic = "5";
    answers.boards = {{plan.Value().newBoards[0], 7}, {plan.Value().newBoards[1], 8}};

    // The second argument is the read-only flag; with it set, both writing calls have to fail, the
    // one for the shelves included.
    QVERIFY(!ApplyPlanningImport(folder, true, file, answers));
    QVERIFY(!StorePlanningFrames(folder, true, file));
    node.AddBoard(8, "30"); // taken between the question and the write
    // Moved to 5/5 so that only the number clashes; the two places in the file, slots 25 and 26 of
    // LTU 2, stay free.
    node.Exec("UPDATE KRMB SET LTU = 5, SLOT = 5 WHERE KRMB = 8");
    const CommandResult taken = ApplyPlanningImport(folder, false, file, answers);
    QVERIFY(!taken);
    // The message has to name the number that was taken, since 7 was still free and the two could
    // not be told apart otherwise.
    QVERIFY(taken.Error().contains("8"));
    // Only the board added by the test itself is left. Number 7 could have been stored, but one
    // failing board holds back the others and the EIC as well.
    QCOMPARE(node.Value("SELECT COUNT(*) FROM KRMB").toInt(), 1);
    QCOMPARE(node.Value("SELECT DECT_SYS FROM GLOBAL").toString(), "");
    QCOMPARE(node.Value("SELECT COUNT(*) FROM Frames WHERE LTU = 4").toInt(), 0);
}

// A missing file has to come back as an error naming it, not as an empty PlanningFile, which would
// look like a file with nothing to import.
void TestPlanningImport::unreadableFile() {
    const Result<PlanningFile> read = ReadPlandorFile(Fixture("missing.mml"), Names());
    QVERIFY(!read);
    QVERIFY(read.Error().contains("missing.mml"));
}

QTEST_GUILESS_MAIN(TestPlanningImport)
#include "tst_planningimport.moc"
