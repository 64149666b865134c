/*
 * Checks that BRQB writes which continue one another are joined and then cut into pieces of at
 * most 64 bytes, without changing what the target finally holds. German() and English() build the
 * command lines, Bytes() their data, and Optimize() runs both passes on lines in memory; the last
 * tests go through OptimizeBrqbFile with real files. POS counts bytes, so a write of n bytes at
 * position p is continued by one at p + n.
 */
#include "core/link/OptimizeBrqb.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// n bytes "00-01-02-..." (each byte its index modulo 256).
QString Bytes(int n, int first = 0) {
    // The index starts at first and wraps: Bytes(3, 255) gives "FF-00-01".
    QStringList bytes;
    for (int i = 0; i < n; ++i)
        bytes << QString("%1").arg((first + i) % 256, 2, 16, QChar('0')).toUpper();
    return bytes.join('-');
}

QString German(const QString& type, int ltu, int slot, int pos, const QString& data,
               const QString& transfer = "NEIN") {
    // The two-argument arg() fills %1 and %2 in one step. The single calls after it each fill the
    // lowest marker still left, so their order has to be that of %3 to %6.
    return QString("AEND-BRQB:CTYP=%1,TYP=DATEN,TRANSFER=%2,LTU=%3,EBT=%4,POS=%5,FORMAT=HEX,KMDARY=%6;")
        .arg(type, transfer)
        .arg(ltu)
        .arg(slot)
        .arg(pos)
        .arg(data);
}

QString English(const QString& type, int ltu, int slot, int pos, const QString& data) {
    return QString("CHA-BRQB:CTYPE=%1,TYPE=DATA,TRANSFER=NO,LTU=%2,SLOT=%3,POS=%4,FORMAT=HEX,CMDARY=%5;")
        .arg(type)
        .arg(ltu)
        .arg(slot)
        .arg(pos)
        .arg(data);
}

// The passes run in this order because joining can make a write longer than 64 bytes, which the
// split then cuts. The other way round, long joined lines would stay in the result.
QStringList Optimize(const QStringList& lines, int language) {
    TOptimizeBrqbLines o(language);
    o.OptimizerLines = lines;
    o.JoinPass();
    o.SplitPass();
    return o.OptimizerLines;
}

} // namespace

class TestOptimizeBrqb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optimize_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");

        // Four bytes from 10 fill 10 to 13, so the write at 14 continues them.
        QTest::newRow("continuing write joins")
            << 0 << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04"), German("CDAC", 2, 31, 14, "05-06")}
            << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04-05-06")};
        // The first write ends at 13 and the second starts at 15. A join would have to invent a
        // value for byte 14.
        QTest::newRow("gap of one byte stays apart")
            << 0 << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04"), German("CDAC", 2, 31, 15, "05-06")}
            << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04"), German("CDAC", 2, 31, 15, "05-06")};
        // AA fills byte 0, so DD at 1 continues it. The lines in between also write position 1,
        // but for another slot (25) or another type (CDSC), so they are neither partners for DD
        // nor in its way.
        QTest::newRow("joined to the nearest matching write across others")
            << 0
            << QStringList{German("CDAC", 2, 31, 0, "AA"), German("CDAC", 2, 25, 1, "BB"),
                           "EINR-WABE:7124,,,TLN;", German("CDSC", 2, 31, 1, "CC"),
                           German("CDAC", 2, 31, 1, "DD")}
            << QStringList{German("CDAC", 2, 31, 0, "AA-DD"), German("CDAC", 2, 25, 1, "BB"),
                           "EINR-WABE:7124,,,TLN;", German("CDSC", 2, 31, 1, "CC")};
        // Joining would move 05-06 in front of FF. Byte 15 would then end as FF, while in the
        // given order it ends as 06.
        QTest::newRow("a write in between that overlaps keeps them apart")
            << 0
            << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04"), German("CDAC", 2, 31, 15, "FF"),
                           German("CDAC", 2, 31, 14, "05-06")}
            << QStringList{German("CDAC", 2, 31, 10, "01-02-03-04"), German("CDAC", 2, 31, 15, "FF"),
                           German("CDAC", 2, 31, 14, "05-06")};
        // The JA write cannot be joined with the NEIN ones, but it still writes byte 11. Moving 02
        // in front of it would leave FF there instead of 02.
        QTest::newRow("overlapping write with the other transfer mode keeps them apart too")
            << 0
            << QStringList{German("CDAC", 2, 31, 10, "01"), German("CDAC", 2, 31, 11, "FF", "JA"),
                           German("CDAC", 2, 31, 11, "02")}
            << QStringList{German("CDAC", 2, 31, 10, "01"), German("CDAC", 2, 31, 11, "FF", "JA"),
                           German("CDAC", 2, 31, 11, "02")};
        // Byte 40 lies outside the moved write, so the order of the two does not matter.
        QTest::newRow("a write in between elsewhere does not stop the join")
            << 0
            << QStringList{German("CDAC", 2, 31, 10, "01"), German("CDAC", 2, 31, 40, "FF"),
                           German("CDAC", 2, 31, 11, "02")}
            << QStringList{German("CDAC", 2, 31, 10, "01-02"), German("CDAC", 2, 31, 40, "FF")};
        // A piece starts where the one before ended: 0, 64 and 128, with 150 - 128 = 22 bytes left
        // for the last.
        QTest::newRow("150 bytes split into 64, 64 and 22")
            << 0 << QStringList{German("CDAC", 1, 7, 0, Bytes(150))}
            << QStringList{German("CDAC", 1, 7, 0, Bytes(64)), German("CDAC", 1, 7, 64, Bytes(64, 64)),
                           German("CDAC", 1, 7, 128, Bytes(22, 128))};
        QTest::newRow("exactly 64 bytes left alone") << 0 << QStringList{German("CDAC", 1, 7, 5, Bytes(64))}
                                                     << QStringList{German("CDAC", 1, 7, 5, Bytes(64))};
        QTest::newRow("English commands with English words")
            << 1 << QStringList{English("PPSC", 3, 5, 0, "01"), English("PPSC", 3, 5, 1, "02")}
            << QStringList{English("PPSC", 3, 5, 0, "01-02")};
        // The language selects the command words that are recognised, 0 German and 1 English.
        // These two lines would join under 0; under 1 they are ordinary lines and stay.
        QTest::newRow("German commands pass unchanged under English words")
            << 1 << QStringList{German("CDAC", 2, 31, 10, "01"), German("CDAC", 2, 31, 11, "02")}
            << QStringList{German("CDAC", 2, 31, 10, "01"), German("CDAC", 2, 31, 11, "02")};
        // Its length shows that a line which is no write is not split. The comment below holds the
        // text of a write to byte 11; if it were read as a command it would overlap the last line
        // and stop the join.
        const QString longDisplay = "AB-BRQB:CTYP=CDAC,TYP=DATEN,LTU=1,EBT=7;" + QString(400, 'X');
        const QString comment = "/* " + German("CDAC", 2, 31, 11, "02");
        QTest::newRow("other lines and comments keep their place")
            << 0
            << QStringList{longDisplay, German("CDAC", 2, 31, 10, "01"), comment, "",
                           German("CDAC", 2, 31, 11, "02")}
            << QStringList{longDisplay, German("CDAC", 2, 31, 10, "01-02"), comment, ""};
    }
    void optimize() {
        QFETCH(int, language);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QCOMPARE(Optimize(input, language), expected);
    }

    // 2,000 single-byte writes of one board in a row become one write, split into pieces of 64 bytes.
    void twoThousandConsecutiveWrites() {
        QStringList input;
        // Byte i goes to position 100 + i, so each line continues the one before.
        for (int i = 0; i < 2000; ++i)
            input << German("CDAC", 2, 31, 100 + i, Bytes(1, i));
        const QStringList out = Optimize(input, 0);
        QCOMPARE(out.size(), 32); // 31 × 64 + 16
        for (int k = 0; k < 31; ++k)
            QCOMPARE(out[k], German("CDAC", 2, 31, 100 + 64 * k, Bytes(64, 64 * k)));
        // The last piece starts at position 2084, and its first byte is 1984 modulo 256 = 192,
        // written C0.
        QCOMPARE(out[31], German("CDAC", 2, 31, 100 + 1984, Bytes(16, 1984)));
        // (2000 - 32) / 2000 gives 98.4 percent saved.
        QCOMPARE(OptimizeQuotientText(2000, 32), QString("98.4"));
    }

    // The text is the share of lines saved in percent, with at most two decimals and no trailing
    // zeros. It turns negative when splitting adds lines: 1 to 3 is -200. An empty source gives 0,
    // where the plain formula would divide by zero.
    void quotient_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 to 40") << 100 << 40 << "60";
        QTest::newRow("3 to 2") << 3 << 2 << "33.33";
        QTest::newRow("unchanged") << 7 << 7 << "0";
        QTest::newRow("more lines after splitting") << 1 << 3 << "-200";
        QTest::newRow("empty source") << 0 << 0 << "0";
    }
    void quotient() {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, text);
        QCOMPARE(OptimizeQuotientText(before, after), text);
    }

    void fileInPlace() {
        TestEnvironment env;
        const QString file = env.Root() + "/batch.amo";
        // The input mixes LF and CR LF; the result is written with CR LF. The line end after the
        // last command does not count as a third line, so before is 2.
        QVERIFY(TestEnvironment::WriteFile(
            file,
            (German("CDAC", 2, 31, 10, "01") + "\n" + German("CDAC", 2, 31, 11, "02") + "\r\n").toUtf8()));
        BrqbOptimizeResult result;
        QString error;
        // Source and destination are the same file, so the source has to be read completely before
        // anything is written.
        QVERIFY(OptimizeBrqbFile(file, file, 0, result, error));
        QCOMPARE(result.before, 2);
        QCOMPARE(result.after, 1);
        QCOMPARE(TestEnvironment::ReadFile(file), (German("CDAC", 2, 31, 10, "01-02") + "\r\n").toUtf8());
    }

    // A position that is no number writes nothing: the destination keeps what it held.
    void badPositionLeavesDestination() {
        TestEnvironment env;
        const QString source = env.Root() + "/in.amo", dest = env.Root() + "/out.amo";
        // The first line is valid and the second is not, so output written line by line would
        // already have replaced the old content.
        QVERIFY(
            TestEnvironment::WriteFile(source, (German("CDAC", 2, 31, 10, "01") + "\r\n" +
                                                German("CDAC", 2, 31, 10, "02").replace("POS=10", "POS=x"))
                                                   .toUtf8()));
        QVERIFY(TestEnvironment::WriteFile(dest, "old\r\n"));
        BrqbOptimizeResult result;
        QString error;
        QVERIFY(!OptimizeBrqbFile(source, dest, 0, result, error));
        QVERIFY(error.contains("'x'"));
        QCOMPARE(TestEnvironment::ReadFile(dest), QByteArray("old\r\n"));
        // A source that cannot be read must not empty the destination either.
        QVERIFY(!OptimizeBrqbFile(env.Root() + "/missing.amo", dest, 0, result, error));
        QCOMPARE(TestEnvironment::ReadFile(dest), QByteArray("old\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestOptimizeBrqb)
#include "tst_optimizebrqb.moc"
