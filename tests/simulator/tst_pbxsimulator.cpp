// The simulator's answers without a connection: what the tests and the later upload tests rely on.
#include "core/link/AnswerClassifiers.h"
#include "simulator/PbxSimulator.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

class TestPbxSimulator : public QObject {
    Q_OBJECT

    static QString Answer(PbxSimulator& sim, const QString& line) {
        PbxSimulator::SessionState session;
        return sim.Process(line, session).text;
    }

private slots:
    void classesOfAnswers_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("cls");
        QTest::newRow("german done") << "EINR-WABE:7124,,,TLN;" << 0;
        QTest::newRow("english done") << "ADD-WABE:7124,,,STN;" << 0;
        QTest::newRow("long verb") << "AUSSCHALTEN-BSSU:AUSART=OV,LTG=1,LTU=2,EBT=31;" << 0;
        QTest::newRow("lower case") << "reg-sa:;" << 0;
        QTest::newRow("unknown object") << "EINR-FOO:1;" << 1;
        QTest::newRow("verb not for object") << "LOES-BRQB:CTYP=GAC;" << 1;
        QTest::newRow("no command") << "hello" << 1;
        QTest::newRow("empty line") << "" << 1;
        QTest::newRow("comment") << "/* BRQ 5" << 1;
        QTest::newRow("out of range")
            << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=1,POS=984,FORMAT=HEX,KMDARY=01-02;" << 3;
        QTest::newRow("bad data") << "CHA-BRQB:CTYPE=GAC,TYPE=DATA,POS=0,FORMAT=HEX,CMDARY=XY;" << 3;
    }
    void classesOfAnswers() {
        QFETCH(QString, line);
        QFETCH(int, cls);
        PbxSimulator sim;
        const QString answer = Answer(sim, line);
        QVERIFY2(answer.startsWith(line), qPrintable(answer));
        QCOMPARE(int(ClassifyReply(answer)), cls);
    }

    void containersAreWrittenAndReadBack() {
        PbxSimulator sim;
        QVERIFY(Answer(sim,
                       "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=NO,LTU=1,SLOT=25,PORT=3,POS=17,FORMAT=HEX,"
                       "CMDARY=03-E7;")
                    .endsWith("COMPLETED;"));
        QCOMPARE(sim.Container("PPSC", 1, 25, 3).mid(16, 4), QByteArray("\xFF\x03\xE7\xFF", 4));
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
        // A fill length can be changed and is reported.
        Answer(sim, "CHANGE-BRQB:CTYPE=BSDC,TYPE=FILLEN,FILLEN=26;");
        QVERIFY(Answer(sim, "DISP-BRQB:CTYPE=BSDC,TYPE=FILLEN;").contains("FILL LENGTH = 26"));
    }

    void destinationsAndSyncScripts() {
        PbxSimulator sim;
        sim.ScriptSync("41700", "3", 1);
        Answer(sim, "EINR-ZIEL:NA,41700,1,\"130\",BG1,1;");
        Answer(sim, "EINR-ZIEL:NA,41700,2,\"17\",BG1,1;");
        QCOMPARE(sim.Destination("41700", "2"), QString("17"));
        int state = 0;
        const QString query = "REG-ZIEL:NA,41700,;";
        QString answer = Answer(sim, query);
        QVERIFY(answer.contains("EINR-ZIEL:NA,41700,1,1,BG1,1;\r\nEINR-ZIEL:NA,41700,2,17,BG1,1;"));
        QVERIFY(!ClassifySyncAnswer(query, answer + "\r\n", false, state));
        answer = Answer(sim, query);
        QVERIFY(ClassifySyncAnswer(query, answer + "\r\n", false, state));
        QCOMPARE(state, 3);
        // Lists and ranges of numbers; deleted entries are gone.
        Answer(sim, "ADD-ZIEL:NAME,41701,4,\"#\",AD1,1;");
        QVERIFY(Answer(sim, "REG-ZIEL:NAME,41700&&41705;").contains("ADD-ZIEL:NAME,41701,4,#,AD1,1;"));
        Answer(sim, "DEL-ZIEL:NAME,41701;");
        QVERIFY(!Answer(sim, "REG-ZIEL:NA,41701;").contains("41701,4"));
    }

    // Cordless subscribers keep the fields of their set-up and change commands in either language.
    void subscribersAreSetUpChangedAndDeleted() {
        PbxSimulator sim;
        QCOMPARE(int(ClassifyReply(
                     Answer(sim, "EINR-QTLN:RUFNU=3001,LTU=2,EBT=31,PORT=88,NAME=\"Meier, Hans\",COS1=;"))),
                 0);
        QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Meier, Hans"));
        QCOMPARE(sim.Subscriber("3001", "EBT"), QString("31"));
        Answer(sim, "CHA-QTLN:STNO=3001,SLOT=31,NAME=\"Schulze\";");
        QCOMPARE(sim.Subscriber("3001", "NAME"), QString("Schulze"));
        QCOMPARE(sim.Subscriber("3001", "PORT"), QString("88")); // fields not given stay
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
        QVERIFY(Answer(sim, "DISP-CODEW:COUNTS;").contains("M5: "));
        QCOMPARE(int(ClassifyReply(Answer(sim, "ABFR-CODEW:ANZAHL;"))), 0);
        sim.OverrideAnswer("reg-ucsu", "Restart");
        QCOMPARE(int(ClassifyReply(Answer(sim, "REG-UCSU;"))), 2);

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

QTEST_GUILESS_MAIN(TestPbxSimulator)
#include "tst_pbxsimulator.moc"
