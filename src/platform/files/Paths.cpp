#include "platform/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <dirent.h>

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

namespace {

// The entry of the folder spelled as name in any case; of several, the first in code-unit order (as a sorted
// listing gives it). Empty when none. Read straight from the folder: a missing file is looked for often (a
// flag file that is not there), and a sorted listing costs many times more.
QString SpellingIn(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    QString found;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const QString candidate = QFile::decodeName(entry->d_name);
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || candidate < found))
            found = candidate;
    }
    ::closedir(dir);
    return found;
}

} // namespace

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
            const QString entry = SpellingIn(current.isEmpty() ? QStringLiteral(".") : current, part);
            missing = entry.isEmpty();
            if (!missing) next = current.isEmpty() ? entry : JoinPath(current, entry);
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
