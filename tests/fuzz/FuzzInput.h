#pragma once
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// The input written as file name in a folder of the run; "" when it cannot be written.
inline QString WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}
