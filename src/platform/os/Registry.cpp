/*
 * Maps registry keys to groups of one QSettings INI file. Each call opens its own QSettings, whose
 * destructor saves the changes. A marker entry records that a key exists, even when it holds no
 * values.
 */
#include "platform/os/Registry.h"

#include <QSettings>
#include <QStandardPaths>

namespace cordavo {

namespace {
// Resolved on each use so a process that changes HOME (tests) gets its own store.
QSettings open() {
    // QSettings can be neither copied nor moved, so it must be returned directly like this, not
    // through a named local.
    return QSettings(Registry::StorageFile(), QSettings::IniFormat);
}

// QSettings separates groups with '/', so "A\B\" becomes "A/B".
QString group(const QString& key) {
    QString g = key;
    g.replace('\\', '/');
    while (g.endsWith('/'))
        g.chop(1);
    return g;
}

const char* const kKeyMarker = "_key";
} // namespace

QString Registry::StorageFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Velmora/Cordavo.conf";
}

bool Registry::KeyExists(const QString& key) {
    QSettings s = open();
    const QString g = group(key);
    if (s.contains(g + '/' + kKeyMarker)) return true;
    s.beginGroup(g);
    // Without a marker, a key still exists if it has values or subkeys.
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

void Registry::CreateKey(const QString& key) {
    QSettings s = open();
    s.setValue(group(key) + '/' + kKeyMarker, true);
}

bool Registry::ValueExists(const QString& key, const QString& name) {
    return open().contains(group(key) + '/' + name);
}

QString Registry::ReadString(const QString& key, const QString& name, const QString& def) {
    return open().value(group(key) + '/' + name, def).toString();
}

void Registry::WriteString(const QString& key, const QString& name, const QString& value) {
    QSettings s = open();
    // Writing a value also creates its key.
    s.setValue(group(key) + '/' + kKeyMarker, true);
    s.setValue(group(key) + '/' + name, value);
}

void Registry::WriteExpandString(const QString& key, const QString& name, const QString& value) {
    WriteString(key, name, value);
}

void Registry::DeleteValue(const QString& key, const QString& name) {
    // The marker stays, so a key made here outlives its last value.
    open().remove(group(key) + '/' + name);
}

} // namespace cordavo
