#pragma once
#include <QString>

namespace cordavo {

// Joins two path pieces with exactly one '/' between them.
QString JoinPath(const QString& a, const QString& b);
// The text with one trailing '/' (empty stays empty).
QString WithTrailingSlash(const QString& path);
QString WithoutTrailingSlash(const QString& path);

// Looks an existing path up without regard to case, component by component. Components that exist keep the
// spelling found on disk; the first missing component and everything after it keep the spelling given, so a
// new file or folder is always created under one canonical name.
QString ResolvePath(const QString& path);
// Does the path exist, in any spelling of its components?
bool PathExists(const QString& path);
bool FileExists(const QString& path);
bool DirExists(const QString& path);

} // namespace cordavo
