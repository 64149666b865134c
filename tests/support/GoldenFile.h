#pragma once
#include <QString>

namespace cordavo::test {

// Compares the produced file with the expected one byte for byte and names the first line that differs; with
// CORDAVO_WRITE_GOLDEN set it writes the expected file instead (after a wanted change).
void CompareWithGolden(const QString& produced, const QString& expected);

} // namespace cordavo::test
