// The group check: the regenerate batch in both command languages, a regen file's commands taken apart
// (joined over lines, quoted names kept whole), their members (lists, ranges, hunt groups by type) held
// against the node's live subscribers, and the protocol written whole while the regen file stays as it was.
#include "core/base/Feedback.h"
#include "core/views/GroupCheck.h"
#include "platform/store/FolderDatabase.h"
#include "support/ForbiddenUserInterface.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Qt Test runs these private slots in order of declaration and calls each _data slot first to fill
// the table for its test. The tests start with single functions: SplitFields alone, then
// NormaliseRegenText feeding EvaluateRegenLines. After that EvaluateRegenFile does the same work
// between real files, and LiveCallNumbers supplies the subscriber list from a node database.
// Malformed input is told through a list of problems or a Feedback, so the tests check that
// channel along with the result.
class TestGroupCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regenBatch_data();
    void regenBatch();
    void fields_data();
    void fields();
    void evaluation_data();
    void evaluation();
    void badRangesAreReportedAndTheRestGoesOn();
    void fileEvaluationLeavesTheRegenFileAlone();
    void protocolThatCannotBeWrittenIsTold();
    void liveSubscribersOnly();
};

// Language 0 is German and 1 is English, here and in the other tests. The batch differs only in
// the argument for AUN and CHESE, ANL against sys; NAVAR and SA go out with no argument.
void TestGroupCheck::regenBatch_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("German") << 0 << QStringList{"reg-navar:;", "reg-sa:;", "reg-aun:ANL;", "reg-chese:ANL;"};
    QTest::newRow("English") << 1 << QStringList{"reg-navar:;", "reg-sa:;", "reg-aun:sys;", "reg-chese:sys;"};
}

void TestGroupCheck::regenBatch() {
    QFETCH(int, language);
    QFETCH(QStringList, lines);
    QCOMPARE(GroupRegenBatch(language), lines);
}

// A field keeps the separator that ends it, so an empty parameter is a lone comma and still takes
// up a place. The evaluation counts on these places: with the command word as field 0, a TLN group
// has its main number in field 2 and its members in field 6.
void TestGroupCheck::fields_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("positional") << "EINR-SA:TLN,3000,,,SPR,3001&3002,;"
                                << QStringList{"EINR-SA:", "TLN,", "3000,",      ",",
                                               ",",        "SPR,", "3001&3002,", ";"};
    // The comma inside the quotes must not split the name, or the fields behind it would move. The
    // quotes themselves are dropped, and the semicolon after the closing quote becomes a field of
    // its own.
    QTest::newRow("quoted name with a comma")
        << "EINR-SA:FAX,3100,,,3101,,\"Fax,Zentrale\";"
        << QStringList{"EINR-SA:", "FAX,", "3100,", ",", ",", "3101,", ",", "Fax,Zentrale", ";"};
    // Here a comma follows the closing quote and is swallowed with it: the name is field 8 and X;
    // comes directly after as field 9. An extra lone comma at this point would shift what follows
    // by one.
    QTest::newRow("quoted name in the middle")
        << "EINR-SA:SPR,3200,,,3201,,,\"A,B\",X;"
        << QStringList{"EINR-SA:", "SPR,", "3200,", ",", ",", "3201,", ",", ",", "A,B", "X;"};
    QTest::newRow("no colon") << "EINR-SA;" << QStringList{"EINR-SA;"};
}

void TestGroupCheck::fields() {
    QFETCH(QString, command);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitFields(command), fields);
}

// The regen column holds raw bytes as they stand in a file, line ends included. The subscribers
// decide which members reach the protocol, so a row can leave a number out just by not listing it.
void TestGroupCheck::evaluation_data() {
    QTest::addColumn<QByteArray>("regen");
    QTest::addColumn<QStringList>("subscribers");
    QTest::addColumn<int>("pexonVersion");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("protocol");
    const QStringList all = {"3000", "3001", "3002", "3003", "3005", "3100", "3101", "3102", "3200", "3201"};
    // The main number is listed as a member of its own group, ahead of the list. The quoted text
    // stands where a FAX group has its name, but a TLN group prints an empty name all the same.
    // The heading line before the command yields nothing.
    QTest::newRow("hunt group TLN: list and main number, no name")
        << QByteArray("AMO-SA REGENERIEREN\r\nEINR-SA:TLN,3000,,,SPR,3001&3002,\"Gruppe\";\r\n") << all << 12
        << 0
        << QStringList{"3000 in SA ; Name:  ; Hauptrufnummer: 3000",
                       "3001 in SA ; Name:  ; Hauptrufnummer: 3000",
                       "3002 in SA ; Name:  ; Hauptrufnummer: 3000"};
    QTest::newRow("hunt group FAX: members from field 5, name from field 7")
        << QByteArray("EINR-SA:FAX,3100,,,3101&3102,,\"Fax,Zentrale\";\n") << all << 12 << 0
        << QStringList{"3100 in SA ; Name: Fax,Zentrale ; Hauptrufnummer: 3100",
                       "3101 in SA ; Name: Fax,Zentrale ; Hauptrufnummer: 3100",
                       "3102 in SA ; Name: Fax,Zentrale ; Hauptrufnummer: 3100"};
    QTest::newRow("hunt group SPR: name from field 8, English")
        << QByteArray("ADD-SA:SPR,3200,,,3201,,,\"Vertrieb\";\n") << all << 12 << 1
        << QStringList{"3200 in SA ; Name: Vertrieb ; STNO of SA: 3200",
                       "3201 in SA ; Name: Vertrieb ; STNO of SA: 3200"};
    // The first break falls inside the number 3000, so the lines must be joined with nothing
    // between them; a blank or a separator would leave 30 and 00. The command ends at its
    // semicolon, not at a line end.
    QTest::newRow("command over three lines")
        << QByteArray("EINR-SA:TLN,30\r\n00,,,SPR,3001&\r\n3003,;\r\n") << all << 12 << 0
        << QStringList{"3000 in SA ; Name:  ; Hauptrufnummer: 3000",
                       "3001 in SA ; Name:  ; Hauptrufnummer: 3000",
                       "3003 in SA ; Name:  ; Hauptrufnummer: 3000"};
    // Two ampersands span a range, one separates list entries. Of 3001 to 3004 only 3002 is a
    // subscriber, and 3005 lies outside. The missing numbers are passed over without a problem
    // being told.
    QTest::newRow("range: only the subscribers inside")
        << QByteArray("EINR-NAVAR:5,,3001&&3004;\n") << QStringList{"3002", "3005"} << 12 << 0
        << QStringList{"3002 in NAVAR ; Navarnummer: 5"};
    // Blanks around the ampersand must not become part of a number, or neither entry would match a
    // subscriber.
    QTest::newRow("NAVAR English") << QByteArray("ADD-NAVAR:7,,3001 & 3005;\n") << all << 12 << 1
                                   << QStringList{"3001 in NAVAR ; Navar Number: 7",
                                                  "3005 in NAVAR ; Navar Number: 7"};
    // This row and the next use the same command to hold the boundary. Field 1 is the group number
    // 12; version 4 reads the members from field 3 and so skips 3000, while version 3 reads field
    // 2 and finds 3000 alone.
    QTest::newRow("AUN from version 4: field 3")
        << QByteArray("EINR-AUN:12,3000,3001&3002;\n") << all << 4 << 1
        << QStringList{"3001 in AUN ; AUN-Number: 12", "3002 in AUN ; AUN-Number: 12"};
    QTest::newRow("AUN below version 4: field 2") << QByteArray("EINR-AUN:12,3000,3001&3002;\n") << all << 3
                                                  << 0 << QStringList{"3000 in AUN ; AUN-Nummer: 12"};
    // The executive is in field 2 and the members are in field 6, behind three empty fields. All
    // of them get the same kind of line, the executive first.
    QTest::newRow("CHESE: executive and members")
        << QByteArray("EINR-CHESE:2,3000,,,,3001&3005;\n") << all << 12 << 0
        << QStringList{"3000 in CHESE ; CHESE-Nummer: 2", "3001 in CHESE ; CHESE-Nummer: 2",
                       "3005 in CHESE ; CHESE-Nummer: 2"};
    // "Braun" contains the letters of AUN. The kind has to come from the command word, since a
    // search through the whole text could take this for an AUN group.
    QTest::newRow("a name holding another kind's word is no such command")
        << QByteArray("EINR-SA:FAX,3100,,,3101,,\"Braun\";\n") << all << 3 << 0
        << QStringList{"3100 in SA ; Name: Braun ; Hauptrufnummer: 3100",
                       "3101 in SA ; Name: Braun ; Hauptrufnummer: 3100"};
    QTest::newRow("last line without its line feed")
        << QByteArray("REG-NAVAR\r\nEINR-NAVAR:1,,3003;") << all << 12 << 0
        << QStringList{"3003 in NAVAR ; Navarnummer: 1"};
    // A lower-case echo, a completion message and a command for another object give an empty
    // protocol. The WABE line even holds a subscriber's number and the word TLN, which must not be
    // enough.
    QTest::newRow("answers, echoes and other objects are no group commands")
        << QByteArray("reg-sa:;\nAMO-SA DURCHGEFUEHRT;\nEINR-WABE:3001,,,TLN;\n") << all << 12 << 0
        << QStringList{};
}

void TestGroupCheck::evaluation() {
    QFETCH(QByteArray, regen);
    QFETCH(QStringList, subscribers);
    QFETCH(int, pexonVersion);
    QFETCH(int, language);
    QFETCH(QStringList, protocol);
    QStringList problems;
    QCOMPARE(EvaluateRegenLines(NormaliseRegenText(regen), subscribers, pexonVersion, language, problems),
             protocol);
    // Well-formed input must leave no problem behind, so a row fails here even if its protocol is
    // right.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestGroupCheck::badRangesAreReportedAndTheRestGoesOn() {
    // The subscribers 3001, 3002, 3005 and 5000 all lie within the first range, so a missing limit
    // would show up as extra lines. In the second command 3005 stands beside the bad range and
    // must survive it. In the third, 3003 is no subscriber.
    const QByteArray regen = "EINR-NAVAR:1,,1&&99999999;\n"
                             "EINR-NAVAR:2,,30x1&&3004&3005;\n"
                             "EINR-NAVAR:3,,3001&&3003;\n";
    QStringList problems;
    const QStringList protocol =
        EvaluateRegenLines(NormaliseRegenText(regen), {"3001", "3002", "3005", "5000"}, 12, 0, problems);
    // The oversized range's numbers and the range with a bound that is no number are left out; the listed
    // entries and the next command still count.
    QCOMPARE(protocol, (QStringList{"3005 in NAVAR ; Navarnummer: 2", "3001 in NAVAR ; Navarnummer: 3",
                                    "3002 in NAVAR ; Navarnummer: 3"}));
    QCOMPARE(problems.size(), 2);
    // The message names the range and the whole command, so that the place can be found in the
    // regen file.
    QVERIFY2(problems[0].contains("1&&99999999") && problems[0].contains("EINR-NAVAR:1,,1&&99999999;"),
             qPrintable(problems[0]));
    QVERIFY2(problems[1].contains("30x1&&3004"), qPrintable(problems[1]));

    // A range of exactly the limit is taken.
    problems.clear();
    // 1 to 10000 with both ends counted makes 10000 numbers. The command is passed as a finished
    // line, since NormaliseRegenText is only needed for raw text.
    QCOMPARE(EvaluateRegenLines({"EINR-NAVAR:4,,1&&10000;"}, {"9999"}, 12, 0, problems),
             QStringList{"9999 in NAVAR ; Navarnummer: 4"});
    QVERIFY(problems.isEmpty());
}

void TestGroupCheck::fileEvaluationLeavesTheRegenFileAlone() {
    TestEnvironment env;
    ForbiddenUserInterface forbidden;
    // The text has leading blanks, a blank after a comma, a command over two lines and no final
    // line feed, which gives the clean-up something to change in the copy.
    const QByteArray regen = "  EINR-SA:TLN, 3000,,,SPR,\r\n 3001&3002,;\r\nEINR-NAVAR:1,,3001&&3003";
    const QString regenFile = env.Root() + "/regen.txt";
    QVERIFY(TestEnvironment::WriteFile(regenFile, regen));
    GroupCheckRequest request;
    request.regenFile = regenFile;
    // The cleaned text goes to this separate path, which is what allows the regen file to stay
    // byte for byte the same.
    request.workCopy = env.Root() + "/zdv1.log";
    request.protocolFile = env.Root() + "/protokoll.txt";
    request.subscribers = {"3000", "3001", "3002"};
    request.pexonVersion = 12;
    Feedback fb;
    const GroupCheckOutcome outcome = EvaluateRegenFile(request, fb);
    QVERIFY(outcome.written);
    QVERIFY2(fb.Notices().isEmpty(), qPrintable(fb.Texts().join('\n')));
    QCOMPARE(TestEnvironment::ReadFile(regenFile), regen);
    // The work copy has lost the blanks and carriage returns and gained a final line feed, but the
    // break inside the SA command is still there. Joining therefore happens after this copy is
    // made.
    QCOMPARE(TestEnvironment::ReadFile(request.workCopy),
             QByteArray("EINR-SA:TLN,3000,,,SPR,\n3001&3002,;\nEINR-NAVAR:1,,3001&&3003\n"));
    // The protocol ends its lines with CR LF, the last one too, unlike the work copy with its bare
    // line feeds.
    QCOMPARE(TestEnvironment::ReadFile(request.protocolFile),
             QByteArray("3000 in SA ; Name:  ; Hauptrufnummer: 3000\r\n3001 in SA ; Name:  ; Hauptrufnummer: "
                        "3000\r\n3002 in SA ; Name:  ; Hauptrufnummer: 3000\r\n3001 in NAVAR ; Navarnummer: "
                        "1\r\n3002 in NAVAR ; Navarnummer: 1\r\n"));
    QVERIFY(forbidden.Calls().isEmpty());
}

void TestGroupCheck::protocolThatCannotBeWrittenIsTold() {
    TestEnvironment env;
    ForbiddenUserInterface forbidden;
    const QString regenFile = env.Root() + "/regen.txt";
    QVERIFY(TestEnvironment::WriteFile(regenFile, "EINR-NAVAR:1,,3001;\n"));
    GroupCheckRequest request;
    request.regenFile = regenFile;
    request.workCopy = env.Root() + "/zdv1.log";
    // The folders on this path do not exist, so opening the protocol fails although the evaluation
    // itself has a valid command and subscriber.
    request.protocolFile = env.Root() + "/no/such/folder/protokoll.txt";
    request.subscribers = {"3001"};
    Feedback fb;
    QVERIFY(!EvaluateRegenFile(request, fb).written);
    QCOMPARE(fb.LastError(), QString("Pfad für Protokoll Datei überprüfen!"));
    QVERIFY(!QFile::exists(request.protocolFile));

    // A missing regen file is told and no protocol is left behind.
    request.protocolFile = env.Root() + "/protokoll.txt";
    // The protocol path is a usable one again, so the missing regen file is the only reason left
    // to fail. The fresh Feedback keeps the first error from passing for the second.
    request.regenFile = env.Root() + "/missing.txt";
    Feedback missing;
    QVERIFY(!EvaluateRegenFile(request, missing).written);
    QVERIFY(missing.LastError().contains("missing.txt"));
    QVERIFY(!QFile::exists(request.protocolFile));
}

void TestGroupCheck::liveSubscribersOnly() {
    TestEnvironment env;
    const QString node = env.Root() + "/User1.DB";
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
    {
        // The inner scope destroys the database object before LiveCallNumbers opens the same node.
        FolderDatabase db(node);
        // 3002 has a NULL status and must count as live, although a plain SQL comparison with NULL
        // would drop it. 3004 has an ordinary number, so its status 16392, which is 16384 + 8,
        // must be enough to leave it out; a test for equality with 16384 would miss it. The Dummy
        // value 1 does not exclude 3005.
        db.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Dummy, Status) VALUES ('3001', 1, 88, 0, 1), "
                "('3002', 1, 89, 0, NULL), ('-3003', 1, 90, 0, 16384), ('3004', 1, 91, 0, 16392), "
                "('3005', 1, 92, 1, 0)");
    }
    const QStringList live = LiveCallNumbers(node);
    QCOMPARE(live, (QStringList{"3001", "3002", "3005"}));
    QStringList problems;
    // The range covers five numbers and both its ends are included. The two that are not live drop
    // out here because they are missing from the list.
    QCOMPARE(EvaluateRegenLines({"EINR-NAVAR:1,,3001&&3005;"}, live, 12, 0, problems),
             (QStringList{"3001 in NAVAR ; Navarnummer: 1", "3002 in NAVAR ; Navarnummer: 1",
                          "3005 in NAVAR ; Navarnummer: 1"}));
}

// A core application without a GUI is enough. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestGroupCheck)
#include "tst_groupcheck.moc"
