#pragma once
#include <QString>

namespace cordavo {

// The per-user registry: keys written with '\' as in "SOFTWARE\Velmora\Cordavo\Settings", kept in the desktop's
// native settings store of organisation "Velmora", application "Cordavo". Values are strings; an expandable
// string keeps its environment references as written and is expanded by the reader.
class Registry {
public:
    static bool KeyExists(const QString& key);
    static void CreateKey(const QString& key);
    static bool ValueExists(const QString& key, const QString& name);
    static QString ReadString(const QString& key, const QString& name, const QString& def = QString());
    static void WriteString(const QString& key, const QString& name, const QString& value);
    static void WriteExpandString(const QString& key, const QString& name, const QString& value);
    static void DeleteValue(const QString& key, const QString& name);
    // Where the values are stored (a file in the user's configuration folder).
    static QString StorageFile();
};

} // namespace cordavo
