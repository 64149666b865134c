// The simulator's answers without a connection: what the tests and the later upload tests rely on.
#include "core/link/AnswerClassifiers.h"
#include "core/link/BoardStateQuery.h"
#include "simulator/PbxSimulator.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Feeds command lines straight into PbxSimulator::Process and checks the texts that come back,
// mostly through the program's own classifiers and parsers, so simulator and readers are held to
// the same formats. Each test builds its own simulator, and readBackRecords one for each language,
// so nothing carries over between tests. Within a test the simulator keeps containers,
// subscribers, destinations and fault counts from call to call, so the order of the commands
// matters.
class TestPbxSimulator : public QObject {
    Q_OBJECT

    static QString Answer(PbxSimulator& sim, const QString& line) {
        // A new session for each line means that a parameter question left open by one command is
        // not continued by the next. What the commands store lives in sim and stays. Tests of such
        // a dialogue must call Process with a session of their own.
        PbxSimulator::SessionState session;
        return sim.Process(line, session).text;
    }

    // Lines of an answer that begin with the marker.
    static QStringList Records(const QString& answer, const QString& marker) {
        // The backslash escapes only the first character, the "*" that markers begin with; the
        // rest goes into the expression as it is. A shorter marker matches more: "*C" finds both
        // "*CI" and "*CN" lines.
        return answer.split("\r\n").filter(QRegularExpression("^\\" + marker));
    }

    // "*CN" lines after each "*CI" line.
    static QList<int> NodeLineCounts(const QString& answer) {
        // One count for each "*CI" line, in the order of the answer. A "*CN" line must have a
        // "*CI" line before it, since last() may not be called on an empty list.
        QList<int> counts;
        for (const QString& line : answer.split("\r\n")) {
            if (line.startsWith("*CI")) counts << 0;
            if (line.startsWith("*CN")) ++counts.last();
        }
        return counts;
    }

    // The node most read-back tests share: board 5 at LTU 2, slot 25 and board 12 at LTU 3, slot
    // 31. The base stations and the extension link name board 5 in their first field, so their
    // port records carry 2,25 as location. Many expected texts below are built from these values,
    // so a change here must be carried through to them.
    static SimNode Node(int version = 12) {
        SimNode node;
        node.version = version;
        SimBoard a = MakeSimBoard(2, 25, 4, 5, "712");
        a.extPrefix = "45";
        SimBoard b = MakeSimBoard(3, 31, 8, 12, "713");
        b.mac = "00:1A:E8:01:02:03";
        b.state = "DEFECT";
        node.boards = {a, b};
        node.baseStations = {{5, 3, "Halle"}, {5, 18, "Hof"}};
        node.extensionLinks = {{5, 24, "8024"}};
        node.registrationNumber = "7100";
        return node;
    }

private slots:
    void readBackRecords_data();
    void readBackRecords();
    void olderPortLayouts();
    void queryAnswers();
    void olderGenerationNode();
    void groupsAndNameKeys();
    void uploadFaults_data();
    void uploadFaults();
    void firstBatchFillsTheNode();

    // The expected classes: 0 for a command carried out, 1 for a line that is no known command, 3
    // for a known command with a parameter that cannot be accepted. Class 2 needs an overridden
    // answer and is tested in languageAndParameterFaults.
    void classesOfAnswers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cls");
        QTest::newRow("german done") << "EINR-WABE:7124,,,TLN;" << 0;
        QTest::newRow("english done") << "ADD-WABE:7124,,,STN;" << 0;
        QTest::newRow("long verb") << "AUSSCHALTEN-BSSU:AUSART=OV,LTG=1,LTU=2,EBT=31;" << 0;
        QTest::newRow("lower case") << "reg-sa:;" << 0;
        QTest::newRow("unknown object") << "EINR-FOO:1;" << 1;
        // The verb is known, as LOES-QBRQ in the first batch shows, but not for this object, so
        // the result is the same as for an unknown object.
        QTest::newRow("verb not for object") << "LOES-BRQB:CTYP=GAC;" << 1;
        QTest::newRow("no command") << "hello" << 1;
        QTest::newRow("empty line") << "" << 1;
        QTest::newRow("comment") << "/* BRQ 5" << 1;
        // Positions count from 0. With the 985 bytes of a CDAC container, 984 is the last
        // position, so the first byte would still fit and the second would fall outside.
        QTest::newRow("out of range")
            << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=1,POS=984,FORMAT=HEX,KMDARY=01-02;" << 3;
        QTest::newRow("bad data") << "CHA-BRQB:CTYPE=GAC,TYPE=DATA,POS=0,FORMAT=HEX,CMDARY=XY;" << 3;
    }
    void classesOfAnswers() {
        QFETCH(QString, line);
        QFETCH(int, cls);
        PbxSimulator sim;
        const QString answer = Answer(sim, line);
        // An answer repeats the command before its result, so searches in answers must not match
        // the echo by mistake.
        QVERIFY2(answer.startsWith(line), qPrintable(answer));
        QCOMPARE(int(ClassifyReply(answer)), cls);
    }

    void containersAreWrittenAndReadBack() {
        PbxSimulator sim;
        QVERIFY(Answer(sim,
                       "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=1,SLOT=25,PORT=3,POS=17,FORMAT=HEX,"
                       "CMDARY=03-E7;")
                    .endsWith("COMPLETED;"));
        // Position 17 is index 17, so 03 and E7 land on 17 and 18. Reading four bytes from 16 also
        // shows that the neighbours kept their FF.
        QCOMPARE(sim.Container("PPSC", 1, 25, 3).mid(16, 4), QByteArray("\xFF\x03\xE7\xFF", 4));
        // No port is given, yet the container written for port 3 is found and named. Without a
        // position the rows start at multiples of 16, so byte 17 is the second one in row 0016;
        // with POS=17, as in the German query below, the row itself starts at 0017.
        const QString english = Answer(sim, "DISP-BRQB:CTYPE=PPSC,TYPE=DATA,LTU=1,SLOT=25;");
        QVERIFY2(english.contains("\r\nLTU = 1  SLOT = 25  PORT = 3\r\n"), qPrintable(english));
        QVERIFY(english.contains("| 0016   | FF 03 E7 FF"));
        QVERIFY(english.endsWith("DISPLAY COMPLETED;"));
        const QString german = Answer(sim, "AB-BRQB:CTYP=PPSC,TYP=DATEN,LTU=1,EBT=25,POS=17,LAENGE=2;");
        QVERIFY(german.contains("LTU = 1  EBT = 25  PORT = 3"));
        QVERIFY(german.contains("| 0017   | 03 E7 "));
        QVERIFY(german.endsWith("ABFRAGEN DURCHGEFUEHRT;"));
        // The positional display form reads from the position on.
        Answer(sim, "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=71,FORMAT=HEX,KMDARY=04-05;");
        QVERIFY(Answer(sim, "AB-BRQB:CDAC,DATEN,2,31,71,24;").contains("| 0071   | 04 05 FF"));
        // The trace read-back's display of the whole container, in both languages: from byte 0 to the end.
        for (const QString& command :
             {QString("AB-BRQB:CDAC,DATEN,2,31,,;"), QString("DISP-BRQB:CDAC,DATA,2,31,,;")}) {
            const QString whole = Answer(sim, command);
            QVERIFY2(
                whole.contains(command.startsWith("AB") ? "LTU = 2  EBT = 31\r\n" : "LTU = 2  SLOT = 31\r\n"),
                qPrintable(whole));
            QVERIFY(whole.contains("| 0000   | FF FF"));
            // Row 0064 holds bytes 64 to 79, so the seven FF are bytes 64 to 70 and the 04 written
            // at position 71 comes eighth. Row 0976 is the last multiple of 16 inside 985 bytes.
            QVERIFY(whole.contains("| 0064   | FF FF FF FF FF FF FF 04 05 FF"));
            QVERIFY(whole.contains("| 0976   | "));
        }
        // A fill length can be changed and is reported.
        Answer(sim, "CHANGE-BRQB:CTYPE=BSDC,TYPE=FILLEN,FILLEN=26;");
        QVERIFY(Answer(sim, "DISP-BRQB:CTYPE=BSDC,TYPE=FILLEN;").contains("FILL LENGTH = 26"));
    }

    void destinationsAndSyncScripts() {
        PbxSimulator sim;
        // Outcome "3" after 1 means that the first query still finds the synchronisation running
        // and the second finds it finished with state 3.
        sim.ScriptSync("41700", "3", 1);
        Answer(sim, "EINR-ZIEL:NA,41700,1,\"130\",BG1,1;");
        Answer(sim, "EINR-ZIEL:NA,41700,2,\"17\",BG1,1;");
        QCOMPARE(sim.Destination("41700", "2"), QString("17"));
        int state = 0;
        const QString query = "REG-ZIEL:NA,41700,;";
        QString answer = Answer(sim, query);
        // Entry 1 was written as "130" but reads back as 1: while the script is running, the sync
        // state takes the place of the stored content. Entry 2 keeps its 17.
        QVERIFY(answer.contains("EINR-ZIEL:NA,41700,1,1,BG1,1;\r\nEINR-ZIEL:NA,41700,2,17,BG1,1;"));
        // The answer text ends without a line end, so the test adds one before classifying. The
        // function returns false while there is no final state; only when it returns true is state
        // compared.
        QVERIFY(!ClassifySyncAnswer(query, answer + "\r\n", false, state));
        answer = Answer(sim, query);
        QVERIFY(ClassifySyncAnswer(query, answer + "\r\n", false, state));
        QCOMPARE(state, 3);
        // Lists and ranges of numbers; deleted entries are gone.
        Answer(sim, "ADD-ZIEL:NAME,41701,4,\"#\",AD1,1;");
        QVERIFY(Answer(sim, "REG-ZIEL:NAME,41700&&41705;").contains("ADD-ZIEL:NAME,41701,4,#,AD1,1;"));
        Answer(sim, "DEL-ZIEL:NAME,41701;");
        // Entered and deleted with NAME but queried with NA, since both words reach the same
        // entries. The search text needs the ",4" because the echoed query contains 41701 too.
        QVERIFY(!Answer(sim, "REG-ZIEL:NA,41701;").contains("41701,4"));
    }

    // Cordless subscribers keep the fields of their set-up and change commands in either language.
    void subscribersAreSetUpChangedAndDeleted() {
        PbxSimulator sim;
        QCOMPARE(int(ClassifyReply(
                     Answer(sim, "EINR-QTLN:RUFNU=3001,LTU=2,EBT=31,PORT=88,NAME=\"Meier, Hans\",COS1=;"))),
                 0);
        // The comma inside the quotes belongs to the name and does not end the field.
        QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Meier, Hans"));
        QCOMPARE(sim.Subscriber("3001", "EBT"), QString("31"));
        // STNO and SLOT address what was stored under RUFNU and EBT. Fields are read back by their
        // German names, whichever language set them.
        Answer(sim, "CHA-QTLN:STNO=3001,SLOT=31,NAME=\"Schulze\";");
        QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Schulze"));
        QCOMPARE(sim.Subscriber("3001", "PORT"), QString("88")); // fields not given stay
        // The record moves to the new number with its fields, and the old number is free
        // afterwards.
        Answer(sim, "AEND-QTLN:RUFNU=3001,NEURUFNU=3005;");
        QVERIFY(!sim.HasSubscriber("3001"));
        QCOMPARE(sim.Subscriber("3005", "NAME"), QString("Schulze"));
        Answer(sim, "DEL-QTLN:STNO=3005;");
        QVERIFY(!sim.HasSubscriber("3005"));
        // Without a call number nothing is stored.
        QCOMPARE(int(ClassifyReply(Answer(sim, "EINR-QTLN:NAME=\"X\";"))), 3);
    }

    void languageAndParameterFaults() {
        PbxSimulator sim;
        sim.SetLanguage(PbxLanguage::German);
        // With German alone set, the English verb is turned down with an M5 line, while the German
        // form of the same query is carried out.
        QVERIFY(Answer(sim, "DISP-CODEW:COUNTS;").contains("M5: "));
        QCOMPARE(int(ClassifyReply(Answer(sim, "ABFR-CODEW:ANZAHL;"))), 0);
        // The override is given in small letters and still applies to the command in capitals.
        sim.OverrideAnswer("reg-ucsu", "Restart");
        QCOMPARE(int(ClassifyReply(Answer(sim, "REG-UCSU;"))), 2);

        // One session across three calls, because the open question is remembered there. V365 is
        // not accepted, so the simulator asks for DMSVER; the bare V999 is taken as the reply to
        // that question and refused again; V362 completes the original command.
        PbxSimulator::SessionState session;
        PbxSimulator::Reply reply = sim.Process("Exec-Uplo2:QMXBOARD,1,2,25,V365;", session);
        QCOMPARE(reply.askParameter, QString("DMSVER"));
        QCOMPARE(int(ClassifyReply(reply.text)), 3);
        reply = sim.Process("V999", session);
        QCOMPARE(reply.askParameter, QString("DMSVER"));
        reply = sim.Process("V362", session);
        QVERIFY(reply.askParameter.isEmpty());
        QCOMPARE(reply.text, QString("V362\r\nAMO-UPLO2 DURCHGEFUEHRT;"));
    }
};

// The read-back answers from the node: board records in the layout of the tag, every kind of port record,
// names padded inside their quotes, PINs; the records are the same in both languages.
void TestPbxSimulator::readBackRecords_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("nodeLines");
    QTest::newRow("V600 extended") << "V600" << 110;
    QTest::newRow("V312 standard") << "V312" << 29;
    QTest::newRow("V362 one line more") << "V362" << 30;
}

void TestPbxSimulator::readBackRecords() {
    QFETCH(QString, tag);
    QFETCH(int, nodeLines);
    for (const PbxLanguage language : {PbxLanguage::German, PbxLanguage::English}) {
        PbxSimulator sim;
        sim.SetLanguage(language);
        sim.SetNode(Node());
        sim.AddSubscriber({{"RUFNU", "4711"},
                           {"LTU", "2"},
                           {"EBT", "25"},
                           {"PORT", "88"},
                           {"NAME", "MEIER"},
                           {"PIN", "1234"}});
        const QString boards = Answer(sim, "Exec-Uplo2:QMXBOARD,,,," + tag + ";");
        QCOMPARE(int(ClassifyReply(boards)), 0);
        // Each of the two boards must have the full number of node lines for the tag, so a missing
        // or surplus line shows up at the board it belongs to.
        QCOMPARE(NodeLineCounts(boards), QList<int>({nodeLines, nodeLines}));
        QCOMPARE(Records(boards, "*CI").first(), QString("*CI1,2,25,5,0,5,300000000,4711,4,0,1,1,0;"));
        for (const QString& line : Records(boards, "*C"))
            QVERIFY2(line.endsWith(';'), qPrintable(line));
        // Board 12's extension prefix "*" and board 5's "45" in the prefix table (line 0 / line 1).
        QVERIFY(boards.contains("\r\n*CN*,*,*,*,*,45,*,*,*,*,"));
        // Location fields in the command narrow the answer: 1,3,31 leaves only board 12.
        QCOMPARE(Records(Answer(sim, "Exec-Uplo2:QMXBOARD,1,3,31," + tag + ";"), "*CI").size(), 1);

        QCOMPARE(Records(Answer(sim, "Exec-Uplo2:EMC,,,,,V600;"), "*EM"),
                 QStringList(
                     {"*EM1,0,0,0,0;", "*EM2,0,0,0,0;", "*EM3,0,0,0,0;", "*EM4,0,0,0,0;", "*EM5,0,0,0,2;"}));
        const QString ports = Answer(sim, "Exec-Uplo2:Port,,V600;");
        // The order is part of what is tested: base stations, extension links, subscribers and
        // last the registration subscriber, whose location fields are empty.
        const QStringList li = Records(ports, "*LI");
        // Base stations 3 and 18 (number 71290 on port field 2), extension link 8024, subscriber,
        // registration.
        QCOMPARE(li.size(), 5);
        QVERIFY(li[0].startsWith("*LI71203,1,2,25,3,"));
        QVERIFY(li[1].startsWith("*LI71290,1,2,25,2,"));
        QVERIFY(li[2].startsWith("*LI8024,1,2,25,24,"));
        QVERIFY(li[3].startsWith("*LI4711,1,2,25,88,"));
        QVERIFY(li[4].startsWith("*LI7100,,,,,"));
        QVERIFY(ports.contains("*LN0,4711,0,0;")); // its own master
        const QStringList names = Records(Answer(sim, "Exec-Uplo2:NAME,,V600;"), "*FD");
        QVERIFY(names.contains("*FD71203,\"Halle               \",0;"));
        QVERIFY(names.contains("*FD4711,\"MEIER               \",0;"));
        // The node gives only a number for the registration subscriber, so the simulator supplies
        // the name, and it does so in the language set. This is the one name here that differs
        // between the two runs.
        QVERIFY(names.filter(language == PbxLanguage::German ? "REGISTRIERTEILNEHMER" : "REGISTRATION NUMBER")
                    .first()
                    .startsWith("*FD7100,"));
        QCOMPARE(Records(Answer(sim, "Exec-Uplo2:PIN,,,,V600;"), "*PE"),
                 QStringList{"*PE4711,1,\"1234\",0;"});
    }
}

// Up to PBX version 8 the kind code ends the *LI line; up to 5 the name opens the first *LN line.
void TestPbxSimulator::olderPortLayouts() {
    PbxSimulator sim;
    // Version 5 lies within both limits, so one node shows both older forms: the kind code at the
    // end of "*LI" and the name in front on "*LN".
    sim.SetNode(Node(5));
    sim.AddSubscriber({{"RUFNU", "4711"}, {"LTU", "2"}, {"EBT", "25"}, {"PORT", "88"}, {"NAME", "MEIER"}});
    const QString ports = Answer(sim, "Exec-Uplo2:Port,,V312;");
    const QStringList li = Records(ports, "*LI");
    QCOMPARE(li.last().split(',').size(), 17);
    QVERIFY(li.last().endsWith(",29;")); // the registration subscriber's kind code
    QVERIFY(ports.contains("*LN\"MEIER               \",0,0,1,1,"));
}

// The function, part-number, loadware and board-table answers in both languages.
// The checks' answers: the groups a test sets in their layouts, broken where asked and in the language the
// regenerate command's word tells; name keys with their content quoted among the other destination entries.
void TestPbxSimulator::groupsAndNameKeys() {
    PbxSimulator sim;
    sim.AddGroup({"NAVAR", "5", {}, {}, {}, "3001&&3004", 0});
    sim.AddGroup({"SA", {}, "3000", "TLN", "A, B", "3001&3002", 0});
    // The closing 10 breaks the record after every ten characters, even inside a number or a name:
    // "EINR-SA:SP", then "R,3100,,,3", then "101,,,"Ver" and the rest. The groups with 0 stay on
    // one line.
    sim.AddGroup({"SA", {}, "3100", "SPR", "Vertrieb", "3101", 10});
    sim.AddGroup({"AUN", "7", {}, {}, {}, "3003", 0});
    sim.AddGroup({"CHESE", "2", "3001", {}, {}, "3002", 0});
    QVERIFY(
        Answer(sim, "reg-navar:;").contains("\r\nEINR-NAVAR:5,,3001&&3004;\r\nREGENERIEREN DURCHGEFUEHRT;"));
    QVERIFY(Answer(sim, "reg-sa:;")
                .contains("\r\nEINR-SA:TLN,3000,,,SPR,3001&3002,\"A, B\";\r\nEINR-SA:SP\r\n"
                          "R,3100,,,3\r\n101,,,\"Ver\r\ntrieb\";\r\n"));
    // The parameter word picks the language of the answer: "sys" brings ADD and COMPLETED, "ANL"
    // brings EINR and DURCHGEFUEHRT.
    QVERIFY(Answer(sim, "reg-aun:sys;").contains("\r\nADD-AUN:7,,3003;\r\nREGENERATE COMPLETED;"));
    QVERIFY(Answer(sim, "reg-chese:ANL;").contains("\r\nEINR-CHESE:2,3001,,,,3002;\r\n"));

    sim.SetNameKey("500", "1", "2x");
    // The two numbers at the end appear as BG003,2; the key before, set without them, reads
    // BG001,1.
    sim.SetNameKey("501", "5", "a b", 3, 2);
    // "&&" spans a range with both ends and "&" joins ranges, so 500 and 501 both fall into
    // 500&&506. NA brings EINR and BG, while NAME in the query below brings ADD and AD for the
    // same key.
    const QString answer = Answer(sim, "REG-ZIEL:NA,500&&506&508&&523;");
    QVERIFY2(
        answer.contains("\r\nEINR-ZIEL:NA,500,1,\"2x\",BG001,1;\r\nEINR-ZIEL:NA,501,5,\"a b\",BG003,2;\r\n"
                        "REGENERIEREN DURCHGEFUEHRT;"),
        qPrintable(answer));
    QVERIFY(Answer(sim, "REG-ZIEL:NAME,500&&504;").contains("ADD-ZIEL:NAME,500,1,\"2x\",AD001,1;"));
}

void TestPbxSimulator::queryAnswers() {
    PbxSimulator sim;
    sim.SetNode(Node(13));
    sim.SetLanguage(PbxLanguage::German);
    QString answer = Answer(sim, "disp-funct;");
    QVERIFY(answer.contains("(LANG   ) = ENGLISH\r\n(SLANG  ) = GERMAN\r\nAMO-FUNCT DURCHGEFUEHRT;"));
    QVERIFY(Answer(sim, "abfragen-aps;").contains("SACHNUMMER : P30252-B6196-X100"));
    // In German the English verb is refused for APS but answered for FUNCT above, so the language
    // check does not apply to every query.
    QVERIFY(Answer(sim, "disp-aps;").contains("M5: "));
    answer = Answer(sim, "ABFR-ZAND:LOADWARE;");
    QVERIFY(answer.contains("\r\n   BRQ0 = 4\r\n   BRQ2 = 6\r\n"));
    answer = Answer(sim, "ABFR-BCSU:TAB;");
    QVERIFY(answer.contains("    MAC ADRESSE : 00:1A:E8:01:02:03"));
    QCOMPARE(int(ClassifyReply(answer)), 0);
    // Both readers of the table find the same boards in it.
    const QStringList lines = answer.split("\r\n");
    // The same table goes through both readers and each result is reduced to "location=state", so
    // that the lists can be compared although the entry types differ.
    QStringList upload, statistics;
    for (const BoardTableEntry& b : ParseBoardTable(lines, 0).boards)
        upload << b.Location() + "=" + b.state;
    for (const BoardState& b : ParseBoardStates(lines))
        statistics << b.ltg + "-" + b.ltu + "-" + b.slot + "=" + b.state;
    QCOMPARE(upload, QStringList({"1-2-25=READY", "1-3-31=DEFECT"}));
    QCOMPARE(statistics, QStringList({"1-2-25=READY"})); // that reader knows no KRMB boards

    sim.SetLanguage(PbxLanguage::English);
    QVERIFY(Answer(sim, "disp-funct;").contains("(SLANG  ) = ENGLISH\r\nAMO-FUNCT COMPLETED;"));
    QVERIFY(Answer(sim, "disp-aps;").contains("PART NUMBER: P30252-B6196-X100"));
    QVERIFY(Answer(sim, "DISP-BCSU:TBL;").contains("    MAC ADDRESS: 00:1A:E8:01:02:03"));
}

// A node of QMX V3.0 names its release by the older digit groups and has the shorter containers; a node of
// the newer generation set afterwards brings the newer lengths back.
void TestPbxSimulator::olderGenerationNode() {
    PbxSimulator sim;
    sim.SetLanguage(PbxLanguage::German);
    SimNode node = Node(12);
    // The generation depends on qmxVersion apart from the PBX version. SetNode must be called
    // after each change to node, because it is this call that sets the container lengths again.
    node.qmxVersion = 5;
    sim.SetNode(node);
    QVERIFY(Answer(sim, "abfragen-aps;").contains("SACHNUMMER : P30252-B4900-X100"));
    QCOMPARE(sim.FillLength("CDAC"), 964);
    QCOMPARE(sim.FillLength("PPSC"), 75);
    QCOMPARE(sim.FillLength("BSDC"), 36);
    QCOMPARE(sim.FillLength("GAC"), 9264); // not named for the older generation: as before
    QVERIFY(Answer(sim, "AB-BRQB:CTYP=BSDC,TYP=DATEN,LTU=2,EBT=25,PORT=1;").contains("FULLAENGE = 36"));
    // Only the PBX version changes here, which moves the part number from B4900 to B5000. The move
    // to B6196 and the longer containers needs qmxVersion 7 as well.
    node.version = 13;
    sim.SetNode(node);
    QVERIFY(Answer(sim, "abfragen-aps;").contains("P30252-B5000-X100"));
    node.qmxVersion = 7;
    sim.SetNode(node);
    QVERIFY(Answer(sim, "abfragen-aps;").contains("P30252-B6196-X100"));
    QCOMPARE(sim.FillLength("CDAC"), 985);
    QCOMPARE(sim.FillLength("BSDC"), 46);
}

void TestPbxSimulator::uploadFaults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("cls");
    QTest::addColumn<QString>("shows");
    // A cut answer has the same class as a refused one and no text of its own to look for, so the
    // test body checks its ending and length instead.
    QTest::newRow("cut") << int(UploadFault::CutRecord) << 1 << "";
    // Class 0 although a record is broken: the completion line is still there, so the class alone
    // does not reveal this fault, nor the unknown marker or the error line.
    QTest::newRow("malformed") << int(UploadFault::Malformed) << 0 << ",\"\r\n";
    QTest::newRow("unknown marker") << int(UploadFault::UnknownMarker) << 0 << "\r\n*XQ1,2,3;\r\n";
    QTest::newRow("error line") << int(UploadFault::ErrorLine) << 0 << "\r\nF23: ";
    QTest::newRow("refused") << int(UploadFault::Refused) << 1 << "NICHT DURCHGEFUEHRT";
    QTest::newRow("not possible") << int(UploadFault::NotPossible) << 3 << "NICHT ZULAESSIG";
}

// The fault strikes the n-th read-back command only.
void TestPbxSimulator::uploadFaults() {
    QFETCH(int, fault);
    QFETCH(int, cls);
    QFETCH(QString, shows);
    PbxSimulator sim;
    sim.SetNode(Node());
    SimulatorFaults faults;
    faults.upload = UploadFault(fault);
    // The same command is sent three times. The first answer must be whole, the second shows the
    // fault, and the third must equal the first, so the fault may neither stay on nor alter the
    // node.
    faults.uploadAt = 2;
    sim.SetFaults(faults);
    const QString first = Answer(sim, "Exec-Uplo2:QMXBOARD,,,,V600;");
    QCOMPARE(int(ClassifyReply(first)), 0);
    const QString second = Answer(sim, "Exec-Uplo2:QMXBOARD,,,,V600;");
    QCOMPARE(int(ClassifyReply(second)), cls);
    QVERIFY2(second.contains(shows), qPrintable(second.right(200)));
    if (UploadFault(fault) == UploadFault::CutRecord) {
        QVERIFY(!second.endsWith(';'));
        QVERIFY(second.size() < first.size());
    }
    QCOMPARE(Answer(sim, "Exec-Uplo2:QMXBOARD,,,,V600;"), first);
}

// A first batch builds the node the read-back shows: board, its number and node from its access container,
// base station, extension links, subscribers and the registration subscriber.
void TestPbxSimulator::firstBatchFillsTheNode() {
    PbxSimulator sim;
    // The values come back in the records below. The ten GAC bytes 03, eight times 00 and 07 are
    // read as the digits 3000000007. In the CDAC bytes, 00-0C is board number 12 and 00-02 is node
    // 2. BRQ=88 becomes the extension prefix, and RUFNU=81500 gives port 1 the number 81501.
    const QStringList batch{
        "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=2,FORMAT=HEX,KMDARY=03-00-00-00-00-00-00-00-00-07;",
        "EINR-QBRQ:LTG=1,LTU=4,EBT=7,BRQ=88,RUFNU=81500,TYP=M7397-X,PORTS=216;",
        "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=4,EBT=7,POS=2,FORMAT=HEX,KMDARY=00-0C-00-02;",
        "AEND-QBRQ:LTU=4,EBT=7,PORT=1,NAME=\"Lager\";",
        "EINR-QVV:LTU=4,EBT=7,PORT=24&&25,RUFNU=8124,COS1=5;",
        "EINR-QTLN:RUFNU=4801,LTU=4,EBT=7,PORT=88,NAME=\"SCHMIDT\";",
        "EINR-QTLN:RUFNU=7200,TYP=REG,NAME=\"REGISTRIERTEILNEHMER\";"};
    for (const QString& line : batch)
        QVERIFY2(ClassifyReply(Answer(sim, line)) == 0, qPrintable(line));
    const QString boards = Answer(sim, "Exec-Uplo2:QMXBOARD,,,,V600;");
    QCOMPARE(Records(boards, "*CI"), QStringList{"*CI1,4,7,8,0,12,3000000007,4711,4,0,1,1,0;"});
    QVERIFY(boards.contains("*CN*,*,*,*,*,*,*,*,*,*,*,*,2,*,*,*,*,*;")); // board 12 on node 2
    QVERIFY(boards.contains("*CN*,*,88,*,*,*,*,*,*,*,")); // its extension prefix, line 1 entry 2
    const QStringList li = Records(Answer(sim, "Exec-Uplo2:Port,,V600;"), "*LI");
    QCOMPARE(li.size(), 5);
    QVERIFY(li[0].startsWith("*LI81501,1,4,7,1,"));
    QVERIFY(li[1].startsWith("*LI8124,1,4,7,24,0,0,0,5,"));
    // One command set up ports 24 and 25 but gave only one number. Port 24 takes 8124; port 25
    // gets 81525, formed like 81501 from the board's number and the port.
    QVERIFY(li[2].startsWith("*LI81525,1,4,7,25,"));
    QVERIFY(li[3].startsWith("*LI4801,1,4,7,88,"));
    QVERIFY(li[4].startsWith("*LI7200,,,,,"));
    QVERIFY(Answer(sim, "Exec-Uplo2:NAME,,V600;").contains("*FD81501,\"Lager               \",0;"));
    // Taken down again, the board leaves nothing behind.
    Answer(sim, "LOES-QBRQ:LTG=1,LTU=4,EBT=7;");
    QVERIFY(Records(Answer(sim, "Exec-Uplo2:QMXBOARD,,,,V600;"), "*CI").isEmpty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestPbxSimulator)
#include "tst_pbxsimulator.moc"
