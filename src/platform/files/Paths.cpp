#include "platform/files/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace cordavo {

QString JoinPath(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const bool aSlash = a.endsWith('/');
    const bool bSlash = b.startsWith('/');
    if (aSlash && bSlash) return a + b.mid(1);
    if (aSlash || bSlash) return a + b;
    return a + '/' + b;
}

QString WithTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith('/')) return path;
    return path + '/';
}

QString WithoutTrailingSlash(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

QString ResolvePath(const QString& path) {
    if (path.isEmpty()) return path;
    if (QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith('/');
    const bool trailing = path.endsWith('/');
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool missing = false;
    for (const QString& part : parts) {
        QString next = current.isEmpty() ? part : JoinPath(current, part);
        if (!missing && part != "." && part != ".." && !QFileInfo::exists(next)) {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            missing = true;
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current.isEmpty() ? entry : JoinPath(current, entry);
                    missing = false;
                    break;
                }
            }
        }
        current = next;
    }
    return trailing ? WithTrailingSlash(current) : current;
}

bool PathExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(ResolvePath(path));
}

bool FileExists(const QString& path) {
    const QFileInfo info(ResolvePath(path));
    return info.exists() && info.isFile();
}

bool DirExists(const QString& path) {
    const QFileInfo info(ResolvePath(path));
    return info.exists() && info.isDir();
}

} // namespace cordavo
