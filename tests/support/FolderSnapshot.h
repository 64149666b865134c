#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

namespace cordavo::test {

// Every file below a folder (relative path) with its bytes; lock files, which any opening makes, left out.
QMap<QString, QByteArray> FolderSnapshot(const QString& folder);

} // namespace cordavo::test
