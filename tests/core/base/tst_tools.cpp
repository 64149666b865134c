/*
 * Tests free helper functions: number and text conversion, the global-defaults check, file
 * copying, timed waiting and starting a program. Where many inputs matter, a table supplies the
 * input and the expected result, and the test function fetches a row, calls the helper and
 * compares. The waiting tests read the elapsed time from a TestClock created before the wait, and
 * the file tests work below the root of their own TestEnvironment.
 */
#include "core/base/Tools.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

class TestTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatMonthDayTime_data();
    void formatMonthDayTime();
    void hexDigitValue();
    void hexToInt_data();
    void hexToInt();
    void extractField_data();
    void extractField();
    void hexBytes_data();
    void hexBytes();
    void textHelpers();
    void posFrom_data();
    void posFrom();
    void decodeFlagDigits_data();
    void decodeFlagDigits();
    void checkGlobalDefaults_data();
    void checkGlobalDefaults();
    void copyFileByStream();
    void waitWithGauge();
    void waitAbortedByHandler();
    void waitFollowsGaugeMaximum();
    void runProgramAndWait();
};

void TestTools::formatMonthDayTime_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The code holds month, day, hour and minute with two digits each, and the output puts the day
    // first: 12 31 17 45 becomes 31.12. 17:45. Digits missing at the end count as zeros, so even
    // an empty code yields a text of full length.
    QTest::newRow("full") << "12311745"
                          << "31.12. 17:45";
    QTest::newRow("four digits") << "1231"
                                 << "31.12. 00:00";
    QTest::newRow("empty") << ""
                           << "00.00. 00:00";
}

void TestTools::formatMonthDayTime() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(FormatMonthDayTime(code), text);
}

void TestTools::hexDigitValue() {
    const QString chars = "0123456789ABCDEFabcfG-";
    // The first 16 values belong to 0 to 9 and A to F, the last six to a, b, c, f, G and -.
    // Lower-case letters give 0 just like characters that are no hex digit, so a result of 0 does
    // not prove that the character was a zero.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < chars.size(); ++i)
        QCOMPARE(HexDigitValue(chars[i]), values[i]);
}

void TestTools::hexToInt_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("intOk");
    // The int columns belong to HexToInt, the card columns to HexToCardinal. qint64 holds the
    // signed and the unsigned 32-bit range alike, and the casts in the rows are needed to match
    // the column type.
    QTest::addColumn<qint64>("intValue");
    QTest::addColumn<bool>("cardOk");
    QTest::addColumn<qint64>("cardValue");
    QTest::newRow("FF") << "FF" << true << qint64(255) << true << qint64(255);
    // Both digits count as 0, giving 0 * 16 + 0, and this is still reported as success.
    QTest::newRow("ff counts as 0") << "ff" << true << qint64(0) << true << qint64(0);
    QTest::newRow("empty") << "" << true << qint64(0) << true << qint64(0);
    QTest::newRow("7FFFFFFF") << "7FFFFFFF" << true << qint64(0x7FFFFFFF) << true << qint64(0x7FFFFFFF);
    // One above 7FFFFFFF: too large for the signed result, which fails with 0, while 2147483648
    // still fits the unsigned one.
    QTest::newRow("80000000") << "80000000" << false << qint64(0) << true << qint64(0x80000000LL);
    QTest::newRow("FFFFFFFF") << "FFFFFFFF" << false << qint64(0) << true << qint64(0xFFFFFFFFLL);
    QTest::newRow("nine digits") << "100000000" << false << qint64(0) << false << qint64(0);
}

void TestTools::hexToInt() {
    QFETCH(QString, hex);
    QFETCH(bool, intOk);
    QFETCH(qint64, intValue);
    QFETCH(bool, cardOk);
    QFETCH(qint64, cardValue);
    // Preset to the opposite of the expected value, so a function that leaves ok untouched fails
    // the comparison.
    bool ok = !intOk;
    QCOMPARE(qint64(HexToInt(hex, &ok)), intValue);
    QCOMPARE(ok, intOk);
    ok = !cardOk;
    QCOMPARE(qint64(HexToCardinal(hex, &ok)), cardValue);
    QCOMPARE(ok, cardOk);
}

void TestTools::extractField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");
    // Fields count from 1. A number of 0 or past the last field gives an empty text, the same as a
    // field that is really empty.
    QTest::newRow("third") << "a,b,c"
                           << "," << 3 << "c";
    QTest::newRow("fourth is empty") << "a,b,c"
                                     << "," << 4 << "";
    QTest::newRow("first") << "a,b,c"
                           << "," << 1 << "a";
    // Neighbouring separators are not merged: a,,c has three fields, and the second is empty.
    QTest::newRow("empty middle") << "a,,c"
                                  << "," << 2 << "";
    QTest::newRow("text separator") << "x::y::z"
                                    << "::" << 2 << "y";
    QTest::newRow("zero") << "a,b"
                          << "," << 0 << "";
}

void TestTools::extractField() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, n);
    QFETCH(QString, field);
    QCOMPARE(ExtractField(text, separator, n), field);
}

void TestTools::hexBytes_data() {
    // Selects the function to call in hexBytes(), so that five related conversions can share one
    // table.
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // The text is read in groups of three places, two for digits and one for the separator. A
    // blank digit place becomes 0, so the groups here turn into 0A, 0B and CC.
    QTest::newRow("zero pad") << "zero"
                              << " A  B CC"
                              << "0A 0B CC";
    // A blank in the second digit place is filled as well, so 1 becomes 10 and not 01, while the
    // blank in the third place stays as the separator.
    QTest::newRow("zero pad keeps third place") << "zero"
                                                << "1  2 "
                                                << "10 20";
    QTest::newRow("zero pad blank") << "zero"
                                    << "   "
                                    << "";
    QTest::newRow("join") << "join"
                          << "AA BB CC"
                          << "AABBCC";
    // A last group with one digit is kept as it is, without padding.
    QTest::newRow("join short tail") << "join"
                                     << "AA BB C"
                                     << "AABBC";
    QTest::newRow("space") << "space"
                           << "AABBCC"
                           << "AA BB CC";
    QTest::newRow("dash") << "dash"
                          << "AABBCC"
                          << "AA-BB-CC";
    // Dashes go between pairs, so a single last digit still gets one before it and none follows at
    // the end.
    QTest::newRow("dash odd") << "dash"
                              << "AABBC"
                              << "AA-BB-C";
    QTest::newRow("dash empty") << "dash"
                                << ""
                                << "";
    QTest::newRow("blanks to dashes") << "blanks"
                                      << " AA BB CC "
                                      << "AA-BB-CC";
    // Blanks at the ends are dropped, as the row above shows, but two blanks together inside the
    // text end the conversion and BB is lost.
    QTest::newRow("two blanks stop") << "blanks"
                                     << "AA  BB"
                                     << "AA";
}

void TestTools::hexBytes() {
    QFETCH(QString, routine);
    QFETCH(QString, text);
    QFETCH(QString, result);
    // The routine must be one of the five words below; otherwise got stays empty, which is the
    // expected result of two rows.
    QString got;
    if (routine == "zero") got = ZeroPadHexBytes(text);
    if (routine == "join") got = JoinHexBytes(text);
    if (routine == "space") got = SpaceHexBytes(text);
    if (routine == "dash") got = DashHexBytes(text);
    if (routine == "blanks") got = BlanksToDashes(text);
    QCOMPARE(got, result);
}

void TestTools::textHelpers() {
    QCOMPARE(RemoveChar("a-b-c", u'-'), QString("abc"));
    QCOMPARE(RemoveBlanksAndTabs(" a\tb c \t"), QString("abc"));
    QString s = "ab";
    // AppendChar changes its argument in place, whereas the removing helpers above return the
    // result.
    AppendChar(s, u'c');
    QCOMPARE(s, QString("abc"));
    QCOMPARE(BackslashToSlash("C:\\a\\b"), QString("C:/a/b"));
    QVERIFY(ContainsDigit("ab3"));
    QVERIFY(!ContainsDigit("abc"));
    QCOMPARE(CommonPrefixLength("ABCD", "ABXD"), 2);
    // The comparison is case-sensitive, so a and A already end the prefix. The shorter text limits
    // the length: ab against abc gives 2.
    QCOMPARE(CommonPrefixLength("abc", "ABC"), 0);
    QCOMPARE(CommonPrefixLength("ab", "abc"), 2);
    QCOMPARE(GetVersionText(), QString("Cordavo V7.0.50"));
}

void TestTools::posFrom_data() {
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pos");
    // Start and result are positions in the whole text counted from 1, and 0 means not found. In
    // xxabxxab the pair stands at 3 and 7, so a search from 4 gives 7, not a distance from the
    // start position.
    QTest::newRow("from start") << "AB"
                                << "xxabxxab" << 1 << 3;
    QTest::newRow("from later") << "AB"
                                << "xxabxxab" << 4 << 7;
    QTest::newRow("none") << "AB"
                          << "xxabxx" << 4 << 0;
    // The text is upper-cased for the search but sub is not, so a lower-case sub finds nothing
    // even though the text holds the same letters. Callers must pass sub in upper case.
    QTest::newRow("sub not upper-cased") << "ab"
                                         << "xxabxx" << 1 << 0;
    QTest::newRow("start past end") << "A"
                                    << "aaa" << 9 << 0;
}

void TestTools::posFrom() {
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, pos);
    QCOMPARE(PosFrom(sub, text, start), pos);
}

void TestTools::decodeFlagDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    // Three digits stand for three flags, where 1 is on and another digit is off, so 222 becomes
    // 000. A shorter number is filled with zeros on the left, 1 to 001, and a longer one is cut
    // after three digits, 1102 to 110.
    QTest::newRow("111") << "111"
                         << "111";
    QTest::newRow("1 padded") << "1"
                              << "001";
    QTest::newRow("101") << "101"
                         << "101";
    // Text that is no number falls back to 010, with the middle flag alone set; empty text does
    // the same.
    QTest::newRow("not a number") << "abc"
                                  << "010";
    QTest::newRow("empty") << ""
                           << "010";
    QTest::newRow("longer") << "1102"
                            << "110";
    QTest::newRow("digits other than 1") << "222"
                                         << "000";
}

void TestTools::decodeFlagDigits() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    bool a = false, b = false, c = false;
    QString n;
    DecodeFlagDigits(text, a, b, c, n);
    QCOMPARE(n, normalized);
    // The flags, read in the order a, b, c, must spell the normalized text, so the two kinds of
    // output cannot disagree.
    QCOMPARE(QString(a ? "1" : "0") + (b ? "1" : "0") + (c ? "1" : "0"), normalized);
}

void TestTools::checkGlobalDefaults_data() {
    QTest::addColumn<QString>("empty"); // blank-separated names of empty fields
    QTest::addColumn<int>("mdc");
    QTest::addColumn<int>("brqConfig");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("mdcOk");
    // With mdc at 0, mdcOk is false even though nothing is missing, so it has to be read
    // separately from the result.
    QTest::newRow("all set") << "" << 0 << 1 << true << "" << false;
    // The VLV_ fields count when BRQ_CONFIG is 1; at 0 they may be empty. The _DATA fields depend
    // on mdc in the same way.
    QTest::newRow("vlv skipped without BRQ_CONFIG") << "VLV_COS VLV_VBZ" << 0 << 0 << true << "" << false;
    QTest::newRow("vlv checked") << "VLV_COS" << 0 << 1 << false << " VLV_COS" << false;
    QTest::newRow("data skipped without mdc") << "COS1_DATA" << 0 << 1 << true << "" << false;
    // Empty _DATA fields make the result false but leave mdcOk true. In the next row COS1 is
    // missing as well, and that turns mdcOk false.
    QTest::newRow("only data missing")
        << "COS1_DATA COS2_DATA" << 1 << 1 << false << " COS1_DATA COS2_DATA" << true;
    QTest::newRow("other missing with mdc")
        << "COS1 COS2_DATA" << 1 << 1 << false << " COS1 COS2_DATA" << false;
    QTest::newRow("mdc all set") << "" << 1 << 0 << true << "" << true;
}

void TestTools::checkGlobalDefaults() {
    QFETCH(QString, empty);
    QFETCH(int, mdc);
    QFETCH(int, brqConfig);
    QFETCH(bool, result);
    QFETCH(QString, missing);
    QFETCH(bool, mdcOk);
    const QStringList blanks = empty.split(' ', Qt::SkipEmptyParts);
    // Acts as the field lookup: the two switch fields return their numbers, names listed in the
    // row return an empty text, and other names return 7, since a non-empty text is enough to
    // count as set.
    auto field = [&](const QString& name) -> QString {
        if (name == "MDC_Global_Switch") return QString::number(mdc);
        if (name == "BRQ_CONFIG") return QString::number(brqConfig);
        return blanks.contains(name) ? QString() : "7";
    };
    // Both outputs start with wrong content, so the check must replace the old text instead of
    // adding to it, and must write the flag in both outcomes.
    QString gotMissing = "old";
    bool gotMdcOk = !mdcOk;
    QCOMPARE(CheckGlobalDefaults(field, gotMissing, gotMdcOk), result);
    QCOMPARE(gotMissing, missing);
    QCOMPARE(gotMdcOk, mdcOk);
}

void TestTools::copyFileByStream() {
    TestEnvironment env;
    const QString src = env.Root() + "/src.txt", dst = env.Root() + "/dst.txt";
    TestEnvironment::WriteFile(src, "new");
    TestEnvironment::WriteFile(dst, "old-");
    // CopyReadWrite adds to the end of an existing file. It has to run before the CopyCreate step,
    // which replaces the content and would remove the old text needed here.
    QVERIFY(CopyFileByStream(src, dst, CopyReadWrite));
    QCOMPARE(TestEnvironment::ReadFile(dst), QByteArray("old-new"));
    QVERIFY(CopyFileByStream(src, dst, CopyCreate));
    QCOMPARE(TestEnvironment::ReadFile(dst), QByteArray("new"));
    QVERIFY(!CopyFileByStream(env.Root() + "/missing", dst, CopyCreate));
    // CopyReadWrite needs a target that exists: it fails and leaves no new file behind.
    QVERIFY(!CopyFileByStream(src, env.Root() + "/absent.txt", CopyReadWrite));
    QVERIFY(!QFile::exists(env.Root() + "/absent.txt"));
}

void TestTools::waitWithGauge() {
    TestEnvironment env;
    TestClock clock;
    // A request of 0 still waits for about 1000 ms; the upper bound leaves 20 ms for the wait to
    // notice that the time is over.
    WaitWithGauge(0);
    QVERIFY(clock.Msecs() > 1000 && clock.Msecs() <= 1020);

    // The clock already contains the first wait, so the second is measured as a difference. The
    // requested 400000 ms are cut to 300000.
    const qint64 before = clock.Msecs();
    WaitWithGauge(400000);
    const qint64 waited = clock.Msecs() - before;
    QVERIFY2(waited > 300000 && waited <= 300020, qPrintable(QString::number(waited)));
}

// A handler that runs during the wait (a stop button) ends it through the caller's own flag.
void TestTools::waitAbortedByHandler() {
    TestEnvironment env;
    TestClock clock;
    bool stop = false;
    // A zero timer fires when events are processed, so stop can turn true only while the wait
    // runs. If the wait held events back, it would last its full 1000 ms and miss the limit of 100
    // below.
    QTimer::singleShot(0, [&stop] { stop = true; });
    WaitWithGauge(0, nullptr, [&stop] { return stop; });
    QVERIFY(clock.Msecs() < 100);
    QVERIFY(stop);
}

namespace {
// Records what the wait reports to its gauge and can lower its own maximum on the way. Leaving
// shrinkAt at 0 switches the lowering off.
struct RecordingGauge : WaitGauge {
    int maximum = -1, position = -1, started = 0, finished = 0, shrinkAt = 0, shrinkTo = 0;
    void Start(int m) override {
        maximum = m;
        position = 0;
        ++started;
    }
    void SetPosition(int p) override {
        position = p;
        // From the first position at or past shrinkAt, Maximum() returns the lower value, as if
        // the range had been changed during the wait.
        if (shrinkAt && p >= shrinkAt) maximum = shrinkTo;
    }
    int Maximum() const override { return maximum; }
    void Finish() override { ++finished; }
};
} // namespace

void TestTools::waitFollowsGaugeMaximum() {
    TestEnvironment env;
    TestClock clock;
    RecordingGauge gauge;
    gauge.shrinkAt = 100;
    gauge.shrinkTo = 200;
    // At position 100 the maximum drops from 5000 to 200. A wait that used its starting value
    // throughout would run on to 5000, so ending just after 200 shows that Maximum() is read
    // again.
    WaitWithGauge(5000, &gauge);
    QCOMPARE(gauge.started, 1);
    QCOMPARE(gauge.finished, 1);
    QVERIFY2(clock.Msecs() > 200 && clock.Msecs() <= 220, qPrintable(QString::number(clock.Msecs())));
    // Positions are elapsed milliseconds, and the last one reported equals the time at which the
    // wait ended.
    QCOMPARE(gauge.position, int(clock.Msecs()));
}

void TestTools::runProgramAndWait() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    const QString marker = env.Root() + "/ran";
    // With sh -c the argument after the script becomes $0, so the marker path needs no escaping in
    // the script text. The sleep delays the file, which would not be there yet if the call
    // returned early.
    QVERIFY(RunProgramAndWait("/bin/sh", {"-c", "sleep 0.2; touch \"$0\"", marker}).Ok());
    QVERIFY(QFile::exists(marker)); // waited for the end

    const CommandResult failed = RunProgramAndWait(env.Root() + "/no such program", {"a", "b"});
    QVERIFY(!failed.Ok());
    // The error text holds the program path and its arguments joined by blanks.
    QCOMPARE(failed.Error(), "Unable to run " + env.Root() + "/no such program a b");
    QVERIFY(ui.Messages().isEmpty()); // the caller tells it
}

// The macro also creates the QCoreApplication that the timer in the waiting test needs.
QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
