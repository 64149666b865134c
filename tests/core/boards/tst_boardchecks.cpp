// The board rules over a snapshot of boards and subscribers: number blocks, the deregistration number, the
// block register, the number-plan conflicts with their texts, positions, service values and the check before
// applying.
#include "core/base/ProgramContext.h"
#include "core/boards/BoardNumberChecks.h"
#include "core/boards/BoardPositionChecks.h"
#include "core/boards/BoardServiceChecks.h"
#include "core/boards/NumberPlanChecks.h"
#include "core/boards/VirtualNodes.h"
#include "platform/store/FolderDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace cordavo;

namespace {

// The field of the report's first deferred input error (the one the window shows); "" when none.
QString FirstInputField(const CheckReport& r) {
    // Only deferred messages are tied to the window's error display; those shown at once are
    // passed over. The order of the report decides, so the first failing check names the field.
    for (const CheckMessage& m : r.messages)
        if (m.shown == CheckMessage::Shown::Deferred) return m.field;
    return QString();
}

// The defaults give a board that was never generated and has a place of its own. Tests then change
// the one value they are about.
CheckedBoard MakeBoard(int krmb, const QString& prefix, const QString& sprefix = {},
                       const QString& dereg = {}, int type = 4) {
    CheckedBoard b;
    b.krmb = krmb;
    b.ltg = "1";
    b.ltu = "1";
    // The slot repeats the board number, so boards made here never share a position within LTU 1
    // unless a test makes them.
    b.slot = QString::number(krmb);
    b.type = type;
    // The port count follows from the deregistration number. Such a number needs a board of at
    // least 152 ports, so a board with one gets 216 and a board without one gets 151, just below
    // the limit.
    b.commAnz = dereg.isEmpty() ? "151" : "216";
    b.prefix = prefix;
    b.sprefix = sprefix;
    b.deregNr = dereg;
    b.status = "0";
    return b;
}

// The board is a text because the checks tell an empty one and "0" from a real number. The default
// port 100 is an ordinary one; 152 is what the tests use for a deregistration subscriber.
CheckedSubscriber MakeSubscriber(const QString& number, const QString& board, int port = 100,
                                 const QString& master = "1") {
    CheckedSubscriber u;
    u.number = number;
    u.board = board;
    u.port = port;
    u.master = master;
    // A blank status and a status of 0 are different things, so the flag has to be cleared along
    // with setting the value.
    u.statusBlank = false;
    u.status = 1;
    return u;
}

// A multi-board node of cordless version 5: board 1 (blocks 10/11, dereg 1050) is shown, board 2 has 20/21
// and dereg 2250; registration number 900.
BoardCheckSnapshot Node() {
    // The values are chosen so that no check objects: 1050 lies in block 10 but its last digits 50
    // are not a base-station port, and 2250 lies outside 20 and 21. A test that changes one value
    // can therefore blame the outcome on it.
    BoardCheckSnapshot s;
    s.regNr = "900";
    s.wabe = "0";
    s.brqConfig = 1;
    s.qmxVers = 5;
    // Version 9 allows LTU numbers up to 99, which the range tests depend on.
    s.pexonVers = 9;
    s.boards = {MakeBoard(1, "10", "11", "1050"), MakeBoard(2, "20", "21", "2250")};
    return s;
}

// Fills the edit fields with what is stored, so the window starts out unchanged. The board must
// exist in the snapshot, since the result of the lookup is dereferenced without a test.
BoardCheckEdits Shown(const BoardCheckSnapshot& s, int board = 1) {
    const CheckedBoard& b = *s.Board(QString::number(board));
    BoardCheckEdits e;
    e.boardKey = b.Key();
    e.ltu = b.ltu;
    e.slot = b.slot;
    e.phone1 = b.prefix;
    e.phone2 = b.sprefix;
    e.dereg = b.deregNr;
    e.saKennz = b.sakennz;
    e.portAnz = b.commAnz;
    e.wabe = "0";
    // Any value from 1 to 1000 would do for these three; 5 keeps the service checks silent.
    e.cos = e.lcoss = e.lcosd = "5";
    e.vbz = "0";
    return e;
}

// Virtual nodes 1 ("7", groups 0&1) and 2 ("8", group 2).
void AddVirtualNodes(BoardCheckSnapshot& s) {
    // The flag and the table belong together: the first switches the rules on, the second gives
    // them access codes to look up. The groups of one node are joined by "&", so code 7 serves
    // groups 0 and 1 and code 8 only group 2.
    s.virtualNumbering = true;
    s.virtualNodes = {{"1", "7", "0&1"}, {"2", "8", "2"}};
}

} // namespace

// The slots run against snapshots held in memory; only loadsTheNodeTables opens a database. A slot
// whose name ends in _data supplies the rows for its namesake and must be declared here for QtTest
// to find it.
class TestBoardChecks : public QObject {
    Q_OBJECT
private slots:
    void numberTerms();
    void numberInBlock_data();
    void numberInBlock();
    void blocksCollide_data();
    void blocksCollide();
    void checkBlockField_data();
    void checkBlockField();
    void validateDeregNumber_data();
    void validateDeregNumber();
    void lockedDeregNumberGoesBack();
    void blockRegister_data();
    void blockRegister();
    void blockExitCheck();
    void blockExitUnderVirtualNumbering_data();
    void blockExitUnderVirtualNumbering();
    void checkBlockLength();
    void conflictTexts_data();
    void conflictTexts();
    void subscriberNumbers_data();
    void subscriberNumbers();
    void deregAndRegistrationNumbers_data();
    void deregAndRegistrationNumbers();
    void missingAccessCodeIsShownForEveryBoard();
    void huntingCode_data();
    void huntingCode();
    void diagnosticNumber_data();
    void diagnosticNumber();
    void positions_data();
    void positions();
    void olderProgramHasOneLtuOnEveryRemoteShelf();
    void fieldChecks_data();
    void fieldChecks();
    void serviceValues();
    void boardTypes();
    void validateBeforeApply_data();
    void validateBeforeApply();
    void generatedBoardSkipsUnchangedBlocks();
    void onlyTheFirstInputErrorIsShown();
    void boardTableChecksStopAtTheFirstFailure();
    void loadsTheNodeTables();
};

void TestBoardChecks::numberTerms() {
    // An empty text is a prefix of nothing. Without this rule every unfilled number field would
    // clash with every number.
    QVERIFY(!IsNumberPrefix("", "12"));
    // A number counts as a prefix of itself, so one prefix test covers equality as well.
    QVERIFY(IsNumberPrefix("12", "12"));
    // Tests both directions, so the order of the arguments does not matter; two empty texts still
    // do not match.
    QVERIFY(PrefixesEitherWay("123", "12"));
    QVERIFY(!PrefixesEitherWay("", ""));
    QCOMPARE(LastTwoDigits("1205"), 5);
    // These two digits are the port within a block: 1205 is port 5 of block 12. A text of one
    // digit is taken whole.
    QCOMPARE(LastTwoDigits("12A5"), 10);
    QCOMPARE(LastTwoDigits("7"), 7);
    // The code is handled as a number, so the leading zero is lost. A text that is no number
    // yields an empty result, and HuntingCodeHint then stays empty too.
    QCOMPARE(PlusOne("0700"), QString("701"));
    QCOMPARE(PlusOne("7a"), QString());
    QCOMPARE(HuntingCodeHint("700", 0), QString("Hint: 701 wird auch für die SA Gruppen verwendet!"));
    QCOMPARE(HuntingCodeHint("700", 1), QString("Hint: 701 will be also used for the hunting groups!"));
    QCOMPARE(HuntingCodeHint("70x", 0), QString());
}

// n is the number with its group wn, block the block with its group wb, and field says which kind
// of block it is. The last column is true when the number does not touch the block.
void TestBoardChecks::numberInBlock_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("wn");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("wb");
    QTest::addColumn<bool>("free");
    // In a base block a number clashes when its last two digits are a base-station port. 1205
    // gives 5 and clashes, 1224 in the next row gives 24 and is free.
    QTest::newRow("base-station port 05") << false << "1205"
                                          << ""
                                          << "12"
                                          << "EditPhone1"
                                          << "" << false;
    QTest::newRow("24 is no base-station port") << false << "1224"
                                                << ""
                                                << "12"
                                                << "EditPhone1"
                                                << "" << true;
    // The same 1224 clashes as soon as block 12 is a link block. Its ports run from 24 to 87, and
    // 88 is free again.
    QTest::newRow("link port 24") << false << "1224"
                                  << ""
                                  << "12"
                                  << "EditPhone2"
                                  << "" << false;
    // The field name is written in lower case here and must still select the link ports, so the
    // comparison may not depend on case.
    QTest::newRow("link port 87") << false << "1287"
                                  << ""
                                  << "12"
                                  << "editphone2"
                                  << "" << false;
    QTest::newRow("88 is no link port") << false << "1288"
                                        << ""
                                        << "12"
                                        << "EditPhone2"
                                        << "" << true;
    // Without virtual numbering only a number exactly two digits longer than the block can clash.
    // 12345 starts with 12 but leaves three digits.
    QTest::newRow("longer number") << false << "12345"
                                   << ""
                                   << "12"
                                   << "EditPhone1"
                                   << "" << true;
    // Only the two block fields have ports. For another field the answer is free, whatever the
    // numbers are.
    QTest::newRow("other field never clashes") << false << "1205"
                                               << ""
                                               << "12"
                                               << "EditDereg"
                                               << "" << true;
    QTest::newRow("empty block") << false << "1205"
                                 << ""
                                 << ""
                                 << "EditPhone1"
                                 << "" << true;
    // After the access code 7 the number 1205 is port 5 of block 12. With the same code and this
    // exact length the number clashes although the groups 0 and 1 differ.
    QTest::newRow("virtual: same code") << true << "71205"
                                        << "0"
                                        << "712"
                                        << "EditPhone1"
                                        << "1" << false;
    // Code 8 instead of 7 means another virtual node, so the numbers cannot meet, not even within
    // the same group.
    QTest::newRow("virtual: other code") << true << "81205"
                                         << "0"
                                         << "712"
                                         << "EditPhone1"
                                         << "0" << true;
    // 712305 is one digit longer than a port number of block 712. Such a number clashes only when
    // both are in the same group; the next row changes the group to 1 and is free.
    QTest::newRow("virtual: longer, same group") << true << "712305"
                                                 << "0"
                                                 << "712"
                                                 << "EditPhone1"
                                                 << "0" << false;
    QTest::newRow("virtual: longer, other group") << true << "712305"
                                                  << "0"
                                                  << "712"
                                                  << "EditPhone1"
                                                  << "1" << true;
}

void TestBoardChecks::numberInBlock() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, n);
    QFETCH(QString, wn);
    QFETCH(QString, block);
    QFETCH(QString, field);
    QFETCH(QString, wb);
    QFETCH(bool, free);
    BoardCheckSnapshot s;
    // Without virtual numbering an empty snapshot is enough, since the number, the block and the
    // field come in as arguments.
    if (virtualNumbering) AddVirtualNodes(s);
    // NumberInBlock returns true when the number is not in the block. Its result can be read as
    // "free", which is the opposite of what the name suggests.
    QCOMPARE(NumberInBlock(s, n, wn, block, field, wb), free);
}

// other is a block already given away and edited the one being typed, each with its group. As with
// NumberInBlock the last column is true when the two can live side by side.
void TestBoardChecks::blocksCollide_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("wo");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("we");
    QTest::addColumn<bool>("free");
    QTest::newRow("same block") << false << "12"
                                << ""
                                << "12"
                                << "" << false;
    // Without virtual numbering only equal blocks collide. 12 and 123 share their beginning, but
    // their numbers differ in length.
    QTest::newRow("12 and 123 touch but do not collide") << false << "123"
                                                         << ""
                                                         << "12"
                                                         << "" << true;
    // Both blocks have code 7 and the same length, so they collide even though they are in groups
    // 0 and 1.
    QTest::newRow("virtual: same code and length") << true << "712"
                                                   << "0"
                                                   << "712"
                                                   << "1" << false;
    // 7123 begins with the edited block 712, and both are in group 0, so numbers of one would run
    // into the other. In different groups, as in the next row, they are kept apart.
    QTest::newRow("virtual: prefix, same group") << true << "7123"
                                                 << "0"
                                                 << "712"
                                                 << "0" << false;
    QTest::newRow("virtual: prefix, other group") << true << "7123"
                                                  << "0"
                                                  << "712"
                                                  << "1" << true;
    QTest::newRow("virtual: other code") << true << "812"
                                         << "0"
                                         << "712"
                                         << "0" << true;
    // The prefix test goes one way only: the other block may not begin with the edited one. An
    // edited 7123 next to an existing 712 is accepted.
    QTest::newRow("virtual: edited longer") << true << "712"
                                            << "0"
                                            << "7123"
                                            << "0" << true;
}

void TestBoardChecks::blocksCollide() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, other);
    QFETCH(QString, wo);
    QFETCH(QString, edited);
    QFETCH(QString, we);
    QFETCH(bool, free);
    BoardCheckSnapshot s;
    if (virtualNumbering) AddVirtualNodes(s);
    // BlocksCollide returns true when there is no collision. A caller that goes by the name would
    // get the decision the wrong way round.
    QCOMPARE(BlocksCollide(s, other, wo, edited, "editphone1", we), free);
    // With a field that is not a block field the result is true in every row, including those that
    // have just collided.
    QVERIFY(BlocksCollide(s, other, wo, edited, "EditDereg", we));
}

// The rows are laid against Node() plus four subscribers, with board 1 being edited. An empty
// message means that the value is accepted.
void TestBoardChecks::checkBlockField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("free block") << "EditPhone1"
                                << "30"
                                << "";
    QTest::newRow("empty dereg") << "EditDereg"
                                 << ""
                                 << "Bitte geben Sie eine Deregistriernummer ein.";
    QTest::newRow("empty link block") << "EditPhone2"
                                      << ""
                                      << "Bitte geben Sie den BRQ Rufnummernblock ein!";
    QTest::newRow("empty base block") << "EditPhone1"
                                      << ""
                                      << "Es fehlt ein Eintrag.";
    // The registration number 900 is port 0 of block 9, so 9 cannot become a base block.
    QTest::newRow("registration number in block") << "EditPhone1"
                                                  << "9"
                                                  << "Diese Nummer wird bereits als "
                                                     "Registriernummer verwendet.";
    // The board's own deregistration number 1050 would be link port 50 of block 10. The clash is
    // refused even though both values belong to the same board.
    QTest::newRow("own dereg number in link block") << "EditPhone2"
                                                    << "10"
                                                    << "Diese Nummer wird bereits als "
                                                       "Deregistriernummer verwendet.";
    QTest::newRow("other board's block") << "EditPhone1"
                                         << "20"
                                         << "Rufnummernblock ist schon vergeben!";
    QTest::newRow("other board's link block") << "EditPhone2"
                                              << "21"
                                              << "Rufnummernblock ist schon vergeben!";
    // 22 is nobody's block, but board 2 has 2250 as its deregistration number, which would be link
    // port 50 in it.
    QTest::newRow("other board's dereg number") << "EditPhone2"
                                                << "22"
                                                << "Rufnummernblock ist schon vergeben!";
    // Subscriber 40 has the board "0". A row like that is treated as a registration number, so the
    // message names one although the stored registration number is 900.
    QTest::newRow("subscriber without board") << "EditPhone1"
                                              << "40"
                                              << "Diese Nummer wird bereits als Registriernummer verwendet.";
    // Subscriber 41 sits on port 152 of board 2, which makes it that board's deregistration number
    // and not an ordinary subscriber.
    QTest::newRow("other board's dereg subscriber") << "EditPhone1"
                                                    << "41"
                                                    << "Diese Nummer wird bereits als "
                                                       "Deregistriernummer verwendet.";
    // 42 differs from 41 in being on the edited board itself, on port 88 with master "0". The
    // board's own entry does not stand in its way.
    QTest::newRow("own dereg subscriber") << "EditPhone1"
                                          << "42"
                                          << "";
    QTest::newRow("subscriber") << "EditPhone1"
                                << "43"
                                << "Diese Nummer wird bereits als Teilnehmernummer "
                                   "verwendet.";
    // The two numbers may not be prefixes of each other in either direction: 9001 begins with 900,
    // and in the next row 900 begins with 90.
    QTest::newRow("registration is a prefix of dereg") << "EditDereg"
                                                       << "9001"
                                                       << "Rufnummernblock ist schon vergeben!";
    QTest::newRow("dereg prefix of registration") << "EditDereg"
                                                  << "90"
                                                  << "Rufnummernblock ist schon vergeben!";
    // Port 5 of the board's own base block 10. The next row hits link port 30 of its own block 11,
    // and the one after that port 5 of board 2's block.
    QTest::newRow("dereg in own base block") << "EditDereg"
                                             << "1005"
                                             << "Rufnummernblock ist schon vergeben!";
    QTest::newRow("dereg in own link block") << "EditDereg"
                                             << "1130"
                                             << "Rufnummernblock ist schon vergeben!";
    QTest::newRow("dereg in other base block") << "EditDereg"
                                               << "2005"
                                               << "Rufnummernblock ist schon vergeben!";
    // 2250 of board 2 begins with 225, so dialling it would already match the shorter number.
    QTest::newRow("dereg prefix of other dereg") << "EditDereg"
                                                 << "225"
                                                 << "Rufnummernblock ist schon vergeben!";
    // 2090 begins with block 20, but 90 is neither a base-station port nor a link port, so it may
    // be used.
    QTest::newRow("dereg beyond the blocks") << "EditDereg"
                                             << "2090"
                                             << "";
}

void TestBoardChecks::checkBlockField() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    s.subscribers = {MakeSubscriber("40", "0"), MakeSubscriber("41", "2", 152),
                     MakeSubscriber("42", "1", 88, "0"), MakeSubscriber("43", "2")};
    // The list was filled by hand, so its index has to be built before a check looks up a number.
    s.IndexSubscribers();
    BoardCheckEdits e = Shown(s);
    (field == "EditDereg" ? e.dereg : field == "EditPhone1" ? e.phone1 : e.phone2) = value;
    const CheckReport r = CheckBlockField(s, e, field);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.Texts().join('|'), message);
    // The error must point at the field that was checked, because the window puts the cursor
    // there.
    if (!r.ok) QCOMPARE(FirstInputField(r), field);

    // The same values are checked once more on a read-only node. Every row must pass then,
    // including those refused a moment ago.
    s.readOnly = true; // nothing is refused on a node that cannot be written
    QVERIFY(CheckBlockField(s, e, field).ok);
}

// The plain rows use Node() as it is. In the virtual ones the registration number is 7900, the
// stored number of board 1 is 71099 and the board's group is 0.
void TestBoardChecks::validateDeregNumber_data() {
    QTest::addColumn<QString>("dereg");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QString>("message");
    QTest::newRow("unchanged") << "1050" << false << "";
    QTest::newRow("letters") << "10a9" << false << "Ungültige Deregistriernummer. \nMax. Länge = 6";
    // Seven digits are one more than allowed. Letters get the same message, since both mean that
    // the text is not a usable number.
    QTest::newRow("seven digits") << "1234567" << false << "Ungültige Deregistriernummer. \nMax. Länge = 6";
    QTest::newRow("registration number") << "900" << false << "Diese Nummer wurde bereits vergeben.";
    QTest::newRow("other board's") << "2250" << false << "Diese Nummer wurde bereits vergeben.";
    // 1099 begins with neither 7 nor 8, so no virtual node is found for it.
    QTest::newRow("virtual: no access code")
        << "1099" << true
        << "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller "
           "Knoten konfiguriert.";
    // The access code does not count towards the length: taking 7 off 71234567 leaves 1234567,
    // still seven digits where six are allowed.
    QTest::newRow("virtual: too long")
        << "71234567" << true
        << "1234567: Bei der VNR-Konfiguration kann die Lange der Blocknummer neben "
           "VNAC nicht langer als 6 Ziffern sein.";
    // Code 8 exists, but its node lists only group 2, while the board is in group 0.
    QTest::newRow("virtual: group not listed")
        << "81099" << true
        << "Fuer Deregistriernummer ist der Virtuelle Knoten mit Kennzahl  8 "
           "nicht konfiguriert für WABE: 0";
    // The registration number 7900 begins with 790, so the two overlap although they are not
    // equal.
    QTest::newRow("virtual: overlaps registration")
        << "790" << true << "Überschneidung Dereg.Nummer und Reg.Nummer vorhanden!";
    QTest::newRow("virtual: fine") << "71099" << true << "";
}

void TestBoardChecks::validateDeregNumber() {
    QFETCH(QString, dereg);
    QFETCH(bool, virtualNumbering);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    BoardCheckEdits e = Shown(s);
    if (virtualNumbering) {
        AddVirtualNodes(s);
        // The registration number gets an access code too. With the plain 900 the virtual rows
        // could fail over that number instead of the one typed.
        s.regNr = "7900";
        s.vlvWabe = "0";
        s.boards[0].deregNr = "71099";
        e.eachWabe = "0";
    }
    e.dereg = dereg;
    const CheckReport r = ValidateDeregNumber(s, e);
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.ok, message.isEmpty());
}

void TestBoardChecks::lockedDeregNumberGoesBack() {
    BoardCheckSnapshot s = Node();
    // A subscriber on port 152 already uses the stored number 1050. That ties the number to the
    // board, and the typed 1049 is refused although it is valid in itself.
    s.subscribers = {MakeSubscriber("1050", "1", 152)};
    s.IndexSubscribers();
    BoardCheckEdits e = Shown(s);
    e.dereg = "1049";
    const CheckReport r = ValidateDeregNumber(s, e);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.size(), 1);
    // This message is shown at once and not deferred like an input error, and it must be the only
    // one: the other tests of the number are not reached.
    QCOMPARE(r.messages[0].shown, CheckMessage::Shown::AtOnce);
    QCOMPARE(r.messages[0].text,
             QString("Die Deregistriernummer kann nicht geändert werden. Löschen Sie zuerst "
                     "alle Benutzer auf dieser Baugruppe."));
    // The report carries the stored number back into the field, so the window does not go on
    // showing a value that was not accepted. The focus returns to the same field.
    QCOMPARE(r.setTexts.value(0), qMakePair(QString("EditDereg"), QString("1050")));
    QCOMPARE(r.focusField, QString("EditDereg"));
}

// A register line is written as kind;board:block, with kind 0 for the base block and 1 for the
// link block. The last column gives the whole register afterwards, because the order of its lines
// changes too.
void TestBoardChecks::blockRegister_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("after"); // kind;board:block lines
    // Board 1 had base block 10. That line is removed and the new one goes to the end, so a board
    // never holds two lines of the same kind.
    QTest::newRow("new block replaces the board's line") << 1 << 0 << "1"
                                                         << "12" << true << "1;1:11 0;2:20 1;2:21 0;1:12";
    QTest::newRow("unchanged") << 1 << 0 << "1"
                               << "10" << true << "0;1:10 1;1:11 0;2:20 1;2:21";
    // 20 is board 2's base block, and it is refused as a link block too: between boards the kind
    // makes no difference. The register stays as it was.
    QTest::newRow("other board's block") << 1 << 1 << "1"
                                         << "20" << false << "0;1:10 1;1:11 0;2:20 1;2:21";
    // From version 1 a board may use its own base block for its links as well, so 10 appears twice
    // for board 1. Version 0 refuses the same entry in the next row.
    QTest::newRow("own base block as link block, version 1") << 1 << 1 << "1"
                                                             << "10" << true << "0;1:10 0;2:20 1;2:21 1;1:10";
    QTest::newRow("own base block as link block, version 0")
        << 0 << 1 << "1"
        << "10" << false << "0;1:10 1;1:11 0;2:20 1;2:21";
    // Without a board number there is nothing to file the block under. The call succeeds and
    // leaves the register alone.
    QTest::newRow("no board number") << 1 << 0 << ""
                                     << "12" << true << "0;1:10 1;1:11 0;2:20 1;2:21";
}

void TestBoardChecks::blockRegister() {
    QFETCH(int, qmx);
    QFETCH(int, kind);
    QFETCH(QString, board);
    QFETCH(QString, block);
    QFETCH(bool, ok);
    QFETCH(QString, after);
    BlockRegister reg;
    // Each board with both blocks filled gives two lines, base block first, which is the order the
    // expected texts start from.
    reg.Fill(Node().boards);
    const CheckReport r = reg.CheckIn(kind, board, block, qmx, false);
    QCOMPARE(r.ok, ok);
    if (!ok) {
        QCOMPARE(r.Texts(), QStringList{"Rufnummernblock ist schon vergeben!"});
        // The kind also decides where the cursor goes: 0 leads to the base block field, 1 to the
        // link block field.
        QCOMPARE(r.focusField, QString(kind == 0 ? "EditPhone1" : "EditPhone2"));
    }
    QStringList lines;
    for (const auto& l : reg.Lines())
        lines << QString("%1;%2:%3").arg(l.kind).arg(l.board, l.block);
    QCOMPARE(lines.join(' '), after);

    // An unfilled register refuses even a block that nobody uses, so Fill must have run before the
    // first CheckIn.
    BlockRegister empty; // an empty register accepts nothing
    QCOMPARE(empty.CheckIn(0, "1", "12", 1, false).ok, false);
}

void TestBoardChecks::blockExitCheck() {
    BoardCheckSnapshot s = Node();
    BlockRegister reg;
    reg.Fill(s.boards);
    BoardCheckEdits e = Shown(s);

    e.phone1 = "12";
    CheckReport r = BlockExitCheck(s, e, 0, reg);
    // 12 is free, so three things happen together: the check passes, the caller is told to apply
    // the accept rule, and the block is entered in the register as its newest line.
    QVERIFY(r.ok);
    QVERIFY(r.applyAcceptRule);
    QCOMPARE(reg.Lines().last().block, QString("12"));

    // A generated board that keeps its stored block checks nothing.
    s.boards[0].status = "1";
    e.phone1 = "10";
    r = BlockExitCheck(s, e, 0, reg);
    // Passing here does not mean that the block was examined: applyAcceptRule stays false, and a
    // caller has to look at it as well as at ok.
    QVERIFY(r.ok && !r.applyAcceptRule);

    // The board is still generated, but 0 differs from its stored link block 11, so the exemption
    // for unchanged blocks does not apply and the value is tested.
    e.phone2 = "0";
    r = BlockExitCheck(s, e, 1, reg);
    QCOMPARE(r.Texts(), QStringList{"Bitte geben Sie einen gültigen Rufnummernblock für die "
                                    "Verlängerungsverbindungen ein."});
    s.brqConfig = 0; // a single board has no link block to check
    QVERIFY(BlockExitCheck(s, e, 1, reg).ok);
}

// All rows check the base block of board 1. eachWabe is the group chosen for the board, which has
// to be among those of the virtual node whose access code the block begins with.
void TestBoardChecks::blockExitUnderVirtualNumbering_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("eachWabe");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << "712"
                          << "1"
                          << "";
    // Without the code 7 the block is 12345, five digits long. At most four are allowed, because
    // two more are needed for the port.
    QTest::newRow("too long")
        << "712345"
        << "1"
        << "12345: Fur die VNR-Konfiguration kann neben VNAC die Lange der Blocknummer nicht "
           "langer als 4 Ziffern sein (die letzten zwei Ziffern sind reserviert).";
    // Code 8 belongs to the node that has group 2 only, and the board is in group 1. 712 with the
    // same group passes in the first row because code 7 covers 0 and 1.
    QTest::newRow("group not listed")
        << "812"
        << "1"
        << "Fuer Rufnemmerblock for BS  ist der Virtuelle Knoten mit Kennzahl  8 "
           "nicht konfiguriert für WABE: 1";
    // With no group chosen the membership cannot be tested, so the user is sent to set one first.
    QTest::newRow("no group chosen") << "812"
                                     << ""
                                     << "Sie mussen zuerst die DPLN einstellen.";
    QTest::newRow("no access code")
        << "12"
        << "1"
        << "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten "
           "konfiguriert.";
}

void TestBoardChecks::blockExitUnderVirtualNumbering() {
    QFETCH(QString, block);
    QFETCH(QString, eachWabe);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    AddVirtualNodes(s);
    // A registration number with an access code, so that the messages compared below come from the
    // block alone.
    s.regNr = "7900";
    BlockRegister reg;
    reg.Fill(s.boards);
    BoardCheckEdits e = Shown(s);
    e.phone1 = block;
    e.eachWabe = eachWabe;
    const CheckReport r = BlockExitCheck(s, e, 0, reg);
    QCOMPARE(r.Texts().join('|'), message);
}

void TestBoardChecks::checkBlockLength() {
    BoardCheckSnapshot s = Node();
    // Only board 2 loses its link block. The check is asked per kind: for 1 it must name board 2
    // so the window can select it, and for 0 it finds both base blocks filled.
    s.boards[1].sprefix.clear();
    BlockRegister reg;
    reg.Fill(s.boards);
    CheckReport r = reg.CheckBlockLength(1);
    QCOMPARE(r.Texts(), QStringList{"Bitte geben Sie den Verlängerungsverbindungsblock ein!"});
    QCOMPARE(r.board, 2);
    QVERIFY(reg.CheckBlockLength(0).ok);
}

// Each kind number stands for one sentence in two languages, with N and O marking where the first
// and the second number go. Other checks refer to these sentences by number only, so a number may
// not be given another meaning.
void TestBoardChecks::conflictTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    // The texts are UTF-8 literals with umlauts, hence the explicit conversion. The row is named
    // after the kind, which makes a failing sentence easy to find.
    const auto row = [](int kind, const char* de, const char* en) {
        QTest::addRow("kind %d", kind) << kind << QString::fromUtf8(de) << QString::fromUtf8(en);
    };
    row(0, "Teilnehmer und Dereg.Nummer identisch: N", "Station and Dereg.Number identical: N");
    row(1, "Überschneidung Teilnehmerrufnummer N und Rufnummernblock O vorhanden!",
        "Station Number N and Administration Number O are overlapping!");
    row(2, "Überschneidung Teilnehmerrufnummer N und Verlängerungsblock O vorhanden!",
        "Station Number N and Extension Number O are overlapping!");
    row(4, "Überschneidung Dereg.Nummer N und Rufnummernblock O vorhanden!",
        "Dereg.Number N and Administration Number O are overlapping!");
    row(5, "Überschneidung Dereg.Nummer N und Verlängerungsblock O vorhanden!",
        "Dereg.Number N and Extension Number O are overlapping!");
    row(7, "Überschneidung Reg.Nummer N und Verlängerungsblock O vorhanden!",
        "Reg.Number N and Extension Number O are overlapping!");
    row(8, "SA Kennzahl N wird öfter als einmal verwendet!",
        "Hunting group access code N is used more than one time!");
    row(9, "SA Kennzahl N identisch mit einem Teilnehmer!",
        "Hunting group access code N is used also as Station Number!");
    row(10, "Überschneidung SA Kennzahl N und Verlängerungsblock O vorhanden!",
        "Hunting group access code N and Extension Number O are overlapping!");
    row(11, "Überschneidung SA Kennzahl N und Rufnummernblock O vorhanden!",
        "Hunting group access code N and Administration Number O are overlapping!");
    // The second number comes first in this sentence. Swapping the arguments in a caller would
    // still give a readable message, but with the wrong number in each place.
    row(12, "Ext. Ansagegerät O und Teilnehmer N gleich/ineinander enthalten!",
        "Ext. Ann. O and Station Number N identical!");
    row(13, "Ext. Ansagegerät O und Dereg.Teilnehmer N gleich/ineinander enthalten!",
        "Ext. Ann. O and Dereg.Number N identical!");
    row(14, "Überschneidung Rufnummernblock O und Reg.Nummer N vorhanden!",
        "Administration Number O and Reg.NumberN are overlapping!");
    row(15, "SA Kennzahl und Dereg.Nummer identisch: N",
        "Hunting group access code and Dereg.Number identical: N");
    row(16, "SA Kennzahl +1 (für MWI-SA) und Dereg.Nummer identisch: N",
        "Hunting group access code +1 (for MWI) and Dereg.Number identical: N");
    row(17, "SA Kennzahl +1 (für MWI-SA) und Teilnehmer identisch: N",
        "Hunting group access code +1 (for MWI) and a Station Number identical: N");
    row(18, "Überschneidung SA Kennzahl +1 (für MWI-SA) N und Verlängerungsblock O vorhanden!",
        "Hunting group access code +1 (for MWI) N and Extension Number O are overlapping!");
    row(19, "Überschneidung SA Kennzahl +1 (für MWI-SA) N und Rufnummernblock O vorhanden!",
        "Hunting group access code +1 (for MWI) N and Administration Number O are overlapping!");
    row(20, "RK7-Diagnose-Rufnummer und Dereg.Nummer identisch: N",
        "RK7 Maintanence Call Number and Dereg.Number identical: N");
    row(21, "Überschneidung RK7-Diagnose-Rufnummer N und Verlängerungsblock O vorhanden!",
        "RK7 Maintanence Call Number N and Extension Number O are overlapping!");
    row(22, "Überschneidung RK7-Diagnose-Rufnummer N und Rufnummernblock O vorhanden!",
        "RK7 Maintanence Call Number N and Administration Number O are overlapping!");
    row(23, "RK7-Diagnose-Rufnummer und SA Kennzahl identisch: N",
        "RK7 Maintanence Call Number and Hunting Group Access Code identisch: N");
    row(24, "RK7-Diagnose-Rufnummer und SA Kennzahl + 1 (für MWI-SA) identisch: N",
        "RK7 Maintanence Call Number and Hunting Group Access Code + 1 (for MWI-SA) identisch: N");
    row(25, "N ist die SA Kennzahl+1 (für MWI-SA) eines anderen module.",
        "N is the Hunting Group Access Code+1 (for MWI) of another board.");
    // This kind and the next have one sentence for both languages, so a German user sees the
    // English text as well.
    row(26, "Hunting group access code N can not contain virtual node access code!",
        "Hunting group access code N can not contain virtual node access code!");
    row(27, "No Virtual Node is configured for station N", "No Virtual Node is configured for station N");
    row(28, "Überschneidung SA Kennzahl N und Überschneidung Reg.Nummer O vorhanden!",
        "Hunting group access code N and AReg.Number O are overlapping!");
    row(29, "SA Kennzahl +1 (für MWI-SA) N und Überschneidung Reg.Nummer O vorhanden!",
        "Hunting group access code +1 (for MWI)N and AReg.Number O are overlapping!");
}

void TestBoardChecks::conflictTexts() {
    QFETCH(int, kind);
    QFETCH(QString, german);
    QFETCH(QString, english);
    QCOMPARE(NumberConflictText("N", "O", kind, 0), german);
    QCOMPARE(NumberConflictText("N", "O", kind, 1), english);

    CheckReport r; // an error box shown at once, not translated, that refuses
    // The arguments are the same as for the text, and the report must contain exactly that text as
    // its only message.
    ReportNumberConflict(r, "N", "O", kind, 1);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages[0].shown, CheckMessage::Shown::AtOnce);
    QCOMPARE(r.messages[0].kind, MessageKind::Error);
    // The sentence is already in the chosen language, so the display must not send it through the
    // translation a second time.
    QVERIFY(!r.messages[0].translate);
    QCOMPARE(r.messages[0].text, english);
}

// The subscriber is on board 2 while board 1 is shown, so each clash is with the blocks of the
// shown board and not with those of the subscriber's own.
void TestBoardChecks::subscriberNumbers_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("master");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("message");
    // Port 30 counts as part of the base block here, although NumberInBlock already frees 24 for
    // that field. The range is wider in this check, but 90 in the next row lies beyond it.
    QTest::newRow("1030 in base block 10")
        << "1030" << 100 << "1" << qint64(1)
        << "Überschneidung Teilnehmerrufnummer 1030 und Rufnummernblock 10 "
           "vorhanden!";
    QTest::newRow("1090 passes") << "1090" << 100 << "1" << qint64(1) << "";
    // 11 equals the link block but has no port digits behind it, so it is not one of the block's
    // numbers.
    QTest::newRow("a block itself passes") << "11" << 100 << "1" << qint64(1) << "";
    QTest::newRow("link port")
        << "1130" << 100 << "1" << qint64(1)
        << "Überschneidung Teilnehmerrufnummer 1130 und Verlängerungsblock 11 vorhanden!";
    // 105 is not the deregistration number 1050 but a prefix of it, and the message still calls
    // the two identical.
    QTest::newRow("prefix of dereg") << "105" << 100 << "1" << qint64(1)
                                     << "Teilnehmer und Dereg.Nummer "
                                        "identisch: 105";
    // The announcement device has 555, and 5551 begins with it. Here too a prefix is enough.
    QTest::newRow("announcement device")
        << "5551" << 100 << "1" << qint64(1)
        << "Ext. Ansagegerät 555 und Teilnehmer 5551 gleich/ineinander enthalten!";
    // 1050 on port 152 is the deregistration number's own subscriber, which must not be reported
    // as clashing with itself.
    QTest::newRow("dereg subscriber skipped") << "1050" << 152 << "1" << qint64(1) << "";
    // The status is 16384 plus 1, a deleted subscriber. The first row refuses the same number with
    // status 1.
    QTest::newRow("deleted skipped") << "1030" << 100 << "1" << qint64(16385) << "";
    QTest::newRow("other board's block not this check") << "2030" << 100 << "1" << qint64(1) << "";
}

void TestBoardChecks::subscriberNumbers() {
    QFETCH(QString, number);
    QFETCH(int, port);
    QFETCH(QString, master);
    QFETCH(qint64, status);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    s.extNr = "555";
    CheckedSubscriber u = MakeSubscriber(number, "2", port, master);
    u.status = status;
    // 1031 would lie in block 10 just like 1030. Because it has no board it must stay silent, and
    // each row that expects no message would fail if it were tested.
    s.subscribers = {u, MakeSubscriber("1031", "")}; // a row without a board is never tested
    s.IndexSubscribers();
    const CheckReport r = CheckSubscriberNumbers(s, Shown(s));
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.ok, message.isEmpty());
}

// otherDereg is given to board 2 while board 1 is shown. The last column is the board the window
// should select, with 0 for none.
void TestBoardChecks::deregAndRegistrationNumbers_data() {
    QTest::addColumn<QString>("otherDereg");
    QTest::addColumn<QString>("regNr");
    QTest::addColumn<QString>("extNr");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("board");
    QTest::newRow("clean") << "2099"
                           << "900"
                           << ""
                           << "" << 0;
    // 1005 lies in a block of board 1, but the result names board 2, the owner of the number that
    // has to be changed.
    QTest::newRow("dereg in another base block") << "1005"
                                                 << "900"
                                                 << ""
                                                 << "Überschneidung Dereg.Nummer 1005 und Rufnummernblock 10 "
                                                    "vorhanden!"
                                                 << 2;
    QTest::newRow("dereg in another link block")
        << "1130"
        << "900"
        << ""
        << "Überschneidung Dereg.Nummer 1130 und Verlängerungsblock 11 "
           "vorhanden!"
        << 2;
    // The announcement number 209 is a prefix of 2099; neither is in a block, so this is the only
    // clash in the row.
    QTest::newRow("dereg and announcement")
        << "2099"
        << "900"
        << "209"
        << "Ext. Ansagegerät 209 und Dereg.Teilnehmer 2099 gleich/ineinander "
           "enthalten!"
        << 2;
    // 2005 is port 5 of board 2's base block, and the next row's 2130 is port 30 of its link
    // block. Here the result names the owner of the block, since the registration number belongs
    // to no board.
    QTest::newRow("registration in another board's block")
        << "2099"
        << "2005"
        << ""
        << "Überschneidung Rufnummernblock 20 und Reg.Nummer "
           "2005 vorhanden!"
        << 2;
    QTest::newRow("registration in another link block")
        << "2099"
        << "2130"
        << ""
        << "Überschneidung Reg.Nummer 2130 und Verlängerungsblock "
           "21 vorhanden!"
        << 2;
    // The registration number is tested against the blocks of the other boards only. For the board
    // being edited CheckBlockField does that when the block is typed.
    QTest::newRow("registration in the shown board's block is not tested here") << "2099"
                                                                                << "1005"
                                                                                << ""
                                                                                << "" << 0;
}

void TestBoardChecks::deregAndRegistrationNumbers() {
    QFETCH(QString, otherDereg);
    QFETCH(QString, regNr);
    QFETCH(QString, extNr);
    QFETCH(QString, message);
    QFETCH(int, board);
    BoardCheckSnapshot s = Node();
    s.boards[1].deregNr = otherDereg;
    s.regNr = regNr;
    s.extNr = extNr;
    const CheckReport r = CheckNumberPlan(s, Shown(s));
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.board, board);
}

void TestBoardChecks::missingAccessCodeIsShownForEveryBoard() {
    BoardCheckSnapshot s = Node();
    AddVirtualNodes(s);
    s.boards = {MakeBoard(1, "710", "711", "71099"), MakeBoard(2, "720", "721", "72099"),
                MakeBoard(3, "730", "731", "73099")};
    s.regNr = "900"; // no access code: shown once per other board, the check goes on
    const CheckReport r = CheckRegistrationNumber(s, Shown(s));
    QVERIFY(r.ok);
    // Boards 2 and 3 each give the message and the shown board 1 gives none. It is informative
    // only: ok stays true, so the check can still meet a real clash at a later board.
    QCOMPARE(r.Texts(), QStringList(2, "No Virtual Node is configured for station 900"));
}

// codes holds what is stored for boards 1 and 2, and typed is the text in the field. A code also
// occupies the number after it, so each rule applies twice, to the code and to the code plus one.
void TestBoardChecks::huntingCode_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("codes"); // stored hunting codes of boards 1 and 2, "a,b"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("board");
    QTest::newRow("fine") << 5 << "700,800"
                          << ""
                          << "" << 0;
    // Board 1 has 700 and so uses 701 as well, which is the code of board 2. The report names 701
    // but points at board 1, whose code causes the clash.
    QTest::newRow("another board's code + 1") << 5 << "700,701"
                                              << ""
                                              << "701 ist die SA Kennzahl+1 (für MWI-SA) "
                                                 "eines anderen module."
                                              << 1;
    QTest::newRow("same code twice") << 5 << "700,700"
                                     << ""
                                     << "SA Kennzahl 700 wird öfter als einmal verwendet!" << 2;
    // Board 1's code is typed but not stored yet. Duplicates are counted among the stored codes,
    // and there 700 occurs once. When both boards have it stored, as in the next row, it is
    // refused.
    QTest::newRow("typed duplicate not yet stored") << 5 << ",700"
                                                    << "700"
                                                    << "" << 0;
    QTest::newRow("typed duplicate stored") << 5 << "700,700"
                                            << "700"
                                            << "SA Kennzahl 700 wird öfter als einmal "
                                               "verwendet!"
                                            << 2;
    // The base range depends on the version: 90 belongs to it in version 2 but not in version 5,
    // where the same code passes in the next row.
    QTest::newRow("2090 in base range of version 2") << 2 << "2090,"
                                                     << ""
                                                     << "Überschneidung SA Kennzahl 2090 und "
                                                        "Rufnummernblock 20 vorhanden!"
                                                     << 2;
    QTest::newRow("2090 outside base range of version 5") << 5 << "2090,"
                                                          << ""
                                                          << "" << 0;
    QTest::newRow("2005 in base range of version 5") << 5 << "2005,"
                                                     << ""
                                                     << "Überschneidung SA Kennzahl 2005 und "
                                                        "Rufnummernblock 20 vorhanden!"
                                                     << 2;
    // 2087 itself gives no message in version 3. The number after it, 2088, falls into the base
    // range, so the text is the one for the code plus one.
    QTest::newRow("code + 1 in base range of version 3")
        << 3 << "2087,"
        << ""
        << "Überschneidung SA Kennzahl +1 (für MWI-SA) 2088 und "
           "Rufnummernblock 20 vorhanden!"
        << 2;
    // 225 is a prefix of 2250, the deregistration number of board 2. In the next row the code 224
    // leads to the same 225 by adding one.
    QTest::newRow("prefix of a dereg number") << 5 << "225,"
                                              << ""
                                              << "SA Kennzahl und Dereg.Nummer identisch: 225" << 2;
    QTest::newRow("plus one prefix of a dereg number")
        << 5 << "224,"
        << ""
        << "SA Kennzahl +1 (für MWI-SA) und Dereg.Nummer identisch: "
           "225"
        << 2;
    // The code equals the link block, and the board's own block counts as much as another board's,
    // hence board 1 in the result.
    QTest::newRow("prefix of a link block") << 5 << "11,"
                                            << ""
                                            << "Überschneidung SA Kennzahl 11 und "
                                               "Verlängerungsblock 11 vorhanden!"
                                            << 1;
    QTest::newRow("a subscriber's number") << 5 << "555,"
                                           << ""
                                           << "SA Kennzahl 555 identisch mit einem Teilnehmer!" << 1;
    // 554 is nobody's number, but 555 is a subscriber, and that is the number the code takes up as
    // well.
    QTest::newRow("plus one a subscriber's number")
        << 5 << "554,"
        << ""
        << "SA Kennzahl +1 (für MWI-SA) und Teilnehmer identisch: 555" << 1;
    QTest::newRow("typed code that is no number") << 5 << ","
                                                  << "7x"
                                                  << "Ungültige SA Kennzahl." << 0;
    // The codes are the duplicate that version 5 refuses above. Version 0 skips the check
    // altogether.
    QTest::newRow("version 0 checks nothing") << 0 << "700,700"
                                              << ""
                                              << "" << 0;
}

void TestBoardChecks::huntingCode() {
    QFETCH(int, qmx);
    QFETCH(QString, codes);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, board);
    BoardCheckSnapshot s = Node();
    s.qmxVers = qmx;
    // section() returns an empty text for a missing part, so ",700" leaves board 1 without a code
    // and "2090," does the same for board 2.
    s.boards[0].sakennz = codes.section(',', 0, 0);
    s.boards[1].sakennz = codes.section(',', 1, 1);
    s.subscribers = {MakeSubscriber("555", "1")};
    s.IndexSubscribers();
    const CheckReport r = CheckHuntingCode(s, Shown(s), typed);
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.board, board);

    s.readOnly = true;
    QVERIFY(CheckHuntingCode(s, Shown(s), typed).ok);
}

// The first number belongs to board 1 and the second to board 2, which also has the hunting code
// 700 in every row.
void TestBoardChecks::diagnosticNumber_data() {
    QTest::addColumn<QString>("numbers"); // stored diagnostic numbers of boards 1 and 2
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << "3000,3001"
                          << "";
    // Two boards may share a diagnostic number; unlike a repeated hunting code this is no
    // conflict.
    QTest::newRow("the same on two boards passes silently") << "3000,3000"
                                                            << "";
    QTest::newRow("a dereg number") << "2250,"
                                    << "RK7-Diagnose-Rufnummer und Dereg.Nummer identisch: 2250";
    QTest::newRow("in a link block") << "2130,"
                                     << "Überschneidung RK7-Diagnose-Rufnummer 2130 und "
                                        "Verlängerungsblock 21 vorhanden!";
    // 70 begins the hunting code 700. In the next row 701 is the code plus one, which is reserved
    // in the same way.
    QTest::newRow("prefix of a hunting code") << "70,"
                                              << "RK7-Diagnose-Rufnummer und SA Kennzahl identisch: 70";
    QTest::newRow("prefix of a hunting code + 1") << "701,"
                                                  << "RK7-Diagnose-Rufnummer und SA Kennzahl + 1 (für "
                                                     "MWI-SA) identisch: 701";
}

void TestBoardChecks::diagnosticNumber() {
    QFETCH(QString, numbers);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    s.boards[0].bsDataRufnr = numbers.section(',', 0, 0);
    s.boards[1].bsDataRufnr = numbers.section(',', 1, 1);
    s.boards[1].sakennz = "700";
    // Nothing is typed, so the result comes from the stored numbers alone.
    const CheckReport r = CheckDiagnosticNumber(s, Shown(s), QString());
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.ok, message.isEmpty());
}

// The boards are numbered 1, 2, 3 in the order of the layout, and board 1 is the one being edited.
// A result of 0 means that no particular board has to be selected.
void TestBoardChecks::positions_data() {
    QTest::addColumn<QString>("layout"); // per board "ltu/slot/node"
    QTest::addColumn<bool>("jt6100");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("board");
    QTest::newRow("fine") << "1/1/1 1/2/1 1/3/1" << false << "" << 0;
    // Board 2 has an LTU but no slot. Half a position cannot be compared with others, so this is
    // reported as incomplete.
    QTest::newRow("incomplete") << "1/1/1 1//1 1/3/1" << false << "Lage nicht vollständig!" << 2;
    // Boards 2 and 3 clash with each other, so one of them has to be selected. In the next row the
    // position being edited is the one already in use, which gives another text and no board.
    QTest::newRow("two other boards share a position")
        << "1/1/1 1/2/1 1/2/1" << false << "Lage mehrfach vergeben!" << 2;
    QTest::newRow("typed position is another board's")
        << "1/2/1 1/2/1 1/3/1" << false << "Lage bereits konfiguriert!" << 0;
    // Only shelf nodes require a node for each board, so the same gap would not matter with jt6100
    // off.
    QTest::newRow("board without node") << "1/1/1 1/2/ 1/3/1" << true << "Bitte BRQ-Knoten wählen!" << 2;
    // Both boards on remote node 2 are in LTU 2, which is allowed. Moving one of them to LTU 3, as
    // in the next row, breaks the rule of one LTU for each remote shelf.
    QTest::newRow("remote shelf in one LTU") << "1/1/1 2/2/2 2/3/2" << true << "" << 0;
    QTest::newRow("remote shelf in two LTUs")
        << "1/1/1 2/2/2 3/3/2" << true
        << "Konfigurationsfehler:\nJe abgesetztem Knoten muss jeder BRQ "
           "dieselbe LTU-Nr. zugewiesen sein!\nBitte prüfen Sie die "
           "Zuweisungen hinsichtlich Knotennummer und LTU."
        << 0;
    // Node 3 is marked Gatrix and may spread over two LTUs. The next row adds LTU 4, a third one,
    // and is refused with a text of its own.
    QTest::newRow("gatrix shelf in two LTUs") << "1/1/1 2/2/3 3/3/3" << true << "" << 0;
    QTest::newRow("gatrix shelf in three LTUs")
        << "1/1/1 2/2/3 3/3/3 4/4/3" << true
        << "Auf einem BRQ-Knoten der zum selben erweiterten Gatrix gehört "
           "sind maximal 2 LTUs erlaubt!"
        << 0;
    // Board 1 is on the main node but in LTU 2, which the remote shelf of board 2 occupies. The
    // message counts the boards concerned, lists them and names the LTU, and the first one is
    // selected.
    QTest::newRow("main node shares an LTU")
        << "2/1/1 2/2/2 1/3/1" << true
        << "Konfigurationsfehler:\nEs gibt 1 BRQ, einerseits dem Hauptknoten "
           "zugeordnet (1) , andererseits der LTU-Nummer eines abgesetzten "
           "Shelf!\n( LTU 2 )"
        << 1;
}

void TestBoardChecks::positions() {
    QFETCH(QString, layout);
    QFETCH(bool, jt6100);
    QFETCH(QString, message);
    QFETCH(int, board);
    BoardCheckSnapshot s;
    s.jt6100Enabled = jt6100;
    // Node 1 is the main node, 2 a plain remote shelf and 3 a remote shelf of type Gatrix.
    s.shelfNodes = {{"1", "0", ""}, {"2", "1", ""}, {"3", "1", "Gatrix"}};
    int krmb = 0;
    for (const QString& place : layout.split(' ')) {
        CheckedBoard b = MakeBoard(++krmb, {});
        b.ltu = place.section('/', 0, 0);
        b.slot = place.section('/', 1, 1);
        // A missing third part gives an empty node, which is how a layout such as "1/2/" describes
        // a board without one.
        b.nodeId = place.section('/', 2, 2);
        s.boards.append(b);
    }
    BoardCheckEdits e;
    // The edit fields repeat the stored position of board 1, so comparing the typed position with
    // the table must leave that board itself out.
    e.boardKey = "1";
    e.ltu = s.boards[0].ltu;
    e.slot = s.boards[0].slot;
    const CheckReport r = checklage(s, e);
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.board, board);
}

// cordavo3 reads no shelf type: a remote shelf that another program marked "Gatrix" still has one LTU.
void TestBoardChecks::olderProgramHasOneLtuOnEveryRemoteShelf() {
    BoardCheckSnapshot s;
    s.jt6100Enabled = true;
    s.shelfNodes = {{"1", "0", ""}, {"3", "1", "Gatrix"}};
    int krmb = 0;
    for (const char* ltu : {"1", "2", "3"}) {
        CheckedBoard b = MakeBoard(++krmb, {});
        b.ltu = ltu;
        b.slot = QString::number(krmb);
        // Board 1 stays on the main node. Boards 2 and 3 share shelf 3 with the LTUs 2 and 3, a
        // layout that is right for a Gatrix shelf and wrong for a plain one.
        b.nodeId = krmb == 1 ? "1" : "3";
        s.boards.append(b);
    }
    BoardCheckEdits e;
    e.boardKey = "1";
    e.ltu = "1";
    e.slot = "1";
    QVERIFY(checklage(s, e).ok);
    // Nothing but the program flag changes between the two calls, so the second result shows that
    // the shelf type is no longer taken into account.
    s.olderBuild = true;
    const CheckReport r = checklage(s, e);
    QVERIFY(!r.ok);
    QVERIFY2(r.Texts().join('|').startsWith("Konfigurationsfehler:\nJe abgesetztem Knoten"),
             qPrintable(r.Texts().join('|')));
    QCOMPARE(r.board, 0); // the current board's row is selected
}

// The field name picks the check, and the rows sit at the edges of the ranges. pexon matters only
// to the LTU: up to 15 in version 5 and up to 99 from version 6.
void TestBoardChecks::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pexon");
    QTest::addColumn<QString>("message");
    QTest::newRow("LTU 16 on version 5") << "EditPos2"
                                         << "16" << 5 << "LTU gültig im Bereich 1...15";
    QTest::newRow("LTU 16 on version 6") << "EditPos2"
                                         << "16" << 6 << "";
    QTest::newRow("LTU 100 on version 6") << "EditPos2"
                                          << "100" << 6 << "LTU gültig im Bereich 1...99";
    QTest::newRow("slot 122") << "EditPos3"
                              << "122" << 5 << "Slot gültig im Bereich 1...121";
    QTest::newRow("slot 0") << "EditPos3"
                            << "0" << 5 << "Slot gültig im Bereich 1...121";
    QTest::newRow("line delay") << "EditLtg3"
                                << "100000" << 5
                                << "Bitte geben Sie einen gültigen Wert für den "
                                   "Signallaufzeitenausgleich (0 bis 99999) ein.";
    QTest::newRow("COS 0") << "EditCOS"
                           << "0" << 5 << "Nur Werte von 1 bis 1000 erlaubt.";
    // An empty service value is refused like 0, whereas an empty count of data links in the last
    // row is accepted. Whether a blank is allowed depends on the field.
    QTest::newRow("COS empty") << "EditCOS"
                               << "" << 5 << "Nur Werte von 1 bis 1000 erlaubt.";
    QTest::newRow("VBZ 15") << "EditVBZ"
                            << "15" << 5 << "";
    QTest::newRow("data links 65") << "edtDatenVLV"
                                   << "65" << 5 << "Nur Werte von 0 bis 64 erlaubt.";
    QTest::newRow("data links empty") << "edtDatenVLV"
                                      << "" << 5 << "";
}

void TestBoardChecks::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, pexon);
    QFETCH(QString, message);
    BoardCheckSnapshot s;
    s.pexonVers = pexon;
    CheckReport r;
    if (field == "EditPos2")
        r = CheckLtuField(s, text);
    else if (field == "EditPos3")
        r = CheckSlotField(text);
    else if (field.startsWith("EditLtg"))
        r = CheckLineDelay(field.mid(7).toInt(), text);
    else if (field == "edtDatenVLV")
        r = CheckDataLinkCount(text);
    else
        r = CheckServiceValueField(field, text);
    QCOMPARE(r.Texts().join('|'), message);
    if (!r.ok) QCOMPARE(FirstInputField(r), field);
    // Clearing a focused position edit while typing reports nothing.
    QVERIFY(CheckLtuField(s, "", true).ok && CheckSlotField("", true).ok);
}

// All values are tested even after one has failed, so the report lists each error in field order.
void TestBoardChecks::serviceValues() {
    BoardCheckEdits e;
    e.cos = "0";
    // 1000 is the upper limit and must pass. Of the five values 0, the blank and 16 are wrong,
    // which makes the three messages expected below.
    e.lcoss = "1000";
    e.lcosd = "";
    e.wabe = "15";
    e.vbz = "16";
    CheckReport r = ValidateServiceValues(e);
    QCOMPARE(r.Texts(), (QStringList{"Nur Werte von 1 bis 1000 erlaubt.", "Nur Werte von 1 bis 1000 erlaubt.",
                                     "Nur Werte von 0 bis 15 erlaubt."}));
    // The second message belongs to EditLCOSD and not to EditLCOSS, which shows that the valid
    // value between the two added nothing.
    QCOMPARE(r.messages[1].field, QString("EditLCOSD"));
    e.cos = e.lcosd = "1";
    e.vbz = "0";
    // Hiding the common group field hands the test over to the board's own group. Its blank value
    // is refused, and the text differs from the other by one space.
    e.wabeVisible = false; // the per-board group is checked instead, with one blank more
    e.eachWabe = "";
    r = ValidateServiceValues(e);
    QCOMPARE(r.Texts(), QStringList{"Nur Werte von  0 bis 15 erlaubt."});
    QCOMPARE(r.messages[0].field, QString("EditEachWabe"));
}

void TestBoardChecks::boardTypes() {
    BoardCheckSnapshot s = Node();
    // Type 0 is wrong for board 2 in version 5. Who is affected decides how serious this is: for a
    // board that is not being edited it is only a warning and the window may go on.
    s.boards[1].type = 0;
    BoardCheckEdits e = Shown(s);
    CheckReport r = CheckBoardTypes(s, e);
    QVERIFY(r.ok);
    QCOMPARE(r.messages.value(0).kind, MessageKind::Warning);
    QCOMPARE(r.Texts(), QStringList{"Folgende BRQ haben den falschen Baugruppen Typ zugeordnet:\n 2"});
    // Now the board with the wrong type is the one shown, so the same finding becomes an error and
    // refuses.
    e.boardKey = "2";
    r = CheckBoardTypes(s, e);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.value(0).kind, MessageKind::Error);
    e.boardKey = "1";
    e.multiSelect = true;
    // In a range the selection counts and not just the shown board: board 1 is in order, but board
    // 2 is selected along with it.
    e.selectedBoards = {"1", "2"};
    QVERIFY(!CheckBoardTypes(s, e).ok);
    s.qmxVers = 0; // the 16-port type is right there
    QVERIFY(CheckBoardTypes(s, e).messages.isEmpty());
}

// A row changes one field of an otherwise valid window. An empty field name changes nothing and
// must pass.
void TestBoardChecks::validateBeforeApply_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << ""
                          << ""
                          << "";
    // 87 and 217 lie just outside the allowed port counts, and 88 is the lowest one accepted.
    QTest::newRow("port count 87") << "EditPortAnz"
                                   << "87"
                                   << "Ungültige Port Anzahl.";
    QTest::newRow("port count 217") << "EditPortAnz"
                                    << "217"
                                    << "Ungültige Port Anzahl.";
    QTest::newRow("port count 88") << "EditPortAnz"
                                   << "88"
                                   << "";
    QTest::newRow("LTU 100") << "EditPos2"
                             << "100"
                             << "LTU gültig im Bereich 1...99";
    QTest::newRow("slot 0") << "EditPos3"
                            << "0"
                            << "Slot gültig im Bereich 1...121";
    QTest::newRow("block of another board") << "EditPhone1"
                                            << "20"
                                            << "Rufnummernblock ist schon vergeben!";
    QTest::newRow("invalid link block ends it") << "EditPhone2"
                                                << "x"
                                                << "Bitte geben Sie einen gültigen Rufnummernblock für die "
                                                   "Verlängerungsverbindungen ein.";
    // Board 2 has the stored code 800, so 801 is the number it takes up besides.
    QTest::newRow("hunting code duplicate of a stored one") << "EditSAKennZ"
                                                            << "801"
                                                            << "801 ist die SA Kennzahl+1 (für MWI-SA) eines "
                                                               "anderen module.";
    // Two checks object to the same number, first the one for the number blocks and then the one
    // for the deregistration number. Input errors are collected and do not end the run, so both
    // texts are in the report.
    QTest::newRow("dereg of another board")
        << "EditDereg"
        << "2250"
        << "Rufnummernblock ist schon vergeben!|Diese Nummer wurde bereits "
           "vergeben.";
}

void TestBoardChecks::validateBeforeApply() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    BoardCheckSnapshot s = Node();
    s.boards[1].sakennz = "800";
    BoardCheckEdits e = Shown(s);
    if (field == "EditPortAnz") e.portAnz = text;
    if (field == "EditPos2") e.ltu = text;
    if (field == "EditPos3") e.slot = text;
    if (field == "EditPhone1") e.phone1 = text;
    if (field == "EditPhone2") e.phone2 = text;
    if (field == "EditSAKennZ") e.saKennz = text;
    if (field == "EditDereg") e.dereg = text;
    const CheckReport r = ValidateBeforeApply(s, e);
    QCOMPARE(r.Texts().join('|'), message);
    QCOMPARE(r.ok, message.isEmpty());

    if (field == "EditPortAnz") {
        // A read-only count cannot be corrected by the user, so even 87 or 217 must not block the
        // other changes.
        e.portAnzReadOnly = true; // a read-only port count is not tested
        QVERIFY(ValidateBeforeApply(s, e).ok);
    }
}

void TestBoardChecks::generatedBoardSkipsUnchangedBlocks() {
    BoardCheckSnapshot s = Node();
    // Stored data already clash; a generated board that keeps its blocks is not refused for them.
    s.boards[1].prefix = "10";
    // Status 1 makes board 1 a generated board. Its block 10 now equals that of board 2, but
    // nothing was typed, so saving other fields must stay possible.
    s.boards[0].status = "1";
    BoardCheckEdits e = Shown(s);
    QVERIFY(ValidateBeforeApply(s, e).ok);
    // The same data are refused once the board counts as not generated, which shows that the
    // status alone made the difference.
    s.boards[0].status = "0";
    QCOMPARE(ValidateBeforeApply(s, e).Texts(), QStringList{"Rufnummernblock ist schon vergeben!"});

    // An empty port count takes the default before it is tested.
    e.portAnz.clear();
    // The report writes 88 into the empty field and then tests that value, so a missing count is
    // filled in and not refused.
    e.defaultPortCount = 88;
    // Takes the clash of the blocks away again; otherwise ok would stay false for a reason that
    // has nothing to do with the port count.
    s.boards[1].prefix = "20";
    const CheckReport r = ValidateBeforeApply(s, e);
    QCOMPARE(r.setTexts.value(0), qMakePair(QString("EditPortAnz"), QString("88")));
    QVERIFY(r.ok);
    // In a range an empty port count stays empty: each board keeps its own.
    e.multiSelect = true;
    QVERIFY(ValidateBeforeApply(s, e).setTexts.isEmpty());
}

void TestBoardChecks::onlyTheFirstInputErrorIsShown() {
    BoardCheckSnapshot s = Node();
    // With this switch on each LTU needs a frame type, and only LTU 1 gets one. LTU 100 is
    // therefore wrong twice, by its range and by its missing type.
    s.qdclOn = true;
    s.frameTypes.insert("1", "F1");
    BoardCheckEdits e = Shown(s);
    e.ltu = "100";
    e.slot = "122";
    Feedback fb;
    PendingInputError pending;
    CheckReport r = ValidateBeforeApply(s, e);
    // The result is true because an input error was put into pending. Nothing has been told yet,
    // so the feedback is still empty.
    QVERIFY(PresentCheckReport(r, pending, fb));
    QVERIFY(fb.Notices().isEmpty()); // shown after the event
    QCOMPARE(pending.Field(), QString("EditPos2"));
    // LTU 16 has no frame type: its text replaces the pending one, the focus goes to the frame button.
    QCOMPARE(pending.Text(),
             QString("Frametyp für LTU 100 ist nicht konfiguriert.  Benutzen Sie bitte \"<<\" "
                     "Taste auf diesem Fenster, um es zu konfigurieren."));
    // The report's focus and the pending field differ here: the error stays with EditPos2, while
    // the cursor goes to the button that helps to put it right.
    QCOMPARE(r.focusField, QString("BtnFrameType"));
    // Only one input error can wait at a time. The caller must clear it before a new one is taken,
    // as the next line does.
    QVERIFY(!PresentCheckReport(CheckSlotField("0"), pending, fb)); // one is pending: dropped
    pending.Clear();

    // LTU 1 is in range and has a frame type, so of the two wrong values only slot 122 is left to
    // report.
    e.ltu = "1";
    r = ValidateBeforeApply(s, e);
    QCOMPARE(r.Texts(), QStringList{"Slot gültig im Bereich 1...121"});

    // The boxes shown at once are told in their order, with their kinds and translation.
    CheckReport boxes;
    boxes.Notice("erst", MessageKind::Warning);
    boxes.Box("dann", MessageKind::Error, true);
    Feedback told;
    // The report has only boxes shown at once and no deferred error, so the result is false and
    // nothing is left pending.
    QVERIFY(!PresentCheckReport(boxes, pending, told));
    QCOMPARE(told.Texts(), (QStringList{"erst", "dann"}));
    QCOMPARE(told.Notices()[0].kind, MessageKind::Warning);
    QVERIFY(!told.Notices()[0].translate && told.Notices()[1].translate);
}

void TestBoardChecks::boardTableChecksStopAtTheFirstFailure() {
    BoardCheckSnapshot s = Node();
    // Two faults are stored together, the shared position and a deregistration number in board 1's
    // block. Only the position may be reported, since that is tested first.
    s.boards[1].slot = "1"; // board 2 shares board 1's position
    s.boards[1].deregNr = "1005";
    BlockRegister reg;
    reg.Fill(s.boards);
    BoardCheckEdits e = Shown(s);
    CheckReport r = CheckBoardTable(s, e, reg);
    QCOMPARE(r.Texts(), QStringList{"Lage bereits konfiguriert!"});
    // The position check that belongs to OK must reach the same verdict on its own.
    QVERIFY(!CheckOkPosition(s, e).ok);
    // With the position put right the second fault comes to light, and it is reported for board 2,
    // which owns the number 1005.
    s.boards[1].slot = "2";
    r = CheckBoardTable(s, e, reg);
    QCOMPARE(r.Texts(), QStringList{"Überschneidung Dereg.Nummer 1005 und Rufnummernblock 10 vorhanden!"});
    QCOMPARE(r.board, 2);
    // The number 1005 is still wrong at this point, yet the result is ok: the note about the
    // missing link block ends the check before the number plan is reached.
    e.phone2.clear(); // the missing link block is only noted; OK still closes
    r = CheckBoardTable(s, e, reg);
    QVERIFY(r.ok);
    QCOMPARE(r.messages.value(0).kind, MessageKind::Information);
}

void TestBoardChecks::loadsTheNodeTables() {
    QTemporaryDir dir;
    const QString node = dir.filePath("User1.DB");
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
    FolderDatabase db(node);
    // The UPDATE below would change nothing without a row, so one is inserted if the empty set
    // comes without it.
    if (db.RowCount("GLOBAL") == 0) db.Exec("INSERT INTO GLOBAL (dbVers) VALUES (56)");
    db.Exec("UPDATE GLOBAL SET BRQ_REGNR = '900', QMX_VERS = 5, PEXON_VERS = 9, BRQ_CONFIG = 1, QDCL = 0");
    // Board 2 is inserted before board 1, so the expected order has to come from the key. The NULL
    // columns of board 1 test how missing values are read.
    db.Exec(
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, Status) "
        "VALUES (2, 1, 3, 4, 4, 216, '20', '21', '2099', 1), (1, 1, 3, NULL, 4, NULL, '10', '11', NULL, 0)");
    // Subscriber 300 has no status at all, which must come back as statusBlank and not as an
    // ordinary status of 0.
    db.Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES ('2099', 2, 152, 1, 1), "
            "('300', 1, 88, 1, NULL)");
    db.Exec("INSERT INTO Frames (LTU, Frame_Type) VALUES (3, 'F')");
    // The table for virtual nodes is made sure of before rows are inserted. They go in as 2 and
    // then 1, again to show that the key decides the order.
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    db.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE) VALUES ('2', '8', '1'), ('1', '7', '0')");
    BoardCheckFlags flags;
    flags.language = 1;
    const BoardCheckSnapshot s = LoadBoardCheckSnapshot(node, flags);
    QCOMPARE(s.regNr, QString("900"));
    QCOMPARE(s.qmxVers, 5);
    QCOMPARE(s.brqConfig, 1);
    QCOMPARE(s.language, 1);
    QCOMPARE(s.boards.size(), 2);
    QCOMPARE(s.boards[0].krmb, 1); // key order
    // A NULL slot or port count is read as an empty text. The position check depends on this to
    // recognise an incomplete place.
    QCOMPARE(s.boards[0].slot, QString());
    QCOMPARE(s.boards[0].commAnz, QString());
    QVERIFY(!s.boards[0].Generated() && s.boards[1].Generated());
    QCOMPARE(s.boards[1].deregNr, QString("2099"));
    QVERIFY(s.Subscriber("300") && s.Subscriber("300")->statusBlank);
    QCOMPARE(s.Subscriber("2099")->port, 152);
    // The LTU was stored as 3 and is found under "03", so the lookup goes by value and not by the
    // text as typed.
    QCOMPARE(s.FrameType("03"), QString("F"));
    QCOMPARE(s.virtualNodes.value(0).vnac, QString("7")); // key order
    // Node 2 has the single group 1. A group that exists only at another node, such as 0, does not
    // count.
    QVERIFY(s.NodeHasWabe("2", "1") && !s.NodeHasWabe("2", "0"));

    // Showing the boards clears, in memory, the deregistration number of a board below 152 ports.
    BoardCheckSnapshot shown = s;
    // 151 is one port short of the 152 that a deregistration number needs. The change is made to a
    // copy, so the loaded snapshot keeps its number.
    shown.boards[1].commAnz = "151";
    shown.ClearDeregOfSmallBoards();
    QCOMPARE(shown.boards[1].deregNr, QString());
    // The subscriber that stood for the cleared number goes with it, and an ordinary subscriber
    // such as 300 stays.
    QVERIFY(!shown.Subscriber("2099") && shown.Subscriber("300"));

    // Checks that do not need subscribers can leave them out. This call also hands over the open
    // database instead of the folder name.
    flags.withSubscribers = false;
    QVERIFY(LoadBoardCheckSnapshot(db, flags).subscribers.isEmpty());
}

// No GUI application is created, since the checks return reports and open no windows. The moc file
// below is needed for the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestBoardChecks)
#include "tst_boardchecks.moc"
