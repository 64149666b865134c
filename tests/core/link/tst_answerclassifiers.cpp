/*
 * Feeds sample commands and answers to the link's text classifiers and compares the class, query
 * or state they return. The rows cover German and English texts, quoted and plain fields, and near
 * misses that must not match. Most checks are pure text in and value out; ClassifySyncAnswer also
 * updates a state passed by reference, and the protocol lines depend on the test clock.
 */
#include "core/link/AnswerClassifiers.h"
#include "support/TestClock.h"

#include <QtTest>

using namespace cordavo;

class TestAnswerClassifiers : public QObject {
    Q_OBJECT
private slots:
    // The classes, as the rows show them: 0 is done, 1 is refused or without completion text, 2 is
    // a restart, 3 is a value or action that is not allowed. A range message gives 3 even beside a
    // restart, and a restart gives 2 even beside a completion.
    void classifyReply_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("cls");
        QTest::newRow("german done") << "EINR-ZIEL:...\r\nAMO-ZIEL DURCHGEFUEHRT;" << 0;
        QTest::newRow("english done") << "ADD-ZIEL\r\nCOMPLETED;" << 0;
        QTest::newRow("no completion text") << "F23: SOMETHING WRONG" << 1;
        QTest::newRow("client fallback text") << "NO DISPATCH INTERFACE" << 1;
        QTest::newRow("not done") << "AMO-ZIEL NICHT DURCHGEFUEHRT;" << 1;
        QTest::newRow("not done, not allowed") << "NICHT ZULAESSIG\r\nAMO NICHT DURCHGEFUEHRT;" << 3;
        QTest::newRow("english not allowed") << "NOT ALLOWED\r\nNOT COMPLETED;" << 3;
        // The reason alone does not refuse anything. It takes "NICHT" or "NOT" right before the
        // completion word to get class 3, and without a reason that refusal is class 1.
        QTest::newRow("not allowed alone is done") << "NICHT ZULAESSIG\r\nDURCHGEFUEHRT;" << 0;
        QTest::newRow("case matters") << "durchgefuehrt;" << 1;
        QTest::newRow("restart beats completion") << "DURCHGEFUEHRT;\r\nS Y S L O A D   S T A R T E D" << 2;
        QTest::newRow("restart needs three blanks") << "DURCHGEFUEHRT;\r\nS Y S L O A D  S T A R T E D" << 0;
        QTest::newRow("range beats restart")
            << "S Y S L O A D   S T A R T E D\r\nWERT NICHT IM ZULAESSIGEN BEREICH" << 3;
        QTest::newRow("english range") << "VALUE NOT WITHIN ADMISSIBLE RANGE" << 3;
        QTest::newRow("english refusal, german reason") << "NICHT ZULAESSIG\r\nNOT COMPLETED;" << 3;
        QTest::newRow("german refusal, english reason") << "NOT ALLOWED\r\nNICHT DURCHGEFUEHRT;" << 3;
        // The refusal word must be followed by a blank and stand on the same line as the
        // completion word. In these three rows it does not, so the completion counts and the class
        // is 0.
        QTest::newRow("NOT without a blank is no refusal") << "NOTCOMPLETED;" << 0;
        QTest::newRow("NOT at a line end is no refusal") << "NICHT ZULAESSIG NOT\r\nCOMPLETED;" << 0;
        QTest::newRow("refusal broken by a line end") << "AMO NICHT\r\nDURCHGEFUEHRT;" << 0;
        QTest::newRow("texts at the very start and end") << "COMPLETED" << 0;
        // One letter short is no match: without its last T the completion is missed, giving 1. The
        // next row's restart lacks its final D, so the completion before it decides, giving 0.
        QTest::newRow("completion cut off at the end") << "AMO-ZIEL DURCHGEFUEHR" << 1;
        QTest::newRow("restart cut off at the end") << "DURCHGEFUEHRT;\r\nS Y S L O A D   S T A R T E" << 0;
        QTest::newRow("empty answer") << "" << 1;
    }
    void classifyReply() {
        QFETCH(QString, answer);
        QFETCH(int, cls);
        QCOMPARE(int(ClassifyReply(answer)), cls);
        // Accepts whatever comes, including the refusals and the empty answer.
        QCOMPARE(int(AcceptAllReplies(answer)), 0);
        // A batch classifies the answer as it came, in whatever line-end form: the same class.
        for (const char* end : {"\r\n", "\r", "\n"}) {
            // Rows are written with \r\n, and each pass swaps in another line end, then also adds
            // one at the close. A line end must not pass for a blank in any form, or "NOT" before
            // "COMPLETED;" on the next line would turn into a refusal.
            const QString form = QString(answer).replace("\r\n", end);
            QCOMPARE(int(ClassifyReplyText(form)), cls);
            QCOMPARE(int(ClassifyReplyText(form + end)), cls);
        }
    }

    // The code is compared with the fourth field after the colon: in NA,41700,1,130 that is 130,
    // with or without quotes. Lines that open a comment and lower case commands do not match.
    void syncStart_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("expected");
        QTest::newRow("german") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                << "130" << true;
        QTest::newRow("quoted") << "EINR-ZIEL:NA,41700,1,\"130\",BG1,1;"
                                << "130" << true;
        QTest::newRow("english") << "ADD-ZIEL:NAME,41700,1,130,AD1,1;"
                                 << "130" << true;
        QTest::newRow("english quoted") << "ADD-ZIEL:NAME,41700,1,\"130\",AD1,1;"
                                        << "130" << true;
        QTest::newRow("other code") << "EINR-ZIEL:NA,41700,1,120,BG1,1;"
                                    << "130" << false;
        QTest::newRow("comment") << "/* EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                 << "130" << false;
        QTest::newRow("case-sensitive") << "einr-ziel:na,41700,1,130,bg1,1;"
                                        << "130" << false;
    }
    void syncStart() {
        QFETCH(QString, line);
        QFETCH(QString, code);
        QFETCH(bool, expected);
        QCOMPARE(IsSyncStartCommand(line, code), expected);
    }

    // The query swaps the verb for REG, keeps the text from the hyphen through 41700 with its
    // case, and ends in ",;". So ADD-ZIEL:NAME,41700,1,130,AD1,1; becomes REG-ZIEL:NAME,41700,;. A
    // line without that part still gives a string, "REG-00,;", not an empty one.
    void buildSyncQuery_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("query");
        QTest::newRow("german") << "EINR-ZIEL:NA,41700,1,130,BG1,1;"
                                << "REG-ZIEL:NA,41700,;";
        QTest::newRow("english") << "ADD-ZIEL:NAME,41700,1,130,AD1,1;"
                                 << "REG-ZIEL:NAME,41700,;";
        QTest::newRow("lower ziel") << "einr-ziel:na,41700,1,130,BG1,1;"
                                    << "REG-ziel:na,41700,;";
        QTest::newRow("no sync part") << "EINR-ZIEL:NA,41708,12;"
                                      << "REG-00,;";
    }
    void buildSyncQuery() {
        QFETCH(QString, line);
        QFETCH(QString, query);
        QCOMPARE(BuildSyncQuery(line), query);
    }

    // What decides is the end of the line: 00;, 270;, 25; or 07,0; match, and the last field may
    // have an opening quote or both. Case does not matter here, unlike in syncStart.
    void regenerate_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain 00;") << "REG-ZIEL:NA,41700;" << true;
        QTest::newRow("270") << "REG-ZIEL:NA,417,00,270;" << true;
        QTest::newRow("quoted 270") << "REG-ZIEL:NA,417,00,\"270;" << true;
        QTest::newRow("07,0") << "reg-ziel:na,417,07,0;" << true;
        QTest::newRow("quoted 07") << "REG-ZIEL:NA,417,07,\"0;" << true;
        QTest::newRow("enclosed 270") << "REG-ZIEL:NA,417,00,\"270\";" << true;
        QTest::newRow("enclosed 25") << "REG-ZIEL:NAME,417,00,\"25\";" << true;
        QTest::newRow("enclosed 07") << "REG-ZIEL:NA,417,07,\"0\";" << true;
        QTest::newRow("enclosed other ending") << "REG-ZIEL:NA,417,00,\"280\";" << false;
        // This line ends in 00; too, but the comma in front makes it a field of its own, and such
        // a line is not a match.
        QTest::newRow(",00; excluded") << "REG-ZIEL:NA,417,00;" << false;
        QTest::newRow("range excluded") << "REG-ZIEL:NA,41700&&41723;" << false;
        QTest::newRow("comment excluded") << "/* REG-ZIEL:NA,41700;" << false;
        QTest::newRow("no ziel") << "REG-WABE:41700;" << false;
        QTest::newRow("other ending") << "REG-ZIEL:NA,417,00,280;" << false;
    }
    void regenerate() {
        QFETCH(QString, line);
        QFETCH(bool, expected);
        QCOMPARE(IsRegenerateCommand(line), expected);
    }

    // before is the state passed in, state the one expected afterwards, and final tells whether
    // the answer settles the matter. The deciding value is the field after "41700,1,": 2 and 3 are
    // final and become the state, while 1 means waiting goes on.
    void syncAnswer_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("acceptZero");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("final");
        QTest::addColumn<int>("state");
        const QString done = "\r\nREGENERIEREN DURCHGEFUEHRT;\r\n";
        QTest::newRow("positive") << "EINR-ZIEL:NA,41700,1,2,BG1,1;" + done << false << 1 << true << 2;
        QTest::newRow("positive quoted")
            << "EINR-ZIEL:NA,41700,1,\"2\",BG1,1;" + done << false << 1 << true << 2;
        QTest::newRow("negative") << "EINRICHTEN-ZIEL:NA,41700,1,3,BG1,1;" + done << false << 1 << true << 3;
        QTest::newRow("english positive")
            << "ADD-ZIEL:NAME,41700,1,2,AD1,1;\r\nREGENERATE COMPLETED;" << false << 1 << true << 2;
        // A 0 is final just when acceptZero is set. Without it the answer is not final and the
        // state is 1.
        QTest::newRow("zero without accept")
            << "EINR-ZIEL:NA,41700,1,0,BG1,1;" + done << false << 1 << false << 1;
        QTest::newRow("zero with accept") << "EINR-ZIEL:NA,41700,1,0,BG1,1;" + done << true << 1 << true << 0;
        // With 41707 the rule differs: 0 is final without acceptZero, and 5 is final and becomes
        // the state.
        QTest::newRow("07 form") << "EINR-ZIEL:NA,41707,1,0,BG1,1;" + done << false << 1 << true << 0;
        QTest::newRow("07,1,5 refused") << "EINR-ZIEL:NA,41707,1,5,BG1,1;" + done << false << 1 << true << 5;
        QTest::newRow("07,1,5 quoted refused")
            << "ADD-ZIEL:NAME,41707,1,\"5\",AD1,1;\r\nREGENERATE COMPLETED;" << false << 1 << true << 5;
        QTest::newRow("field 1 in progress")
            << "EINR-ZIEL:NA,41700,1,1,BG1,1;" + done << false << 2 << false << 1;
        // A 2 is not enough by itself. The completion text must be present, and the field must be
        // followed by the group, so "1,2;" in the next row is not final either.
        QTest::newRow("not completed") << "EINR-ZIEL:NA,41700,1,2,BG1,1;" << false << 1 << false << 1;
        QTest::newRow("no group") << "EINR-ZIEL:NA,41700,1,2;" + done << false << 1 << false << 1;
        // This error ends the wait without any completion text. The state goes from 2 back to 1,
        // so a caller must look at the state as well as at the return value.
        QTest::newRow("noun synt ends, not positive") << "F5: NOUN SYNT\r\n" << false << 2 << true << 1;
    }
    void syncAnswer() {
        QFETCH(QString, body);
        QFETCH(bool, acceptZero);
        QFETCH(int, before);
        QFETCH(bool, final);
        QFETCH(int, state);
        const QString query = "REG-ZIEL:NA,41700,;";
        int s = before;
        // The answer starts with the echoed query, as ClassifySyncAnswer gets both and has to look
        // behind the echo.
        QCOMPARE(ClassifySyncAnswer(query, query + "\r\n" + body, acceptZero, s), final);
        QCOMPARE(s, state);
    }

    void syncAnswerSkipsEcho() {
        // The destination text inside the echo of the query itself must not count.
        const QString query = "REG-ZIEL:NA,41700,1,2,BG1,1;EINR-ZIEL:NA,";
        int s = 1;
        // The echo carries 41700,1,2 and the body a completion text. Counted together they would
        // look like a positive answer, so the result must be not final with the state still 1.
        QVERIFY(!ClassifySyncAnswer(query, query + "\r\nREGENERIEREN DURCHGEFUEHRT;", false, s));
        QCOMPARE(s, 1);
    }

    void protocolLines() {
        // Must exist before the lines are written, since their date and time come from the clock
        // it fixes.
        test::TestClock clock;
        QString text;
        QTextStream out(&text);
        WriteProtocolStart(out);
        WriteProtocolEnd(out);
        const QStringList lines = text.split("\r\n");
        // The third argument prints the actual line on failure, which a plain QVERIFY would not
        // show.
        QVERIFY2(
            QRegularExpression("^\\*\\*\\*\\*\\* Protokoll Start: 05.01.2026 - 08:00:00 \\*\\*\\*\\*\\*$")
                .match(lines[0])
                .hasMatch(),
            qPrintable(lines[0]));
        QCOMPARE(lines[1], " ");
        QCOMPARE(lines[2], " ");
        QVERIFY(lines[3].startsWith("***** Protokoll Ende: "));
        QVERIFY(lines[3].endsWith(" - 08:00:00 *****"));
    }
};

QTEST_GUILESS_MAIN(TestAnswerClassifiers)
#include "tst_answerclassifiers.moc"
