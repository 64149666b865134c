#pragma once
#include <QByteArray>
#include <QString>

namespace cordavo::test {

// Compares produced text with the expected file, naming the first line that differs; with
// CORDAVO_WRITE_GOLDEN set it writes the file instead (after a wanted change). Use inside a test function (it
// uses QVERIFY/QFAIL).
void CompareWithGoldenFile(const QByteArray& produced, const QString& goldenPath);

} // namespace cordavo::test
