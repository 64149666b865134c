/*
 * Checks a produced file against its expected file, or replaces the expected file when the
 * environment variable is set. The bytes alone decide; the split into lines only serves the
 * failure message.
 */
#include "support/GoldenFile.h"

#include <QFile>
#include <QTest>

namespace cordavo::test {

void CompareWithGolden(const QString& produced, const QString& expected) {
    QFile file(produced);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(produced));
    const QByteArray bytes = file.readAll();
    // The produced file has been read by now, so a missing one fails before the expected file is
    // truncated.
    if (qEnvironmentVariableIsSet("CORDAVO_WRITE_GOLDEN")) {
        QFile out(expected);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return;
    }
    QFile want(expected);
    QVERIFY2(want.open(QIODevice::ReadOnly), qPrintable(expected));
    const QByteArray wanted = want.readAll();
    if (bytes == wanted) return;
    const QList<QByteArray> a = bytes.split('\n'), b = wanted.split('\n');
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    QFAIL(qPrintable(QString("%1 differs at line %2:\n  got  %3\n  want %4")
                         .arg(expected)
                         .arg(i + 1)
                         .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)))));
}

} // namespace cordavo::test
