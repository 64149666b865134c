/*
 * Reads a file line by line through QTextStream; lines already in the caller's list stay in front.
 */
#include "platform/files/TextFile.h"

#include <QFile>
#include <QTextStream>

namespace cordavo {

bool ReadTextLines(const QString& fileName, QStringList& lines) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

} // namespace cordavo
