// The plausibility check of the name keys: the regenerate commands of every board or one (in the node's
// command language, the number block checked first), the kind of a destination line by its number, the key
// dispatch and the four key checks with their messages, which accumulate over the checks of one window.
#include "core/views/NameKeyCheck.h"
#include "platform/store/FolderDatabase.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The checker's messages for a name key of board prefix 500 with the key and content given.
QStringList MessagesFor(const QString& key, const QString& content, const NameKeyLimits& limits = {}) {
    // Each call makes its own checker, because admin1bis15 grows with the lines one checker sees;
    // the caller thus gets the messages of this one line. The number is fixed at 50000, as the
    // ending 00 is what leads to the key checks.
    TNameKeyCheck check(limits);
    // The content goes between the quotes unescaped, so the rows that use this helper keep double
    // quotes out of it.
    check.CheckLine("EINR-ZIEL:NA,50000," + key + ",\"" + content + "\",BG001,1;");
    return check.admin1bis15;
}

} // namespace

// The board lists travel through a QTest data column, and Qt needs the element type known to its
// meta type system for that. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(cordavo::NameKeyBoard)

class TestNameKeyCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regenerateCommands_data();
    void regenerateCommands();
    void boardsOfTheNode();
    void numberKind_data();
    void numberKind();
    void destinationParts();
    void keyChecks_data();
    void keyChecks();
    void entriesNotAccepted_data();
    void entriesNotAccepted();
    void checksAccumulate();
};

// Board -1 asks for all boards, another value for the board with that number; language 0 writes NA
// and 1 writes NAME. The numbers are the prefix followed by two digits, so prefix 61 gives 6100 to
// 6123. The first part ends at 06 for all boards but at 04 for a single one, so the two forms must
// not be merged.
void TestNameKeyCheck::regenerateCommands_data() {
    QTest::addColumn<QList<NameKeyBoard>>("boards");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("refused");
    const QList<NameKeyBoard> two = {{1, "5"}, {2, "61"}};
    QTest::newRow("all boards, German")
        << two << -1 << 0
        << QStringList{"REG-ZIEL:NA,500&&506&508&&523;", "REG-ZIEL:NA,6100&&6106&6108&&6123;"} << 0;
    QTest::newRow("one board, German") << two << 1 << 0 << QStringList{"REG-ZIEL:NA,500&&504&508&&523;"} << 0;
    QTest::newRow("one board, English")
        << two << 2 << 1 << QStringList{"REG-ZIEL:NAME,6100&&6104&6108&&6123;"} << 0;
    // The prefix becomes part of the command text, and "5;EINR-X" would end the command early and
    // start another. That board and the one with an empty prefix go to refused, which makes 2,
    // while board 3 still gets its line: one bad prefix does not stop the batch.
    QTest::newRow("a number block that is none is left out")
        << QList<NameKeyBoard>{{1, "5;EINR-X"}, {2, ""}, {3, "7"}} << -1 << 0
        << QStringList{"REG-ZIEL:NA,700&&706&708&&723;"} << 2;
}

void TestNameKeyCheck::regenerateCommands() {
    QFETCH(QList<NameKeyBoard>, boards);
    QFETCH(int, board);
    QFETCH(int, language);
    QFETCH(QStringList, lines);
    QFETCH(int, refused);
    const RegBatch batch = WriteRegBatch(boards, board, language);
    QCOMPARE(batch.lines, lines);
    QCOMPARE(batch.refused.size(), refused);
    // Reading entry 0 needs a filled list. The size comparison above leaves the function on a
    // mismatch, so a nonzero refused means that the entry exists.
    if (refused) QVERIFY2(batch.refused[0].contains("PREFIX"), qPrintable(batch.refused[0]));
}

void TestNameKeyCheck::boardsOfTheNode() {
    TestEnvironment env;
    const QString node = env.Root() + "/User1.DB";
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
    {
        // The inner block closes this connection before NameKeyBoards opens the same node by its
        // path.
        FolderDatabase db(node);
        // Board 7 goes in ahead of board 2, and the prefix of board 2 has blanks around it. The
        // result must therefore be ordered by board number and carry the trimmed prefix "5"; rows
        // already in order would prove neither.
        db.Exec("INSERT INTO KRMB (KRMB, PREFIX) VALUES (7, '7'), (2, ' 5 ')");
    }
    const QList<NameKeyBoard> boards = NameKeyBoards(node);
    QCOMPARE(boards.size(), 2);
    QCOMPARE(boards[0].number, 2);
    QCOMPARE(boards[0].prefix, QString("5"));
    QCOMPARE(boards[1].number, 7);
}

// The last two digits of the destination number decide: 50003 ends in 03 and gives 1, 50008 ends
// in 08 and gives 0. The command word has no say, as the ADD-ZIEL:NAME row shows. A line without a
// number falls into kind 2, together with 05 and 24.
void TestNameKeyCheck::numberKind_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::newRow("00") << "EINR-ZIEL:NA,50000,1,\"2x\",BG001,1;" << 3;
    QTest::newRow("01") << "EINR-ZIEL:NA,50001,5,\"x\",BG003,1;" << 3;
    QTest::newRow("03") << "EINR-ZIEL:NA,50003,1,\"x\",BG001,1;" << 1;
    QTest::newRow("05") << "EINR-ZIEL:NA,50005,1,\"x\",BG001,1;" << 2;
    QTest::newRow("08") << "EINR-ZIEL:NA,50008,1,\"x\",BG001,1;" << 0;
    QTest::newRow("23") << "ADD-ZIEL:NAME,50023,1,\"x\",AD001,1;" << 0;
    QTest::newRow("24") << "EINR-ZIEL:NA,50024,1,\"x\",BG001,1;" << 2;
    QTest::newRow("no number") << "EINR-ZIEL:NA" << 2;
}

void TestNameKeyCheck::numberKind() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QCOMPARE(NumberKind(line), kind);
}

void TestNameKeyCheck::destinationParts() {
    // The destination number is the item after the command word.
    QCOMPARE(TNameKeyCheck::DestinationParts("EINR-ZIEL:NA,50001,12,\"Ansage, Band\",BG4,2;"),
             (QStringList{"50001", "01", "12", "Ansage, Band", "4", "2"}));
    // A line without items still yields six strings, so code that reads the parts by position
    // finds each place filled, if only with an empty text.
    QCOMPARE(TNameKeyCheck::DestinationParts("EINR-ZIEL:NA"), (QStringList{"", "", "", "", "", ""}));
}

void TestNameKeyCheck::keyChecks_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("pexonVersion");
    QTest::addColumn<QStringList>("messages");
    // For key 1 the first character picks the message and the second is not judged: "2x" is
    // positive, "x2" is invalid. The length comes first, so a lone "2" gets the length message
    // although its digit is a known one.
    QTest::newRow("sync positive") << "1"
                                   << "2x" << 12 << QStringList{"Sync: Sync positiv"};
    QTest::newRow("sync negative") << "1"
                                   << "3x" << 12 << QStringList{"Sync: Sync negativ"};
    QTest::newRow("sync not set") << "1"
                                  << "00" << 12 << QStringList{"Sync: Feld nicht gesetzt"};
    QTest::newRow("sync in progress") << "1"
                                      << "41" << 12 << QStringList{"Sync: Sync in progress"};
    QTest::newRow("sync other digit") << "1"
                                      << "7x" << 12 << QStringList{"Sync: Ungültiger Wert"};
    QTest::newRow("sync no digit") << "1"
                                   << "x2" << 12 << QStringList{"Sync: Ungültiger Wert"};
    QTest::newRow("sync one character") << "1"
                                        << "2" << 12 << QStringList{"Sync: Feld hat falsche Länge"};
    // The version moves the bounds: 16 is refused at version 2 and accepted at version 3, where
    // 128 fails, one above the 127 that keyChecks passes in. An accepted board is reported too,
    // with its bare number.
    QTest::newRow("board 16, version 2") << "2"
                                         << "16" << 2 << QStringList{"BRQ NR: 16 ist ungültig"};
    QTest::newRow("board 17, version 2") << "2"
                                         << "17" << 2 << QStringList{"BRQ NR: 17"};
    QTest::newRow("board 16, version 3") << "2"
                                         << "16" << 3 << QStringList{"BRQ NR: 16"};
    QTest::newRow("board 128, version 3") << "2"
                                          << "128" << 3 << QStringList{"BRQ NR: 128 ist ungültig"};
    QTest::newRow("board no number") << "2"
                                     << "1x" << 12 << QStringList{"BRQ NR: 1x ist ungültig"};
    // The empty content stands between two blanks in the expected text, so the double blank there
    // is intended.
    QTest::newRow("board empty") << "2"
                                 << "" << 12 << QStringList{"BRQ NR:  ist ungültig"};
    QTest::newRow("board too long") << "2"
                                    << "1234" << 12 << QStringList{"BRQ NR: Nummer ist zu lang"};
    QTest::newRow("DECT id") << "3"
                             << "0300000000" << 12 << QStringList{"DECT ID: 0300000000"};
    QTest::newRow("DECT id not 1...") << "3"
                                      << "0100000000" << 12 << QStringList{"DECT ID: 0100000000 ungültig"};
    QTest::newRow("DECT id no number") << "3"
                                       << "03000x0000" << 12 << QStringList{"DECT ID: 03000x0000 ungültig"};
    // The length is judged before the digits, so the five characters get this one message. Its
    // text follows the content without a blank, and the comparison is exact.
    QTest::newRow("DECT id length") << "3"
                                    << "12345" << 12
                                    << QStringList{"DECT ID: 12345Länge Namenstasten Inhalts nicht korrekt"};
    QTest::newRow("no announcement device")
        << "4"
        << "#kein" << 12 << QStringList{"Ext Ansageger: Kein externes Ansagegerät vorhanden"};
    // This name has 23 characters and is refused; the one in the next row has 22 and passes.
    // Passing leaves no message here, unlike keys 1 to 3, which also report good values.
    QTest::newRow("announcement device too long")
        << "4"
        << "Ansagegeraet-1234567890" << 12 << QStringList{"Ext Ansageger: Ansagegeraet-1234567890 ungültig"};
    QTest::newRow("announcement device") << "4"
                                         << "Ansagegeraet-123456789" << 12 << QStringList{};
    QTest::newRow("key 5 passes") << "5"
                                  << "anything" << 12 << QStringList{};
}

void TestNameKeyCheck::keyChecks() {
    QFETCH(QString, key);
    QFETCH(QString, content);
    QFETCH(int, pexonVersion);
    QFETCH(QStringList, messages);
    QCOMPARE(MessagesFor(key, content, {pexonVersion, 1, 127}), messages);
}

// The code strings are put together in the order A, C, D, B: for number 50001, key 5, BG003 and
// last item 1 they give 1 (from 01), 3, 1 and 5, so "1315". With key 1 in place of 5 the same line
// leaves no code.
void TestNameKeyCheck::entriesNotAccepted_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("A=1 C=3 D=1 B=5") << "EINR-ZIEL:NA,50001,5,\"x\",BG003,1;" << QStringList{"1315"}
                                     << QStringList{"50001", "01", "5", "x", "003", "1"};
    QTest::newRow("A=1 C=3 D=1 B=1 passes") << "EINR-ZIEL:NA,50001,1,\"x\",BG003,1;" << QStringList{}
                                            << QStringList{"50001", "01", "1", "x", "003", "1"};
    QTest::newRow("A=1 C=4 D=2 B=7") << "EINR-ZIEL:NA,50001,7,\"x\",BG004,2;" << QStringList{"1427"}
                                     << QStringList{"50001", "01", "7", "x", "004", "2"};
    QTest::newRow("a number ending in 05 only fills the parts")
        << "EINR-ZIEL:NA,50005,1,\"3x\",BG001,1;" << QStringList{}
        << QStringList{"50005", "05", "1", "3x", "001", "1"};
}

void TestNameKeyCheck::entriesNotAccepted() {
    QFETCH(QString, line);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, parts);
    TNameKeyCheck check;
    // The result counts the destination line alone, not the regenerate command before it or the
    // closing line after it. Those two also leave zwList as the destination line filled it.
    QCOMPARE(check.CheckLines({"REG-ZIEL:NA,500&&506&508&&523;", line, "REGENERIEREN DURCHGEFUEHRT;"}), 1);
    QCOMPARE(check.zuvList, codes);
    QCOMPARE(check.zwList, parts);
    // The row with 50001, key 1 and content "x" would get the length message under 50000. An empty
    // list here shows that the key checks do not run for the other endings.
    QVERIFY(check.admin1bis15.isEmpty());
}

void TestNameKeyCheck::checksAccumulate() {
    TNameKeyCheck check({12, 1, 127});
    const QStringList log = {"EINR-ZIEL:NA,50000,1,\"2x\",BG001,1;", "EINR-ZIEL:NA,50000,2,\"1x\",BG001,1;",
                             "EINR-ZIEL:NA,50000,3,\"0300000000\",BG001,1;"};
    QCOMPARE(check.CheckLines(log), 3);
    // The second run returns 3 again, not 6: the count belongs to the call, while the messages
    // stay in the checker and double.
    QCOMPARE(check.CheckLines(log), 3);
    const QStringList once = {"Sync: Sync positiv", "BRQ NR: 1x ist ungültig", "DECT ID: 0300000000"};
    QCOMPARE(check.admin1bis15, once + once);
    // Place 3 is the content, and it comes from the last line checked, as each destination line
    // replaces the parts.
    QCOMPARE(check.zwList.value(3), QString("0300000000"));
}

QTEST_GUILESS_MAIN(TestNameKeyCheck)
#include "tst_namekeycheck.moc"
