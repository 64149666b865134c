// How the subscriber editor shows a subscriber: PIN padding, capability texts, the handset's capability, and
// the key-layout table.
#include "core/subscribers/KeyLayout.h"
#include "core/subscribers/SubscriberDisplay.h"

#include <QDir>
#include <QTest>

using namespace cordavo;

// Checks the functions that turn stored subscriber values into editor texts. Qt Test runs each
// "_data" slot first and then calls the slot of the same name once per row, which fetches its
// columns by name and compares. The tests share no state and can run in any order; the key layouts
// are read from files in the shipped Data folder.
class TestSubscriberDisplay : public QObject {
    Q_OBJECT
private slots:
    void pins_data();
    void pins();
    void capabilityTexts_data();
    void capabilityTexts();
    void capabilityFollowsTheHandset_data();
    void capabilityFollowsTheHandset();
    void keyLayoutFromTheShippedTable_data();
    void keyLayoutFromTheShippedTable();
};

void TestSubscriberDisplay::pins_data() {
    QTest::addColumn<QString>("cordless");
    QTest::addColumn<QString>("shownCordless");
    QTest::newRow("short PINs are padded") << "1234"
                                           << "00001234";
    QTest::newRow("eight digits stay") << "12345678"
                                       << "12345678";
    // An empty PIN is not padded, so a subscriber without one cannot be mistaken for one with
    // eight zeros.
    QTest::newRow("no cordless PIN stays empty") << ""
                                                 << "";
    QTest::newRow("one digit") << "7"
                               << "00000007";
}

void TestSubscriberDisplay::pins() {
    QFETCH(QString, cordless);
    QFETCH(QString, shownCordless);
    QCOMPARE(PaddedCordlessPin(cordless), shownCordless);
}

void TestSubscriberDisplay::capabilityTexts_data() {
    QTest::addColumn<QString>("ptCap");
    QTest::addColumn<QString>("text");
    // The three-digit codes are states, not numbers to test for odd or even: 777 is odd and 000 is
    // even, yet both need their own text. They must be matched before the parity and range rules.
    QTest::newRow("999") << "999"
                         << "Upgrade noch nicht gestartet.";
    QTest::newRow("888") << "888"
                         << "Upgrade fehlerhaft für diesen PP.";
    QTest::newRow("777") << "777"
                         << "Upgrade läuft gerade für diesen PP.";
    QTest::newRow("000") << "000"
                         << "Kein Komfort Mobilteil";
    QTest::newRow("odd") << "3"
                         << "Unterstützt Dual Mode Softkeys";
    QTest::newRow("even") << "2"
                          << "Keine Dual Mode Softkey Unterstützung";
    // 255 is odd and still accepted; 300 lies beyond the range and gives an empty text, as does an
    // empty value.
    QTest::newRow("highest bits") << "255"
                                  << "Unterstützt Dual Mode Softkeys";
    QTest::newRow("out of range") << "300"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSubscriberDisplay::capabilityTexts() {
    QFETCH(QString, ptCap);
    QFETCH(QString, text);
    QCOMPARE(CapabilityText(ptCap), text);
}

void TestSubscriberDisplay::capabilityFollowsTheHandset_data() {
    QTest::addColumn<int>("handset");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Handsets 0 and 2 end at "000" whatever was stored. Handset 1 turns an empty value or "000"
    // into "999" but leaves a real value such as "3" alone.
    QTest::newRow("GAP has no capability") << 2 << "3"
                                           << "000";
    QTest::newRow("standard has no capability") << 0 << ""
                                                << "000";
    QTest::newRow("comfort without one waits for its upgrade") << 1 << ""
                                                               << "999";
    QTest::newRow("comfort from none") << 1 << "000"
                                       << "999";
    QTest::newRow("comfort keeps its own") << 1 << "3"
                                           << "3";
}

void TestSubscriberDisplay::capabilityFollowsTheHandset() {
    QFETCH(int, handset);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(PtCapForHandset(handset, before), after);
    SubscriberRecord row;
    row.handset = QString::number(handset);
    // The row holds the value from before, not the converted one, so both functions start from the
    // same input. For handset 2 with "3", PtCapForHandset gives "000" while ShownPtCap still gives
    // "3".
    row.ptCap = before;
    // Showing a comfort handset without capability shows it waiting; other types show what is stored.
    QCOMPARE(ShownPtCap(row), handset == 1 && after == "999" ? QString("999") : before);
    // The values lie on both sides of 16: 15 has all four lower bits set and still reads "nein".
    QCOMPARE(DpsCapText("00016"), QString("ja"));
    QCOMPARE(DpsCapText("00015"), QString("nein"));
    QCOMPARE(DpsCapText(""), QString("nein"));
}

void TestSubscriberDisplay::keyLayoutFromTheShippedTable_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("firstKey");
    QTest::newRow("V7.0 German") << "V7.0" << 0 << int(KeyLayout::Outcome::Found) << "Rückfrage";
    QTest::newRow("only the first four characters count")
        << "V7.0x" << 1 << int(KeyLayout::Outcome::Found) << "Consultation";
    QTest::newRow("V2.3 Standard") << "V2.3 Standard" << 0 << int(KeyLayout::Outcome::Found) << "Rückfrage";
    // The table exists but lacks this version. The empty first key is not compared for such a row.
    QTest::newRow("no row") << "V2.1" << 0 << int(KeyLayout::Outcome::NoRow) << "";
}

void TestSubscriberDisplay::keyLayoutFromTheShippedTable() {
    QFETCH(QString, version);
    QFETCH(int, language);
    QFETCH(int, outcome);
    QFETCH(QString, firstKey);
    // The folder macro must be a string literal, as it is joined with "/Data" at compile time.
    const KeyLayout layout = ReadKeyLayout(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data"), version, language);
    QCOMPARE(int(layout.outcome), outcome);
    // Labels count only for a found row; a filled last label shows that all twelve places were
    // read.
    if (layout.outcome == KeyLayout::Outcome::Found) {
        QCOMPARE(layout.labels.size(), 12);
        QCOMPARE(layout.labels.first(), firstKey);
        QVERIFY(!layout.labels.last().isEmpty());
    }
    // A missing folder must stay distinguishable from a missing row, whatever version is asked
    // for.
    QCOMPARE(int(ReadKeyLayout(QDir::tempPath() + "/no-such-folder", version, language).outcome),
             int(KeyLayout::Outcome::NoTable));
}

QTEST_GUILESS_MAIN(TestSubscriberDisplay)
#include "tst_subscriberdisplay.moc"
