// Stands in for the other build: writes its arguments, one a line, to the file named by
// CORDAVO_SIBLING_RECORD and ends.
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QtGlobal>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QSaveFile record(qEnvironmentVariable("CORDAVO_SIBLING_RECORD"));
    if (!record.open(QIODevice::WriteOnly)) return 1;
    record.write(arguments.join('\n').toUtf8());
    return record.commit() ? 0 : 1;
}
