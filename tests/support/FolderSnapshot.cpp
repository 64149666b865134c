/*
 * Walks a folder tree and keys each file's bytes by its path relative to the root, so two
 * snapshots compare with == even when their roots differ.
 */
#include "support/FolderSnapshot.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>

namespace cordavo::test {

QMap<QString, QByteArray> FolderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Empty folders leave no entry.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".lock")) continue;
        files.insert(QDir(folder).relativeFilePath(path), TestEnvironment::ReadFile(path));
    }
    return files;
}

} // namespace cordavo::test
