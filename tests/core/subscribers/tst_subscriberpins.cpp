// The PIN tools: derived and random PINs, the used-PIN registries, what happens when every PIN is taken, and
// the program's rules the subscriber commands are handed.
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberContext.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QSet>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Makes PINs against a UsedPins value, which holds the cordless and PBX PINs already taken, and
// checks that no maker returns one of them. NewPbxPin and CordlessPinForNumber derive a PIN from
// the number when they can and otherwise search for a free one; an empty optional means there is
// none. The tests with a hand-made registry come first, then those where LoadUsedPins, FreePbxPin
// and FreeCordlessPin read the USER rows of a stub node. The last test follows switches and stored
// settings through SubscriberContextOf into the rules that subscriber commands get.
class TestSubscriberPins : public QObject {
    Q_OBJECT
private slots:
    void derivedPbxPin_data();
    void derivedPbxPin();
    void derivedCordlessPin_data();
    void derivedCordlessPin();
    void randomPinsAreFreshDigits();
    void fullRegistryGivesNoPin_data();
    void fullRegistryGivesNoPin();
    void lastFreePinIsFound();
    void sharedPinStaysUsedWhenOneIsReleased();
    void registriesHoldLiveNonDummyPins();
    void nodePinsSkipThoseInUse();
    void rulesFollowTheProgram_data();
    void rulesFollowTheProgram();
};

namespace {

// Adds the texts as they are given, repeats included: a PIN listed twice has two holders, which
// the release test depends on. Callers therefore write PINs in full width, such as 0042.
UsedPins Registry(const QStringList& pbx, const QStringList& cordless = {}, int pinLength = 4) {
    UsedPins used;
    used.pinLength = pinLength;
    for (const QString& pin : pbx)
        used.pbx.Add(pin);
    for (const QString& pin : cordless)
        used.cordless.Add(pin);
    return used;
}

// The comparison with 0 to 9 is deliberate in effect: QChar::isDigit would also accept the digits
// of other scripts.
bool IsDigitsOfLength(const QString& pin, int length) {
    if (pin.size() != length) return false;
    for (QChar c : pin)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

void TestSubscriberPins::derivedPbxPin_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("pin"); // empty: a random free one
    QTest::newRow("four digits are their own PIN") << "1234" << QStringList() << "1234";
    // Only the end of a longer number counts, so 51234 and 71234 would both ask for 1234.
    QTest::newRow("five digits give the last four") << "51234" << QStringList() << "1234";
    QTest::newRow("three digits are padded with one 0") << "123" << QStringList() << "0123";
    QTest::newRow("derived PIN in use: a random one") << "51234" << QStringList{"1234"} << "";
}

void TestSubscriberPins::derivedPbxPin() {
    QFETCH(QString, number);
    QFETCH(QStringList, used);
    QFETCH(QString, pin);
    const UsedPins registry = Registry(used);
    const std::optional<QString> made = NewPbxPin(registry, number, 4, false);
    QVERIFY(made);
    QVERIFY(IsDigitsOfLength(*made, 4));
    // A row without a PIN can only be checked for what holds for any random result: four digits,
    // and not in the registry.
    if (!pin.isEmpty())
        QCOMPARE(*made, pin);
    else
        QVERIFY(!registry.pbx.Contains(*made));
}

void TestSubscriberPins::derivedCordlessPin_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("pin");
    QTest::newRow("eight digits are their own PIN") << "39971234" << QStringList() << "39971234";
    // Cordless PINs have eight digits, so 39971 gets three zeros in front and becomes 00039971.
    QTest::newRow("five digits are padded with three 0") << "39971" << QStringList() << "00039971";
    // The registry has to hold the padded text for the two to clash; 39971 alone would be another
    // entry.
    QTest::newRow("padded PIN in use: a random one") << "39971" << QStringList{"00039971"} << "";
    // Nine digits are not cut to the last eight, unlike a PBX number, where 51234 gives 1234.
    QTest::newRow("more than eight digits: a random one") << "123456789" << QStringList() << "";
    QTest::newRow("not a digit text: a random one") << "12*4" << QStringList() << "";
}

void TestSubscriberPins::derivedCordlessPin() {
    QFETCH(QString, number);
    QFETCH(QStringList, used);
    QFETCH(QString, pin);
    const UsedPins registry = Registry({}, used);
    const std::optional<QString> made = CordlessPinForNumber(registry, number, false);
    QVERIFY(made);
    QVERIFY(IsDigitsOfLength(*made, 8));
    if (!pin.isEmpty())
        QCOMPARE(*made, pin);
    else
        QVERIFY(!registry.cordless.Contains(*made));
}

void TestSubscriberPins::randomPinsAreFreshDigits() {
    // PINs drawn one after the other must differ: a generator seeded from the clock before each draw hands
    // out the same PIN again and again within one tick.
    const UsedPins registry = Registry({});
    // Sets swallow repeats, so a size above 1 proves that at least two of the 20 draws differ.
    // Asking for 20 different PINs would fail now and then by plain chance, with six digits in
    // about one run of 5000.
    QSet<QString> cordless, pbx;
    for (int i = 0; i < 20; ++i) {
        const std::optional<QString> c = NewCordlessPin(registry);
        const std::optional<QString> p = NewPbxPin(registry, "1234", 6, true);
        QVERIFY(c && IsDigitsOfLength(*c, 8));
        QVERIFY(p && IsDigitsOfLength(*p, 6));
        cordless << *c;
        pbx << *p;
    }
    QVERIFY(cordless.size() > 1);
    QVERIFY(pbx.size() > 1);
}

void TestSubscriberPins::fullRegistryGivesNoPin_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("random");
    QTest::newRow("PIN_LAE 4, derived") << 4 << false;
    QTest::newRow("PIN_LAE 4, random") << 4 << true;
    QTest::newRow("PIN_LAE 1, random") << 1 << true;
}

void TestSubscriberPins::fullRegistryGivesNoPin() {
    QFETCH(int, length);
    QFETCH(bool, random);
    UsedPins registry = Registry({}, {}, length);
    // Ten to the power of the length: 4 gives 10000 PINs, 0000 to 9999, and 1 gives ten.
    int space = 1;
    for (int i = 0; i < length; ++i)
        space *= 10;
    // Padding makes 7 into 0007, the shape in which a made PIN is looked up. Unpadded entries
    // would leave the real PINs free.
    for (int n = 0; n < space; ++n)
        registry.pbx.Add(QString::number(n).rightJustified(length, u'0'));
    // The derived case ends here as well: 4711 is taken by the loop, and the search for a random
    // one in its place finds nothing.
    QVERIFY(!NewPbxPin(registry, "4711", length, random));
}

void TestSubscriberPins::lastFreePinIsFound() {
    // 99 of 100 two-digit PINs are taken: random draws alone would mostly miss the one left.
    UsedPins registry = Registry({}, {}, 2);
    // Leaves out 37 alone, so the expected result is known although a random PIN is asked for.
    for (int n = 0; n < 100; ++n)
        if (n != 37) registry.pbx.Add(QString::number(n).rightJustified(2, u'0'));
    // Making a PIN does not enter it in the registry, so 37 is still free on each round. Hitting
    // it five times by single draws would have a chance of 1 in 10 to the 10th.
    for (int i = 0; i < 5; ++i) {
        const std::optional<QString> pin = NewPbxPin(registry, "4711", 2, true);
        QVERIFY(pin);
        QCOMPARE(*pin, QString("37"));
    }
}

void TestSubscriberPins::sharedPinStaysUsedWhenOneIsReleased() {
    // 0042 has two holders here, as when two subscribers share a PIN.
    UsedPins registry = Registry({"0042", "0042"}, {"00001234"});
    // The cordless PIN comes first, then the PBX PIN. Both are brought to full width before the
    // lookup: 1234 to 00001234, and 42 to 0042 by the registry's length of 4.
    ReleasePins(registry, "1234", "42");
    QVERIFY(registry.pbx.Contains("0042"));
    QVERIFY(!registry.cordless.Contains("00001234"));
    // An empty text releases nothing on the cordless side, while the second holder of 0042 goes
    // and with it the entry.
    ReleasePins(registry, "", "0042");
    QVERIFY(!registry.pbx.Contains("0042"));
    // A PIN nobody holds is released without harm.
    ReleasePins(registry, "99", "77");
    // Releasing 77, which nobody holds, must leave the count at 0 and not push it below.
    QCOMPARE(registry.pbx.Count(), 0);
}

void TestSubscriberPins::registriesHoldLiveNonDummyPins() {
    StubNodeFixture node;
    const QString insert =
        "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status, Dummy, QMX_PIN, Pexon_PIN) "
        "VALUES (?, 1, ?, 1, ?, ?, ?, ?)";
    // The stored values are not in registry form: the number 1234 becomes 00001234, and the PBX
    // PIN 51234 is cut to its last four digits, 1234.
    node.Exec(insert, {"100", 88, 1, QVariant(), 1234, "51234"});
    // A row with no Status and a Dummy of 0 still counts as live; its PINs 7 and 12 become
    // 00000007 and 0012.
    node.Exec(insert, {"101", 89, QVariant(), 0, 7, "12"});
    node.Exec(insert, {"102", 90, 0, QVariant(), QVariant(), "0"}); // no cordless PIN, PBX PIN 0
    node.Exec(insert, {"-103", 91, 16385, QVariant(), 555, "555"}); // deleted
    node.Exec(insert, {"104", 92, 1, 1, 666, "666"});               // a dummy
    FolderDatabase db(node.NodeDir());
    const UsedPins used = LoadUsedPins(db, 4);
    for (const char* pin : {"00001234", "00000007"})
        QVERIFY2(used.cordless.Contains(pin), pin);
    for (const char* pin : {"1234", "0012"})
        QVERIFY2(used.pbx.Contains(pin), pin);
    // The exact counts prove that the rows 102, -103 and 104 brought nothing in, which the lookups
    // above cannot show.
    QCOMPARE(used.cordless.Count(), 2);
    QCOMPARE(used.pbx.Count(), 2);
}

// The editor's PIN buttons: the node's live PINs are taken, the PBX PIN has the node's length.
void TestSubscriberPins::nodePinsSkipThoseInUse() {
    StubNodeFixture node;
    // One-digit PBX PINs leave a space of ten, small enough for the rows below to use up nearly
    // all of it.
    node.Exec("UPDATE GLOBAL SET PIN_LAE = 1");
    const QString insert = "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status, QMX_PIN, Pexon_PIN) "
                           "VALUES (?, 1, ?, 1, 1, ?, ?)";
    for (int n = 0; n <= 8; ++n) // PBX PINs 0..8 but 0 (no PIN) in use: 9 is the one left
        node.Exec(insert, {QString::number(500 + n), 88 + n, n, QString::number(n)});
    for (int i = 0; i < 20; ++i) {
        const std::optional<QString> pbx = FreePbxPin(node.NodeDir(), "508", true);
        QVERIFY(pbx);
        // Both values are right: the row with PBX PIN 0 counts as having none, so 0 is free beside
        // 9, and only 1 to 8 are blocked.
        QVERIFY2(*pbx == "0" || *pbx == "9", qPrintable(*pbx));
        const std::optional<QString> cordless = FreeCordlessPin(node.NodeDir());
        QVERIFY(cordless && IsDigitsOfLength(*cordless, 8));
        // The rows hold the cordless PINs 1 to 8, so a fresh one has to lie above them.
        QVERIFY(cordless->toLongLong() > 8);
    }
    // Derived from the number when free, a random free one when not.
    QCOMPARE(FreePbxPin(node.NodeDir(), "509", false).value_or("-"), QString("9"));
    // With 9 taken, 519 can no longer have its own last digit, and 0 is the only PIN left. That
    // makes the random fallback predictable.
    node.Exec(insert, {"509", 98, 9, "9"});
    QCOMPARE(FreePbxPin(node.NodeDir(), "519", false).value_or("-"), QString("0"));
}

void TestSubscriberPins::rulesFollowTheProgram_data() {
    QTest::addColumn<bool>("fixedDefaultPins");  // /QMXPINDEF
    QTest::addColumn<QString>("chosenCordless"); // [PinRandom] CPIN as stored, "" for none
    QTest::addColumn<bool>("randomCordless");
    QTest::addColumn<bool>("randomPbx");
    QTest::newRow("defaults") << false << "" << true << true;
    QTest::newRow("/QMXPINDEF") << true << "" << false << false;
    // A stored choice beats the switch, but only for its own kind: the cordless PIN turns random
    // while the PBX PIN stays on the switch's default.
    QTest::newRow("/QMXPINDEF, random chosen") << true << "1" << true << false;
    QTest::newRow("derived chosen") << false << "0" << false << true;
}

void TestSubscriberPins::rulesFollowTheProgram() {
    QFETCH(bool, fixedDefaultPins);
    QFETCH(QString, chosenCordless);
    QFETCH(bool, randomCordless);
    QFETCH(bool, randomPbx);
    StubNodeFixture node;
    ProgramContext& program = Program();
    program.SetSwitch(Switch::FixedDefaultPins, fixedDefaultPins);
    // Set opposite to the other switch, so that rules reading the wrong one of the two would show
    // up in each row.
    program.SetSwitch(Switch::PortsAbove151, !fixedDefaultPins);
    program.LanguageIndex = fixedDefaultPins ? 1 : 0;
    // Without a choice the key is not written at all, because a stored false would count as a
    // choice and hide the default.
    if (!chosenCordless.isEmpty())
        QVERIFY(program.Settings().WriteBool("PinRandom", "CPIN", chosenCordless == "1"));
    node.Session().VirtualNumbering = true;
    node.Session().SetReadOnly(true);
    const SubscriberAcceptContext context = SubscriberContextOf(node.Session(), program);
    QCOMPARE(context.folder, node.NodeDir());
    QVERIFY(context.readOnly);
    QVERIFY(context.virtualNumbering);
    QCOMPARE(context.rules.randomCordlessPins, randomCordless);
    QCOMPARE(context.rules.randomPbxPins, randomPbx);
    QCOMPARE(context.rules.fixedDefaultPins, fixedDefaultPins);
    QCOMPARE(context.rules.portsAbove151, !fixedDefaultPins);
    QCOMPARE(context.rules.language, fixedDefaultPins ? 1 : 0);
    // The window's choice is kept for the next runs.
    SetRandomPins(program, !randomCordless, !randomPbx);
    // The rules are built anew from the program here. Since the stored values are the reverse of
    // what the row gave before, a default that still got through would be noticed.
    QCOMPARE(SubscriberRulesOf(program).randomCordlessPins, !randomCordless);
    QCOMPARE(SubscriberRulesOf(program).randomPbxPins, !randomPbx);
    node.Session().SetReadOnly(false);
}

QTEST_GUILESS_MAIN(TestSubscriberPins)
#include "tst_subscriberpins.moc"
