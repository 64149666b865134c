/*
 * Does the golden comparison for text already in memory, with the same write switch and the same
 * message as for files.
 */
#include "support/GoldenText.h"

#include <QFile>
#include <QtTest>

namespace cordavo::test {

// The QtTest macros return from this function only, so after a failure the calling test function
// goes on with its next statement.
void CompareWithGoldenFile(const QByteArray& produced, const QString& goldenPath) {
    if (qEnvironmentVariableIsSet("CORDAVO_WRITE_GOLDEN")) {
        QFile out(goldenPath);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(goldenPath));
        out.write(produced);
        return;
    }
    QFile expected(goldenPath);
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(goldenPath));
    const QByteArray want = expected.readAll();
    if (produced == want) return;
    const QList<QByteArray> a = produced.split('\n'), b = want.split('\n');
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    QFAIL(qPrintable(QString("%1 differs at line %2:\n  got  %3\n  want %4")
                         .arg(goldenPath)
                         .arg(i + 1)
                         .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)))));
}

} // namespace cordavo::test
