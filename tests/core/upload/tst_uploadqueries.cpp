// The queries before a read-back: command language, system version and board states, read from the answers
// of the simulator (or, offline, from the answers kept by the last run) into the node's GLOBAL and boards.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/link/BoardStateQuery.h"
#include "core/upload/BoardNumbers.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadQueries.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A run on the fixture's node through the simulated PBX, with the node's values loaded.
struct QueryRun {
    // Without a PBX the run is offline. LoadNodeValues runs here in the constructor, so a test has
    // to change GLOBAL before it creates the QueryRun; a later update would not be in the run's
    // values.
    explicit QueryRun(StubNodeFixture& n, SimulatedPbx* pbx = nullptr) {
        run.NodeFolder = n.NodeDir();
        run.Link = pbx ? &pbx->link : nullptr;
        run.Offline = !pbx;
        LoadNodeValues(run, fb);
    }
    ReadBackRun run;
    Feedback fb;
};

// The state is set after MakeSimBoard, so it replaces whatever that function chose. READY is the
// default because the loadware check looks at boards in that state.
SimBoard Board(int ltu, int slot, int type, int number, const QString& state = "READY") {
    SimBoard b = MakeSimBoard(ltu, slot, type, number);
    b.state = state;
    return b;
}

QStringList SentQueries(const PbxSimulator& sim) {
    // Nothing is filtered, so comparing this list with the expected queries also proves that no
    // other command was sent.
    return sim.ReceivedLines();
}

} // namespace

// The parser tests come first and work on plain lines of text. The others put the same parsing
// behind a simulated PBX or kept answer files and check what ends up in the run and in the
// database. There are no members, so no test depends on another.
class TestUploadQueries : public QObject {
    Q_OBJECT
private slots:
    void languageAnswers_data();
    void languageAnswers();
    void versionAnswers_data();
    void versionAnswers();
    void boardTables_data();
    void boardTables();
    void olderProgramTakesNoKrmbLine();
    void newerReleaseThanKnown_data();
    void newerReleaseThanKnown();
    void olderProgramIgnoresKrmbBoardsOfThePbx();
    void languageQuery_data();
    void languageQuery();
    void versionQueryRetriesOnceInTheOtherLanguage();
    void versionQueryAnsweredInNeitherLanguageFails();
    void boardStatesAndLoadware();
    void boardStatesNotPossibleAssumesReady();
    void boardStatesInTheOtherLanguage();
    void nodeWithoutVersionReadsNoEarlierAnswer();
    void offlineWithoutKnownVersionStoresNothing();
    void registrationSubscriber_data();
    void registrationSubscriber();
};

// Language 0 is German and 1 is English. When nothing is found the language is 0 as well, so a
// caller has to look at "found" before it uses the number.
void TestUploadQueries::languageAnswers_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    // The (SLANG line outranks the (LANG line before it. The text is cut after eight characters,
    // so GERMANXYZW becomes GERMANXY and is still recognised as German.
    QTest::newRow("(LANG then (SLANG")
        << QStringList{"(LANG   ) = ENGLISH", "(SLANG  ) = GERMANXYZW"} << true << 0 << "GERMANXY";
    // Once (SLANG has named a known language, later lines are not read, and the German (LANG line
    // has no effect. A (LANG line is only provisional: in the next row the second one replaces the
    // first.
    QTest::newRow("(SLANG ends the search")
        << QStringList{"(SLANG ) = ENGLISH", "(LANG ) = GERMAN"} << true << 1 << "ENGLISH";
    QTest::newRow("a later (LANG overrides")
        << QStringList{"(LANG) = GERMAN", "(LANG) = ENGLISH  "} << true << 1 << "ENGLISH";
    // FRENCH is neither of the two languages, so even a (SLANG line doesn't end the search here
    // and the following line decides.
    QTest::newRow("a line naming neither is skipped")
        << QStringList{"(SLANG) = FRENCH", "(LANG) = ENGLISH"} << true << 1 << "ENGLISH";
    // The word GERMAN without one of the keys before it is no answer.
    QTest::newRow("none") << QStringList{"FUNKTIONEN DER ANLAGE", "GERMAN"} << false << 0 << "";
}

void TestUploadQueries::languageAnswers() {
    QFETCH(QStringList, lines);
    QFETCH(bool, found);
    QFETCH(int, language);
    QFETCH(QString, text);
    const LanguageAnswer a = ParseLanguageAnswer(lines);
    QCOMPARE(a.found, found);
    QCOMPARE(a.language, language);
    QCOMPARE(a.text, text);
}

void TestUploadQueries::versionAnswers_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("older"); // read by cordavo3
    QTest::addColumn<QString>("newer");
    // Each row gives the key in the language of the query. Code 0 means that no version was found,
    // and "newer" is filled only when the older program meets a release beyond those it knows.
    QTest::newRow("6196") << QStringList{"APS  SACHNUMMER : P30252-B6196-X100"} << "SACHNUMMER" << 13
                          << "Norvane V8.0" << false << "";
    QTest::newRow("English key") << QStringList{"APS  PART NUMBER: P30252-B7962-X"} << "PART NUMBER" << 8
                                 << "Talvex V3.0" << false << "";
    // The group of digits is known, but the line carries the English key while the German one is
    // asked for. It has to be skipped, because this miss is what makes the version query try the
    // other language.
    QTest::newRow("the other language's key")
        << QStringList{"APS  PART NUMBER: P30252-B7962-X"} << "SACHNUMMER" << 0 << "" << false << "";
    QTest::newRow("first group in table order")
        << QStringList{"SACHNUMMER 6130 6218"} << "SACHNUMMER" << 15 << "Norvane V11.0" << false << "";
    // A line with the right key but no known group doesn't end the search. The second line still
    // gives version 9.
    QTest::newRow("key line without group skipped")
        << QStringList{"SACHNUMMER : P30252-B5000", "SACHNUMMER : P30252-B6152"} << "SACHNUMMER" << 9
        << "Talvex V4.0" << false << "";
    QTest::newRow("cordavo3: 4900") << QStringList{"APS  SACHNUMMER : P30252-B4900-X100"} << "SACHNUMMER"
                                    << 12 << "Norvane V7.0" << true << "";
    QTest::newRow("cordavo3: 4500, English") << QStringList{"APS  PART NUMBER: P30252-B4500-X"}
                                             << "PART NUMBER" << 8 << "Talvex V3.0" << true << "";
    QTest::newRow("cordavo3: 4400") << QStringList{"SACHNUMMER : P30252-B4400"} << "SACHNUMMER" << 7
                                    << "Talvex V2.0" << true << "";
    // The release is unknown, so the code stays 0, but its digits are handed back for the question
    // to the user.
    QTest::newRow("cordavo3: 5000 is newer than known")
        << QStringList{"APS  SACHNUMMER : P30252-B5000-X100"} << "SACHNUMMER" << 0 << "" << true << "5000";
    // The newer release 5200 is noted first and dropped again when 4800 gives version 11. A known
    // release anywhere in the answer thus leaves "newer" empty.
    QTest::newRow("cordavo3: a later line with a known release wins")
        << QStringList{"SACHNUMMER : P30252-B5200", "SACHNUMMER : P30252-B4800"} << "SACHNUMMER" << 11
        << "Talvex V6.0" << true << "";
    // Each program reads only its own range of digits. For cordavo3 6185 is not even a newer
    // release, although it is a larger number than 5200, and for cordavo7 4900 is nothing at all.
    QTest::newRow("cordavo3: the other program's digits")
        << QStringList{"SACHNUMMER : P30252-B6185"} << "SACHNUMMER" << 0 << "" << true << "";
    QTest::newRow("cordavo7: the older digits")
        << QStringList{"SACHNUMMER : P30252-B4900"} << "SACHNUMMER" << 0 << "" << false << "";
}

void TestUploadQueries::versionAnswers() {
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, older);
    QFETCH(QString, newer);
    const VersionAnswer a =
        ParseVersionAnswer(lines, key, older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    QCOMPARE(a.found, code != 0);
    QCOMPARE(a.code, code);
    QCOMPARE(a.name, name);
    QCOMPARE(a.newer, newer);
}

// Each row: the answer, the language, then per board "location|type|state|rxna|mac".
void TestUploadQueries::boardTables_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("boards");
    // The shelf header holds for all rows below it, and each row adds its slot: header 1 and 2
    // with slot 25 gives 1-2-25. The BRQSM row has the same form but is no board of interest and
    // yields no entry.
    QTest::newRow("shelf header, slot in the first columns")
        << QStringList{"LTG 1  LTU 2", " EBT   BAUGRUPPE  ZUSTAND", "  25   BRQ24      READY",
                       "   7   BRQ16      NPR", "   9   BRQSM      READY"}
        << 0 << QStringList{"1-2-25|BRQ24|READY|0|", "1-2-7|BRQ16|NPR|0|"};
    // In this table the row itself names the shelf. The numbers from the LTG column onwards are 1,
    // 17 and 25, which give 1-17-25, and the entry is marked as distributed.
    QTest::newRow("distributed shelf at the LTG column")
        << QStringList{"IP-ADRESSE  LTG      BAUGRUPPE  ZUSTAND", "10.1.1.1    1 17  25 KRMB       WBT"} << 0
        << QStringList{"1-17-25|KRMB|WBT|1|"};
    // The address stands two lines below its board, so it is given to the board read last. Two
    // boards in a row show that the second address doesn't overwrite the first.
    QTest::newRow("MAC address, English")
        << QStringList{"LTG 1  LTU 3",
                       "  31   BRQ24  M7425-X200  READY",
                       "   HW",
                       "   MAC ADDRESS: 00:1A:E8:01:02:03",
                       "  33   KRMB   M7409-X     DEFECT",
                       "   HW",
                       "   MAC ADDRESS: 00:1A:E8:0A:0B:0C"}
        << 1
        << QStringList{"1-3-31|BRQ24|READY|0|00:1A:E8:01:02:03", "1-3-33|KRMB|DEFECT|0|00:1A:E8:0A:0B:0C"};
    // The key of the address line depends on the language passed in: 0 looks for the German
    // wording, 1 for the English one.
    QTest::newRow("MAC address, German") << QStringList{"LTG 1  LTU 3", "  31   BRQ24  M7425-X200  READY",
                                                        "   HW", "   MAC ADRESSE : 00:1A:E8:01:02:03"}
                                         << 0 << QStringList{"1-3-31|BRQ24|READY|0|00:1A:E8:01:02:03"};
    // In the second row the state stands further to the left than in the first. It has to be found
    // in each line by itself and not at a column remembered from the line before.
    QTest::newRow("the state column follows each line")
        << QStringList{"LTG 1  LTU 2", "  25   BRQ24      READY", "  26   BRQ24 NPR"} << 0
        << QStringList{"1-2-25|BRQ24|READY|0|", "1-2-26|BRQ24|NPR|0|"};
}

void TestUploadQueries::boardTables() {
    QFETCH(QStringList, lines);
    QFETCH(int, language);
    QFETCH(QStringList, boards);
    QStringList got;
    // The flag for a distributed shelf is turned into 0 or 1 and a missing address leaves the last
    // field empty, so each expected string has all five fields.
    for (const BoardTableEntry& b : ParseBoardTable(lines, language).boards)
        got << QString("%1|%2|%3|%4|%5")
                   .arg(b.Location(), b.type, b.state)
                   .arg(int(b.distributed))
                   .arg(b.mac);
    QCOMPARE(got, boards);
}

// cordavo3 knows no KRMB boards: such a line is no board, its MAC lines are not read and it raises nothing.
void TestUploadQueries::olderProgramTakesNoKrmbLine() {
    const QStringList lines{
        "LTG 1  LTU 3", "  31   BRQ16  M7310-X     READY",   "  33   KRMB   M7409-X     READY",
        "   HW",        "   MAC ADDRESS: 00:1A:E8:0A:0B:0C", "  35   BRQ24  M7322-X200  NPR"};
    // The third argument switches KRMB boards off. The danger in skipping such a line is its MAC
    // line, which must not be given to the BRQ16 board before it; the expected list therefore ends
    // each entry with an empty address.
    const BoardTable older = ParseBoardTable(lines, 1, false);
    QStringList got;
    for (const BoardTableEntry& b : older.boards)
        got << b.Location() + "|" + b.type + "|" + b.state + "|" + b.mac;
    QCOMPARE(got, (QStringList{"1-3-31|BRQ16|READY|", "1-3-35|BRQ24|NPR|"}));
    QVERIFY(older.qmxV23OrHigher); // by the BRQ24 board
    // The first five lines stop before the BRQ24 row. What remains is a BRQ16 board and the
    // ignored KRMB board, and neither of them may set the QMX mark for the older program.
    const BoardTable withoutBrq24 = ParseBoardTable(lines.mid(0, 5), 1, false);
    QCOMPARE(withoutBrq24.boards.size(), 1);
    QVERIFY(!withoutBrq24.qmxV23OrHigher);
    QVERIFY(ParseBoardTable(lines.mid(0, 5), 1).qmxV23OrHigher); // cordavo7 takes the KRMB board
}

void TestUploadQueries::newerReleaseThanKnown_data() {
    QTest::addColumn<int>("version"); // of the simulated PBX, whose part number names 5000 for 13
    QTest::addColumn<int>("answer");  // of the user; NoButton: nobody is there
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("pexonVers"); // stored afterwards
    // The node starts with version 6 in every row. Only the known release 4900 replaces it with
    // 12; for a newer one 6 stays, whether the upload goes on or not.
    QTest::newRow("4900: known, nothing asked") << 12 << int(NoButton) << true << 12;
    QTest::newRow("5000, the user goes on") << 13 << int(BtnYes) << true << 6;
    QTest::newRow("5000, the user stops") << 13 << int(BtnNo) << false << 6;
    QTest::newRow("5100, nobody there") << 14 << int(NoButton) << false << 6;
}

// cordavo3 against a PBX newer than it knows: the user is asked whether the upload goes on with the preset
// version; nobody there (an unattended run), it stops and says why.
void TestUploadQueries::newerReleaseThanKnown() {
    QFETCH(int, version);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(int, pexonVers);
    StubNodeFixture n(BuildProfile::OlderBuild());
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 0, PEXON_VERS = 6, QMX_VERS = 5");
    SimulatedPbx p(n.Env().Root());
    p.sim.SetLanguage(PbxLanguage::German);
    SimNode node;
    node.qmxVersion = 5;
    node.version = version;
    p.sim.SetNode(node);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    // The profile given to the fixture describes the node, so the run is pointed to the older
    // program separately. The profile is held by address and has to outlive the run.
    q.run.Build = &BuildProfile::OlderBuild();
    QStringList asked;
    // No handler is set when nobody is there, which is how an unattended run looks. The question
    // then takes its default answer.
    if (answer != NoButton)
        q.fb.OnQuestion = [&](const Question& question) {
            asked << question.text;
            return answer;
        };
    QCOMPARE(DetectSystemVersion(q.run, q.fb), goesOn);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), pexonVers);
    // The feedback records a question with its answer even if no handler was called, so the
    // unattended row counts one as well. A known release asks nothing.
    QCOMPARE(q.fb.Answers().size(), version == 12 ? 0 : 1);
    if (version == 12) {
        QVERIFY(q.run.StatusLines.contains("Systemversion gefunden: Norvane V7.0"));
        return;
    }
    const QString release = version == 13 ? "5000" : "5100";
    QVERIFY2(q.run.StatusLines.contains("Systemversion nicht gefunden: " + release),
             qPrintable(q.run.StatusLines.join('\n')));
    QVERIFY(q.fb.Answers().first().question.text.contains(
        "Die Systemversion der Anlage ist neuer als alle, die dieses Programm kennt: " + release));
    // The default is No, so a run without a user stops instead of uploading with a version that
    // may not fit the PBX.
    QCOMPARE(q.fb.Answers().first().question.defaultAnswer, int(BtnNo));
    QCOMPARE(asked.size(), answer == NoButton ? 0 : 1);
    // A reason is stored exactly when the upload stops. It ends with the release, 5000 or 5100, so
    // the caller can report it without asking the PBX again.
    QCOMPARE(q.run.StopReason.isEmpty(), goesOn);
    if (!goesOn) QVERIFY(q.run.StopReason.endsWith(release));
    QVERIFY(q.fb.Notices().isEmpty()); // the caller tells why the run ended
    QVERIFY(ui.Calls().isEmpty());
}

// cordavo3 against a board table with a READY KRMB board in it: no state, no MAC address, no QMX V2.3 mark,
// and the loadware check passes over it (cordavo7 would store "BRQ2 = 4").
void TestUploadQueries::olderProgramIgnoresKrmbBoardsOfThePbx() {
    StubNodeFixture n(BuildProfile::OlderBuild());
    n.Exec("UPDATE GLOBAL SET ZAND_LW = NULL");
    // The node has a row for each of the two locations. That the state of board 7 is still NULL at
    // the end therefore comes from the skipped table line and not from a missing row.
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (5, 1, 2, 25, 1), (7, 1, 2, 27, 6)");
    SimulatedPbx p(n.Env().Root());
    SimNode node;
    node.qmxVersion = 5;
    node.loadware = {"BRQ0 = 4"};
    // The second board is of the KRMB kind and is READY, so it would pass the state check and only
    // its kind keeps it out.
    node.boards = {Board(2, 25, 1, 5), Board(2, 27, 8, 7)};
    node.boards[1].mac = "00:1A:E8:0A:0B:0C";
    p.sim.SetNode(node);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    q.run.Build = &BuildProfile::OlderBuild();
    QVERIFY(ReadBoardStates(q.run, q.fb));
    QCOMPARE(q.run.BoardLocations, QStringList{"1-2-25"});
    QCOMPARE(q.run.MacAddressList, QStringList{"1-2-25="});
    QVERIFY(!q.run.QmxV23OrHigher);
    QVERIFY(n.Value("SELECT ZUSTAND FROM KRMB WHERE KRMB = 7").isNull());
    QCOMPARE(n.Value("SELECT ZAND_LW FROM GLOBAL").toString(), QString("BRQ0 = 4"));
    QVERIFY(q.run.StatusLines.filter("1-2-27").isEmpty());
    QVERIFY(ui.Calls().isEmpty());
}

void TestUploadQueries::languageQuery_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("pbx");
    QTest::addColumn<QString>("override");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("notice");
    // The status line begins with "<>" when the language changed, with "==" when it stayed and
    // with "!" when the answer named none. In that last case the stored language is kept and the
    // query still succeeds.
    QTest::newRow("German node, English answer")
        << 0 << 1 << "" << true << 1 << "<>AMO Sprache geandert: ENGLISH"
        << "";
    QTest::newRow("same language") << 0 << 0 << "" << true << 0 << "==AMO Sprache geandert: GERMAN"
                                   << "";
    QTest::newRow("no language line")
        << 1 << 0 << "DisplayDone" << true << 1 << "! Konnte AMO-Sprache nicht ermitteln"
        << "";
    // A refusal and a restart end the query with false and one notice. "Not possible" also gives a
    // notice but returns true, because the run can go on with the assumed state.
    QTest::newRow("refused") << 0 << 0 << "Refused" << false << 0 << "Ermittlung der AMO-Sprache"
                             << "Fehler bei Ausführung des ABFR AMOs.";
    QTest::newRow("restart") << 0 << 0 << "Restart" << false << 0 << "Pexon restart!!!!"
                             << "Restart der Pexon!";
    QTest::newRow("not possible") << 0 << 0 << "NotPossible" << true << 0 << "Fehler beim AMO ABFR"
                                  << "Es wird der Zustand 'READY' angenommen.";
}

void TestUploadQueries::languageQuery() {
    QFETCH(int, stored);
    QFETCH(int, pbx);
    QFETCH(QString, override);
    QFETCH(bool, ok);
    QFETCH(int, language);
    QFETCH(QString, status);
    QFETCH(QString, notice);
    StubNodeFixture n;
    // BS_PORTS starts at 0 so that the 3600 written after "not possible" can be told apart from a
    // value that was there before.
    n.Exec("UPDATE GLOBAL SET AMO_LANG = ?, BS_PORTS = 0", {stored});
    SimulatedPbx p(n.Env().Root());
    p.sim.SetLanguage(pbx == 0 ? PbxLanguage::German : PbxLanguage::English);
    if (!override.isEmpty()) p.sim.OverrideAnswer("DISP-FUNCT", override);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    QCOMPARE(DetectAmoLanguage(q.run, q.fb), ok);
    // The language query is the same command whatever language the node remembers, so one attempt
    // is enough and there is no retry in the other language.
    QCOMPARE(SentQueries(p.sim), QStringList{"disp-funct;"});
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), language);
    // The language has to be updated in the database and in the run alike, since the queries that
    // follow take it from the run.
    QCOMPARE(q.run.AmoLang, language);
    QVERIFY2(q.run.StatusLines.contains(status), qPrintable(q.run.StatusLines.join('\n')));
    QCOMPARE(q.fb.Notices().size(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty()) QVERIFY(q.fb.Notices().first().text.contains(notice));
    QCOMPARE(n.Value("SELECT BS_PORTS FROM GLOBAL").toInt(), override == "NotPossible" ? 3600 : 0);
    QVERIFY(ui.Calls().isEmpty());
}

void TestUploadQueries::versionQueryRetriesOnceInTheOtherLanguage() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 1, PEXON_VERS = 4");
    SimulatedPbx p(n.Env().Root());
    p.sim.SetLanguage(PbxLanguage::German);
    SimNode node;
    node.version = 13;
    p.sim.SetNode(node);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    QVERIFY(DetectSystemVersion(q.run, q.fb));
    // The stored language is English, so disp-aps goes out first. The German PBX doesn't take it,
    // and abfragen-aps gets the answer. The language that worked is then stored together with the
    // version found.
    QCOMPARE(SentQueries(p.sim), QStringList({"disp-aps;", "abfragen-aps;"}));
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 0);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 13);
    QVERIFY(q.run.StatusLines.contains("ZDV AMO Sprache geandert: GERMAN"));
    QVERIFY(q.run.StatusLines.contains("Systemversion gefunden: Norvane V8.0"));
    QVERIFY(q.fb.Notices().isEmpty());
    QVERIFY(ui.Calls().isEmpty());
}

void TestUploadQueries::versionQueryAnsweredInNeitherLanguageFails() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 0, PEXON_VERS = 4");
    SimulatedPbx p(n.Env().Root());
    // Refusing the command in both languages leaves no way to an answer. The list of sent queries
    // below shows that the search ends after one attempt in each.
    p.sim.OverrideAnswer("ABFRAGEN-APS", "Refused");
    p.sim.OverrideAnswer("DISP-APS", "Refused");
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    QVERIFY(!DetectSystemVersion(q.run, q.fb));
    QCOMPARE(SentQueries(p.sim), QStringList({"abfragen-aps;", "disp-aps;"}));
    // Nothing was learnt: the language and the version stay as they were.
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 0);
    QCOMPARE(q.run.AmoLang, 0);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 4);
    QCOMPARE(q.fb.Notices().size(), 1);
    QVERIFY(q.fb.LastError().contains("in keiner der beiden AMO-Sprachen"));
    QVERIFY(ui.Calls().isEmpty());
}

// A READY board of the BRQ2 kind with only the older loadware named: the loadware line is pointed out and
// the node takes the BRQ2 loadware of its QMX version. States go into the known boards.
void TestUploadQueries::boardStatesAndLoadware() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET QMX_VERS = 3, ZAND_LW = NULL");
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE) VALUES (5, 1, 2, 25, 4), (7, 1, 2, 27, 0)");
    SimulatedPbx p(n.Env().Root());
    SimNode node;
    node.loadware = {"BRQ0 = 4"};
    // One board for each case: a READY board of the BRQ2 kind, one that is not ready, and one on a
    // distributed shelf, which its IP address on the next line marks as such.
    node.boards = {Board(2, 25, 4, 5), Board(2, 27, 0, 7, "NPR"), Board(17, 25, 7, 9)};
    node.boards[2].ipAddress = "10.1.1.1";
    p.sim.SetNode(node);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    QVERIFY(ReadBoardStates(q.run, q.fb));
    // The loadware is asked before the board table, because the check of each READY board needs to
    // know which loadware the PBX names.
    QCOMPARE(SentQueries(p.sim), QStringList({"ABFR-ZAND:LOADWARE;", "ABFR-BCSU:TAB;"}));
    // The locations are sorted as text, so 1-17-25 comes before 1-2-25. The suffix RXNA marks the
    // distributed board, and that board gets no entry in the MAC list.
    QCOMPARE(q.run.BoardLocations, QStringList({"1-17-25 RXNA", "1-2-25", "1-2-27"}));
    QCOMPARE(q.run.MacAddressList, QStringList({"1-2-25=", "1-2-27="}));
    QVERIFY(q.run.QmxV23OrHigher);
    const QStringList expected{"! BRQ in 1-2-25 (BRQ24): ZAND/LOADWARE --> BRQ0 = 4  !!!",
                               "! 1-2-27, BRQ 7 (BRQ16): NPR"};
    for (const QString& line : expected)
        QVERIFY2(q.run.StatusLines.contains(line), qPrintable(q.run.StatusLines.join('\n')));
    // The PBX names only BRQ0, yet the node stores "BRQ2 = 6", which belongs to QMX version 3. The
    // mismatch itself shows up only in the status line for 1-2-25.
    QCOMPARE(n.Value("SELECT ZAND_LW FROM GLOBAL").toString(), QString("BRQ2 = 6"));
    QCOMPARE(n.Value("SELECT ZUSTAND FROM KRMB WHERE KRMB = 7").toString(), QString("NPR"));
    QCOMPARE(n.Value("SELECT ZUSTAND FROM KRMB WHERE KRMB = 5").toString(), QString("READY"));
    QVERIFY(ui.Calls().isEmpty());
}

void TestUploadQueries::boardStatesNotPossibleAssumesReady() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET BS_PORTS = 0");
    SimulatedPbx p(n.Env().Root());
    p.sim.OverrideAnswer("ABFR-ZAND", "NotPossible");
    SimNode node;
    node.boards = {Board(2, 25, 4, 5)};
    p.sim.SetNode(node);
    ForbiddenUserInterface ui;
    QueryRun q(n, &p);
    // The entry stands for a list from an earlier query. The refused loadware query ends the
    // reading before the board table, so the list must come through unchanged although the
    // simulator has a board to report.
    q.run.BoardLocations = {"kept"};
    QVERIFY(ReadBoardStates(q.run, q.fb));
    QCOMPARE(n.Value("SELECT BS_PORTS FROM GLOBAL").toInt(), 3600);
    QCOMPARE(q.run.BoardLocations, QStringList{"kept"});
    QVERIFY(q.run.StatusLines.contains("Fehler beim AMO ABFR"));
    QCOMPARE(q.fb.Texts(),
             QStringList{"Auf der Pexon ist eine ABFR-Abfrage nicht möglich. Es wird der Zustand "
                         "'READY' angenommen."});
    QVERIFY(ui.Calls().isEmpty());
}

// The node remembers English, the PBX speaks German: the link carries the German pair out, and the node
// takes German as its language.
void TestUploadQueries::boardStatesInTheOtherLanguage() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 1");
    SimulatedPbx p(n.Env().Root());
    p.sim.SetLanguage(PbxLanguage::German);
    SimNode node;
    node.boards = {Board(3, 31, 6, 6)};
    node.boards[0].mac = "00:1A:E8:01:02:03";
    p.sim.SetNode(node);
    QueryRun q(n, &p);
    QVERIFY(ReadBoardStates(q.run, q.fb));
    // The switch has to happen before the table is parsed. With the English key the German address
    // line would not be recognised and the entry for 1-3-31 would stay empty.
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 0);
    QVERIFY(SentQueries(p.sim).contains("ABFR-BCSU:TAB;"));
    // The MAC address is read with the German key.
    QCOMPARE(q.run.MacAddressList, QStringList{"1-3-31=00:1A:E8:01:02:03"});
}

// A node without PBX version asks nothing, and the answer a query of another node left is not read.
void TestUploadQueries::nodeWithoutVersionReadsNoEarlierAnswer() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET PEXON_VERS = 0");
    SimulatedPbx p(n.Env().Root());
    MakePrtklDir();
    // The text is a valid table that would give a board at 1-2-25. An empty list of locations at
    // the end thus proves that the file was not read.
    TestEnvironment::WriteFile(GetProtocolDir() + "/" + kBoardStateLogFile,
                               "LTG 1  LTU 2\r\n  25 BRQ24 READY\r\n");
    QueryRun q(n, &p);
    QVERIFY(ReadBoardStates(q.run, q.fb));
    QVERIFY(SentQueries(p.sim).isEmpty());
    QVERIFY(q.run.BoardLocations.isEmpty());
}

// Offline, a kept language with no known version: nothing is stored and only the version is reported
// missing.
void TestUploadQueries::offlineWithoutKnownVersionStoresNothing() {
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET AMO_LANG = 1, PEXON_VERS = 4");
    MakePrtklDir();
    // The kept language answer is good and says German, while the node has English. The kept
    // version answer has the right key but a number that isn't in the table.
    TestEnvironment::WriteFile(ProtocolFileName(PrtDispFunct), "disp-funct;\r\n(SLANG  ) = GERMAN\r\n");
    TestEnvironment::WriteFile(ProtocolFileName(PrtDispAps),
                               "abfragen-aps;\r\nSACHNUMMER : P30252-B5000\r\n");
    ForbiddenUserInterface ui;
    QueryRun q(n);
    QVERIFY(!DetectLanguageAndVersionOffline(q.run, q.fb));
    // Language and version are stored together or not at all. German was recognised, but without a
    // version the node keeps English and version 4.
    QCOMPARE(n.Value("SELECT AMO_LANG FROM GLOBAL").toInt(), 1);
    QCOMPARE(n.Value("SELECT PEXON_VERS FROM GLOBAL").toInt(), 4);
    // The whole list is compared, so a line announcing the new language would fail the test. No
    // notice is raised either; the caller learns of the failure from the return value.
    QCOMPARE(q.run.StatusLines,
             QStringList({"Ermittlung der AMO-Sprache -offline", "Ermittlung der Systemversion -offline",
                          "! Konnte Systemversion nicht ermitteln", "Systemversion nicht gefunden: ?"}));
    QVERIFY(q.fb.Notices().isEmpty());
    QVERIFY(ui.Calls().isEmpty());
}

void TestUploadQueries::registrationSubscriber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<bool>("found");
    // A port that is NULL and a port of 0 both count as no port. A negative number marks a deleted
    // row and 0 is no call number, so neither of them counts as a subscriber.
    QTest::newRow("no port") << "7100" << QVariant() << true;
    QTest::newRow("port 0") << "7100" << QVariant(0) << true;
    QTest::newRow("on a port") << "7100" << QVariant(88) << false;
    QTest::newRow("deleted row") << "-7100" << QVariant() << false;
    QTest::newRow("number 0") << "0" << QVariant() << false;
}

void TestUploadQueries::registrationSubscriber() {
    QFETCH(QString, number);
    QFETCH(QVariant, port);
    QFETCH(bool, found);
    StubNodeFixture n;
    // The table is emptied first, because the function answers for the whole node and any other
    // user without a port would make it true.
    n.Exec("DELETE FROM USER");
    // The values are bound instead of written into the statement, so an empty QVariant arrives as
    // NULL and not as an empty text.
    n.Exec("INSERT INTO USER (Rufnummer, Port) VALUES (?, ?)", {number, port});
    QCOMPARE(HasUserWithoutPort(n.NodeDir()), found);
}

// Each test source brings its own main through this macro, so the two sources have to be built as
// separate programs.
QTEST_GUILESS_MAIN(TestUploadQueries)
#include "tst_uploadqueries.moc"
