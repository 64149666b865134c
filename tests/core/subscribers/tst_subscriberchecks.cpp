// The checks of the subscriber editor: field rules, the PIN digit filter, the whole-table PIN checks, the
// dial-plan checks of subscriber numbers, and the subscriber templates.
#include "core/boards/VirtualNodes.h"
#include "core/subscribers/SubscriberFieldRules.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

// Runs the subscriber checks against tables of expected values and, where a check reads the node,
// against rows written into a fixture database. Qt Test calls init before and cleanup after each
// data row, so what one row inserts never reaches the next. A data method fills the table; the
// test method of the same name fetches one row, writes what the check will read and compares the
// verdict, report or conflict that comes back. The writing has to come first, because the checks
// look into the database by folder or through an open FolderDatabase. Field rules, digit filter
// and template matching work on passed values alone.
class TestSubscriberChecks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldRules_data();
    void fieldRules();
    void msnField_data();
    void msnField();
    void digitFilter_data();
    void digitFilter();
    void duplicatePbxPins_data();
    void duplicatePbxPins();
    void pbxPinTooLong_data();
    void pbxPinTooLong();
    void duplicateCordlessPins();
    void nodePinCheckStopsAtTheFirstFinding_data();
    void nodePinCheckStopsAtTheFirstFinding();
    void numberOverlaps_data();
    void numberOverlaps();
    void allNumberOverlaps();
    void huntingCode_data();
    void huntingCode();
    void virtualNumberChecks_data();
    void virtualNumberChecks();
    void conflictTexts();
    void defaultTemplates_data();
    void defaultTemplates();
    void matchTemplate_data();
    void matchTemplate();

private:
    // Writes one USER row on board 1, port 100, as a master, so that a test chooses just what the
    // PIN checks tell apart. Status is stored as passed: 0 or 1 for a live subscriber, 16385
    // (16384 + 1) for a deleted one. The PINs are QVariants, so numbers and texts can both be
    // bound.
    void AddPinRow(const QString& number, int status, const QVariant& cordless, const QVariant& pbx) {
        node_->Exec(
            "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status, QMX_PIN, Pexon_PIN) VALUES (?, 1, "
            "100, 1, ?, ?, ?)",
            {number, status, cordless, pbx});
    }
    // Rebuilt for each data row. Tests write through it, and the checks reach the same database by
    // its NodeDir().
    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
};

// The user interface is made before the fixture and outlives it. Clear is called once the fixture
// stands, so each data row starts from a cleared interface.
void TestSubscriberChecks::init() {
    ui_ = std::make_unique<ScriptedUserInterface>();
    node_ = std::make_unique<StubNodeFixture>();
    ui_->Clear();
}

// Reset by hand because the one test object lives through all rows. Left to the destructor, ui_
// would go first, being declared after node_; here the fixture goes while the interface still
// exists.
void TestSubscriberChecks::cleanup() {
    node_.reset();
    ui_.reset();
}

// Pairs a control name with a text, as the rule is chosen by the control's name. The rows sit on
// both sides of a limit where they can, such as 1000 and 1001 for COS1 or 15 and 16 for WABE.
void TestSubscriberChecks::fieldRules_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString cos = "Nur Werte von 1 bis 1000 erlaubt.";
    // An empty edit passes although 0 does not: the range from 1 to 1000 applies once something is
    // entered.
    QTest::newRow("COS1 empty") << "EditCOS1"
                                << ""
                                << "";
    QTest::newRow("COS1 1000") << "EditCOS1"
                               << "1000"
                               << "";
    QTest::newRow("COS1 1001") << "EditCOS1"
                               << "1001" << cos;
    QTest::newRow("COS1 0") << "EditCOS1"
                            << "0" << cos;
    QTest::newRow("LCOSD2 not a number") << "EditLCOSD2"
                                         << "1a" << cos;
    QTest::newRow("WABE 15") << "EditWABE"
                             << "15"
                             << "";
    QTest::newRow("WABE 16") << "EditWABE"
                             << "16"
                             << "Nur Werte von 0 bis 15 erlaubt.";
    QTest::newRow("VBZ negative") << "EditVBZ"
                                  << "-1"
                                  << "Nur Werte von 0 bis 15 erlaubt.";
    QTest::newRow("RNGZ2 0") << "EditRNGZ2"
                             << "0"
                             << "Nur Werte von 1 bis 15 erlaubt.";
    QTest::newRow("RNGZ2 15") << "EditRNGZ2"
                              << "15"
                              << "";
    QTest::newRow("RNGI 10") << "EditRNGI"
                             << "10"
                             << "";
    QTest::newRow("RNGI 15") << "EditRNGI"
                             << "15"
                             << "Nur Werte 0, 10, 20, 30 erlaubt.";
    // 010 is refused although its numeric value 10 is allowed, so the text has to be written
    // exactly like one of the four values.
    QTest::newRow("RNGI 010") << "EditRNGI"
                              << "010"
                              << "Nur Werte 0, 10, 20, 30 erlaubt.";
    // The limit counts characters: 30 pass and 31 are refused with a message of their own.
    QTest::newRow("name of 30") << "EditName" << QString(30, 'A') << "";
    QTest::newRow("name of 31") << "EditName" << QString(31, 'A')
                                << "Der Name darf maximal 30 Zeichen lang sein.";
    QTest::newRow("name with umlaut") << "EditName"
                                      << "Müller"
                                      << "";
    // The quote, the semicolon, the line break and the character outside the 8-bit set share this
    // message. The umlaut above passes, so the rule is not limited to ASCII.
    const QString command =
        "Der Name enthält Zeichen, die nicht in ein AMO-Kommando geschrieben werden können.";
    QTest::newRow("name with a quote") << "EditName"
                                       << "A\"B" << command;
    QTest::newRow("name with a semicolon") << "EditName"
                                           << "A;EXEC" << command;
    QTest::newRow("name with a line break") << "EditName"
                                            << "A\nB" << command;
    // The euro sign, U+20AC, lies above U+00FF and has no place in Latin-1, unlike the umlaut of
    // the accepted row.
    QTest::newRow("name outside the 8-bit set") << "EditName" << QString::fromUtf8("A\u20acB") << command;
    // A control name without a rule accepts its text, so a new edit stays unchecked until a rule
    // is added for it.
    QTest::newRow("an edit without a rule") << "EditFoo"
                                            << "x"
                                            << "";
}

// The message column doubles as the expected verdict: empty means accepted. A refused text must
// also ask for the focus back and must not count as an error, which holds for all refused rows
// here.
void TestSubscriberChecks::fieldRules() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const FieldVerdict verdict = CheckSubscriberField(control, text);
    QCOMPARE(verdict.accepted, message.isEmpty());
    QCOMPARE(verdict.message, message);
    if (!verdict.accepted) {
        QVERIFY(verdict.refocus);
        QVERIFY(!verdict.error);
        // Accepting is disabled just for a name that is too long. Among the refused rows, the one
        // with 31 characters is the only text above 30, so the others must leave accepting
        // enabled.
        QCOMPARE(verdict.disableAccept, text.size() > 30);
    }
}

// The config decides whether an empty MSN is allowed: with 2 it is, with 0 it gets a message. The
// error column separates letters, which are an error, from the other findings, which are not.
void TestSubscriberChecks::msnField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("config");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    QTest::newRow("empty, transparent data") << "" << 2 << "" << false;
    QTest::newRow("empty, voice") << "" << 0 << "Sie haben keine MSN angegeben." << false;
    QTest::newRow("digits") << "12345" << 0 << "" << false;
    QTest::newRow("letters") << "12a" << 0 << "Der eingegebene Wert ist ungültig" << true;
    // Twenty nines exceed even the unsigned 64-bit maximum of 18446744073709551615. The text is
    // all digits and still gets the message about digits, without the error mark.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0 << "MSN darf nur Ziffern enthalten!"
                                    << false;
}

// Refocus is compared on accepted rows as well: it is the opposite of error throughout, so the row
// 12345 expects it set although there is no message.
void TestSubscriberChecks::msnField() {
    QFETCH(QString, text);
    QFETCH(int, config);
    QFETCH(QString, message);
    QFETCH(bool, error);
    const FieldVerdict verdict = CheckMsnField(text, config);
    QCOMPARE(verdict.message, message);
    QCOMPARE(verdict.error, error);
    QCOMPARE(verdict.refocus, !error);
}

// The expected caret is the number of digits kept before the last dropped character. In 12a4 the a
// follows two digits, which gives 2.
void TestSubscriberChecks::digitFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("caret"); // -1: unchanged
    QTest::newRow("12a4") << "12a4"
                          << "124" << 2;
    QTest::newRow("digits only") << "0815"
                                 << "0815" << -1;
    // Three characters go from a1b2c. The last one, c, stands behind the digits 1 and 2, so the
    // caret lands at 2, the end of the remaining text.
    QTest::newRow("last dropped at the end") << "a1b2c"
                                             << "12" << 2;
    QTest::newRow("nothing left") << "x"
                                  << "" << 0;
}

void TestSubscriberChecks::digitFilter() {
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QFETCH(int, caret);
    const DigitFilter filtered = FilterDigits(text);
    QCOMPARE(filtered.text, digits);
    // One column serves two checks: a caret of -1 means that nothing was dropped, and 0 is a real
    // position, reached when no digit is left.
    QCOMPARE(filtered.changed, caret >= 0);
    QCOMPARE(filtered.caret, caret);
}

// The lines column counts the heading too: two subscribers with the same PIN give 1 + 2 = 3 lines.
void TestSubscriberChecks::duplicatePbxPins_data() {
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lines");
    QTest::newRow("same PIN twice") << "1234" << 1 << false << 3;
    // PIN 0 shared by two subscribers still makes the report not ok, but a single line stays below
    // what ShowList asks for, so there is nothing to show.
    QTest::newRow("PIN 0 twice: no list") << "0" << 1 << false << 1;
    // 16385 is 16384 + 1, a deleted row. It keeps its PIN in the table, yet that PIN must not
    // clash with a live subscriber's.
    QTest::newRow("the second one deleted") << "1234" << 16385 << true << 0;
}

// The cordless PINs 1 and 2 differ, so the PBX PIN is the one thing the two rows share. Number 101
// is stored without a minus sign, so in the deleted case the Status alone marks the row.
void TestSubscriberChecks::duplicatePbxPins() {
    QFETCH(QString, pin);
    QFETCH(int, secondStatus);
    QFETCH(bool, ok);
    QFETCH(int, lines);
    AddPinRow("100", 1, 1, pin);
    AddPinRow("101", secondStatus, 2, pin);
    FolderDatabase db(node_->NodeDir());
    const PinCheckReport report = TestPexPIN(db, QString());
    QCOMPARE(report.ok, ok);
    QCOMPARE(report.listLines.size(), lines);
    // ShowList needs more than the first line: true with three lines, false with one or none.
    QCOMPARE(report.ShowList(), lines > 1);
    if (lines == 3)
        QCOMPARE(report.listLines,
                 (QStringList{"Folgende Pexon PINs werden mehrfach benutzt: ", "X-PIN: 1234 / Rufnummer: 100",
                              "X-PIN: 1234 / Rufnummer: 101"}));
    QVERIFY(report.lengthMessage.isEmpty());
}

// The wording depends on whose PIN is too long: the registration subscriber's, that of the
// deregistration number passed to the check, or another subscriber's.
void TestSubscriberChecks::pbxPinTooLong_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("registration subscriber")
        << "7999"
        << "Die Pexon PIN des Registrierteilnehmers ist zu lang. Max. Länge ist 4";
    QTest::newRow("deregistration subscriber of the board shown")
        << "3997"
        << "Die Pexon PIN des Deregistrierteilnehmers ist zu lang. Max. Länge ist 4";
    QTest::newRow("a subscriber") << "100"
                                  << "Die Pexon PIN des Teilnehmers ist zu lang. Max. Länge ist 4";
}

// All PINs written here have at most four digits until the UPDATE gives one number the five digits
// of 12345, so the finding can be traced to that number. No row for 7999 is added: the UPDATE
// relies on the fixture having one.
void TestSubscriberChecks::pbxPinTooLong() {
    QFETCH(QString, number);
    QFETCH(QString, message);
    AddPinRow("100", 1, 1, "12");
    AddPinRow("3997", 1, 2, "3997");
    node_->Exec("UPDATE USER SET Pexon_PIN = '12345' WHERE Rufnummer = ?", {number});
    FolderDatabase db(node_->NodeDir());
    // Passing 3997 is what makes that row the deregistration subscriber of the board shown; for
    // this check the number decides the wording.
    const PinCheckReport report = TestPexPIN(db, "3997");
    QVERIFY(!report.ok);
    QVERIFY(report.listLines.isEmpty());
    QCOMPARE(report.lengthMessage, message);
    // The number comes back beside the text, as the message itself does not name the subscriber.
    QCOMPARE(report.lengthNumber, number);
}

// PINs 20 and 10 are entered crosswise, so the expected order can't come from the order of
// insertion: the list goes by PIN, then by number. A row with Status 0 counts as live. PIN 30 is
// shared by 105 and the deleted -104, so it is not reported.
void TestSubscriberChecks::duplicateCordlessPins() {
    AddPinRow("100", 1, 20, "1");
    AddPinRow("101", 1, 10, "2");
    AddPinRow("102", 0, 20, "3");
    AddPinRow("103", 1, 10, "4");
    AddPinRow("-104", 16385, 30, "5");
    AddPinRow("105", 1, 30, "6");
    FolderDatabase db(node_->NodeDir());
    const PinCheckReport report = TestQmxPIN(db);
    QVERIFY(!report.ok);
    // The stored number 10 appears filled with zeros to eight digits, as 00000010.
    QCOMPARE(
        report.listLines,
        (QStringList{"Folgende Cordless PINs werden mehrfach benutzt: ",
                     "Cordless PIN: 00000010 / Rufnummer: 101", "Cordless PIN: 00000010 / Rufnummer: 103",
                     "Cordless PIN: 00000020 / Rufnummer: 100", "Cordless PIN: 00000020 / Rufnummer: 102"}));
}

// The editor's check of all PINs: the cordless PINs only when the PBX PINs gave nothing to list or tell.
void TestSubscriberChecks::nodePinCheckStopsAtTheFirstFinding_data() {
    QTest::addColumn<QString>("pbxPins");  // of 100 and 101
    QTest::addColumn<QString>("expected"); // the first line listed, or the warning
    QTest::newRow("shared PBX PIN") << "1234,1234"
                                    << "Folgende Pexon PINs werden mehrfach benutzt: ";
    QTest::newRow("PBX PIN too long") << "12345,12"
                                      << "Die Pexon PIN des Teilnehmers ist zu lang. Max. Länge ist 4";
    // Two PBX PINs of 0 make a report of one line, as in the duplicate test. That is neither a
    // list to show nor a length warning, so the check has to go on.
    QTest::newRow("PBX PINs 0: the cordless ones") << "0,0"
                                                   << "Folgende Cordless PINs werden mehrfach benutzt: ";
    QTest::newRow("PBX PINs fine: the cordless ones") << "12,13"
                                                      << "Folgende Cordless PINs werden mehrfach benutzt: ";
}

// Both rows have cordless PIN 20, so a cordless finding is always waiting. If the expected text is
// about PBX PINs instead, the check stopped before reaching it.
void TestSubscriberChecks::nodePinCheckStopsAtTheFirstFinding() {
    QFETCH(QString, pbxPins);
    QFETCH(QString, expected);
    // The column holds both PINs with a comma between them; section 0 goes to 100 and section 1 to
    // 101.
    AddPinRow("100", 1, 20, pbxPins.section(',', 0, 0));
    AddPinRow("101", 1, 20, pbxPins.section(',', 1, 1));
    const PinCheckReport report = CheckNodePins(node_->NodeDir(), QString());
    QVERIFY(!report.ok);
    QCOMPARE(report.ShowList() ? report.listLines.first() : report.lengthMessage, expected);
}

// Two numbers overlap when either begins with the other, so both 1234 and 1 collide with block 12.
// The finding names the board's whole set of numbers, not just the one that was hit.
void TestSubscriberChecks::numberOverlaps_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("port"); // -1: none (the registration subscriber)
    QTest::addColumn<int>("master");
    QTest::addColumn<QStringList>("lines");
    const QString board =
        "Rufnummer %1 überschneidet sich mit BRQ 1 : BRQ-RufNr-Block 12, VLV-RufNr-Block 55, "
        "Dereg.-Nr 3999";
    const QString ext = "Rufnummer %1 überschneidet sich mit der Rufnummer des externen Ansagegerätes 666";
    QTest::newRow("begins with the block") << "1234" << 100 << 1 << QStringList{board.arg("1234")};
    QTest::newRow("the block begins with it") << "1" << 100 << 1 << QStringList{board.arg("1")};
    // 13 shares only its first digit with block 12, so neither begins with the other. It does
    // begin with the 1 of the second board, which must stay out because that board has no
    // DEREG_NR.
    QTest::newRow("beside the block") << "13" << 100 << 1 << QStringList();
    // The same number as in the first row, but on port 152: the place alone takes away the board's
    // finding.
    QTest::newRow("a deregistration place skips the boards") << "1234" << 152 << 1 << QStringList();
    QTest::newRow("registration number") << "79" << 100 << 1
                                         << QStringList{"Rufnummer 79 überschneidet sich mit der "
                                                        "BRQ-Registriernummer 7999"};
    // 6669 begins with 666, the number of the external announcement device set in GLOBAL. With
    // port -1 the place carries neither a port nor a master flag.
    QTest::newRow("the registration subscriber skips it")
        << "6669" << -1 << -1 << QStringList{ext.arg("6669")};
}

void TestSubscriberChecks::numberOverlaps() {
    QFETCH(QString, number);
    QFETCH(int, port);
    QFETCH(int, master);
    QFETCH(QStringList, lines);
    node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR) VALUES (1, '12', '55', '3999')");
    node_->Exec(
        "INSERT INTO KRMB (KRMB, PREFIX, SPREFIX) VALUES (2, '1', '56')"); // no DEREG_NR: never reported
    node_->Exec("UPDATE GLOBAL SET EXT_NR = '666'");
    // Each value has a flag before it saying whether it is known. A -1 from the table clears the
    // flag, and the number beside it then has no meaning.
    SubscriberPlace place{port >= 0, port, master >= 0, master};
    QCOMPARE(CheckNumberOverlaps(node_->NodeDir(), number, place), lines);
}

// An empty number asks for the whole table. Four rows go in and two come back: 1202 would hit
// block 12 but is a deregistration place, and -1203 is deleted. 7 is reported because 7999 begins
// with it.
void TestSubscriberChecks::allNumberOverlaps() {
    node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR) VALUES (1, '12', '55', '3999')");
    node_->AddSubscriber("1201", 1, 100);
    node_->AddSubscriber("1202", 1, 88, 0); // a deregistration place
    node_->AddSubscriber("-1203", 1, 101, 1, 16385);
    node_->AddSubscriber("7", 1, 102);
    QCOMPARE(
        CheckNumberOverlaps(node_->NodeDir(), QString(), SubscriberPlace{}),
        (QStringList{"Rufnummer 1201 überschneidet sich mit BRQ 1 : BRQ-RufNr-Block 12, VLV-RufNr-Block 55, "
                     "Dereg.-Nr 3999",
                     "Rufnummer 7 überschneidet sich mit der BRQ-Registriernummer 7999"}));
}

// A hunting code takes up two numbers, itself and the next. With code 500 both 500 and 501
// conflict, the second named as 500+1, and 502 is free. With BRQ_CONFIG 0 even 500 gives no
// conflict.
void TestSubscriberChecks::huntingCode_data() {
    QTest::addColumn<int>("boardConfig");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("other"); // empty: no conflict
    QTest::newRow("the code") << 1 << "500"
                              << "500";
    QTest::newRow("the code plus one") << 1 << "501"
                                       << "500+1";
    QTest::newRow("beyond") << 1 << "502"
                            << "";
    QTest::newRow("single board") << 0 << "500"
                                  << "";
}

void TestSubscriberChecks::huntingCode() {
    QFETCH(int, boardConfig);
    QFETCH(QString, number);
    QFETCH(QString, other);
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = ?", {boardConfig});
    node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, SAKENNZ) VALUES (1, '12', '500')");
    // An empty optional means no conflict, so the fields are compared only once a value is known
    // to be there.
    const std::optional<NumberConflict> conflict = CheckHuntingCode(node_->NodeDir(), number, false);
    QCOMPARE(conflict.has_value(), !other.isEmpty());
    if (conflict) {
        QCOMPARE(conflict->kind, 6);
        QCOMPARE(conflict->other, other);
    }
}

// With virtual nodes the access code and the WABE group must agree before the digits can conflict.
// Number 811995 begins with the deregistration number 81199 and conflicts in group 4, the board's
// WABE_VV, but not in group 5.
void TestSubscriberChecks::virtualNumberChecks_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<int>("kind"); // -1: none
    QTest::newRow("same code, same group as the dereg number") << "811995"
                                                               << "4" << 10;
    QTest::newRow("other group than the board's WABE_VV") << "811995"
                                                          << "5" << -1;
    // 82 is the code of node B, so this number does not meet 81199, although the digits after the
    // code are the same as above.
    QTest::newRow("other access code") << "821995"
                                       << "4" << -1;
    // 817999 begins with 8179. This number is compared in group 3, the WABE from GLOBAL, not in
    // the board's group 4.
    QTest::newRow("the registration number in the node's group") << "8179"
                                                                 << "3" << 11;
}

void TestSubscriberChecks::virtualNumberChecks() {
    QFETCH(QString, number);
    QFETCH(QString, wabe);
    QFETCH(int, kind);
    {
        // The table has to exist before the rows go in, and the inner scope closes this database
        // before the fixture writes to it.
        FolderDatabase db(node_->NodeDir());
        EnsureVirtualNumberingTable(db, "VirtualNodes");
    }
    // There is no column list, so the four values depend on the column order that
    // EnsureVirtualNumberingTable creates.
    node_->Exec("INSERT INTO VirtualNodes VALUES ('A', '81', '3', 1), ('B', '82', '3', 0)");
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '817999', WABE = '3'");
    node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR, WABE_VV) VALUES (1, '8150', '8155', "
                "'81199', '4')");
    const std::optional<NumberConflict> conflict = CheckNumberVirtual(node_->NodeDir(), number, wabe);
    // No conflict becomes -1, which lets one column cover both outcomes.
    QCOMPARE(conflict ? conflict->kind : -1, kind);
}

// The kind picks the sentence and the second argument the language: 0 gives German, 1 English.
// Kind 6 is the one CheckHuntingCode returns, with the same 500+1 as its other number.
void TestSubscriberChecks::conflictTexts() {
    QCOMPARE(NumberConflictMessage({"500", "500+1", 6}, 0),
             QString("Teilnehmer 500 und Sa Kennzahl 500+1 gleich!"));
    QCOMPARE(NumberConflictMessage({"1234", "12", 13}, 1),
             QString("Station Number 1234 and Administration Numbers 12 are overlapping!"));
}

// MDC_Global_Switch decides between one template and a pair, PEXON_VERS the RNGI: 10 with version
// 6, 1 with version 5. The data template takes its classes from COS1_DATA and COS2_DATA, 21 and 22
// here, instead of 5 and 6.
void TestSubscriberChecks::defaultTemplates_data() {
    QTest::addColumn<int>("mdc");
    QTest::addColumn<int>("pexon");
    QTest::addColumn<QStringList>("templates"); // name/config/handset/RNGI/COS1/COS2
    QTest::newRow("voice only") << 0 << 6 << QStringList{"GLOBAL DEFAULT/0/1/10/5/6"};
    QTest::newRow("older PBX") << 0 << 5 << QStringList{"GLOBAL DEFAULT/0/1/1/5/6"};
    QTest::newRow("data switched on")
        << 1 << 6 << QStringList{"VOICE GLOBAL DEFAULT/0/1/10/5/6", "DATA  GLOBAL DEFAULT/2/3/10/21/22"};
}

void TestSubscriberChecks::defaultTemplates() {
    QFETCH(int, mdc);
    QFETCH(int, pexon);
    QFETCH(QStringList, templates);
    // The four COS values differ, so a class read from the wrong column shows up. RNGZ2 0 and
    // STORECALL NULL are set for the conversions checked in the loop.
    node_->Exec(
        "UPDATE GLOBAL SET MDC_Global_Switch = ?, PEXON_VERS = ?, COS1 = '5', COS2 = '6', COS1_DATA = '21', "
        "COS2_DATA = '22', RNGZ2 = '0', STORECALL = NULL",
        {mdc, pexon});
    FolderDatabase db(node_->NodeDir());
    // The table must be there before it can be filled.
    CreateUserTemplIfNotExist(db);
    FillWithDefaultTemplateIfEmpty(db);
    FillWithDefaultTemplateIfEmpty(db); // a second opening adds nothing
    QStringList found;
    for (const SubscriberTemplate& t : LoadTemplates(db)) {
        found << QStringList{t.name,
                             t.Value("User_MDC_Config").toString(),
                             t.Value("HandSet").toString(),
                             t.Value("RNGI").toString(),
                             t.Value("COS1").toString(),
                             t.Value("COS2").toString()}
                     .join('/');
        // A 0 for RNGZ2 in GLOBAL becomes a blank in the template, while the missing STORECALL
        // reads as 0.
        QVERIFY(t.Value("RNGZ2").isNull());
        QCOMPARE(t.Value("STORECALL").toInt(), 0);
    }
    QCOMPARE(found, templates);
}

// Templates 1 and 2 are equal with a blank RNGZ2, and 3 differs from them by RNGZ2 7. An id of -1
// means that none fits.
void TestSubscriberChecks::matchTemplate_data() {
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<QString>("rngz2");
    QTest::addColumn<int>("handset");
    QTest::addColumn<int>("id");
    QTest::newRow("the first of two equal ones") << "3"
                                                 << "" << 1 << 1;
    QTest::newRow("second by RNGZ2") << "3"
                                     << "7" << 1 << 3;
    // The blank edit here is WABE. It does not act as a wildcard, so it can't match the stored 3,
    // whereas the blank RNGZ2 does match a template without a value.
    QTest::newRow("empty edit matches blank only") << ""
                                                   << "" << 1 << -1;
    QTest::newRow("other WABE") << "4"
                                << "" << 1 << -1;
    QTest::newRow("not a number") << "3x"
                                  << "" << 1 << -1;
    QTest::newRow("other handset") << "3"
                                   << "" << 2 << -1;
}

void TestSubscriberChecks::matchTemplate() {
    QFETCH(QString, wabe);
    QFETCH(QString, rngz2);
    QFETCH(int, handset);
    QFETCH(int, id);
    // Fills all fields from TemplateValueFields with 1 before setting the three that differ, so a
    // field added to that list gets a value here too.
    auto make = [](int id, const QVariant& rngz2) {
        SubscriberTemplate t;
        t.id = id;
        for (const QString& field : TemplateValueFields())
            t.values.insert(field, 1);
        t.values["WABE"] = 3;
        t.values["RNGZ2"] = rngz2;
        t.values["RNGI"] = 10;
        return t;
    };
    const QList<SubscriberTemplate> templates{make(1, QVariant()), make(2, QVariant()), make(3, 7)};
    TemplateMatchValues v;
    // The rest of the edits are set to match the templates' value 1. If one were left out, a row
    // expecting -1 could pass because of that field and not the one it is about.
    v.rngz1Index = 1;
    v.handsetIndex = handset;
    v.missedCallsVisible = true;
    v.missedCallsIndex = 1;
    v.cos1 = v.cos2 = v.lcoss1 = v.lcoss2 = v.lcosd1 = v.lcosd2 = v.vbz = v.authorityClass = "1";
    v.wabe = wabe;
    v.rngz2 = rngz2;
    // RNGI is compared as a number here, so the text 10 fits the stored 10.
    v.rngiAsNumber = true;
    v.rngiText = "10";
    QCOMPARE(MatchTemplate(templates, v), id);
}

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSubscriberChecks)
#include "tst_subscriberchecks.moc"
