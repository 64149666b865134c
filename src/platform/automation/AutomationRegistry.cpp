/*
 * Maps upper-cased identifiers to factories for the whole process, with one mutex around each
 * access to the map, and counts initialisations separately for each thread.
 */
#include "platform/automation/AutomationRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace cordavo {

namespace {
QMutex g_mutex;
std::map<QString, AutomationFactory>& Servers() {
    static std::map<QString, AutomationFactory> servers;
    return servers;
}
thread_local int t_initCount = 0;
} // namespace

void RegisterAutomationServer(const QString& progId, AutomationFactory factory) {
    QMutexLocker lock(&g_mutex);
    Servers()[progId.toUpper()] = std::move(factory);
}

void UnregisterAutomationServer(const QString& progId) {
    QMutexLocker lock(&g_mutex);
    Servers().erase(progId.toUpper());
}

bool IsAutomationServerRegistered(const QString& progId) {
    QMutexLocker lock(&g_mutex);
    return Servers().count(progId.toUpper()) > 0;
}

std::shared_ptr<AutomationObject> CreateAutomationObject(const QString& progId, CreationContext) {
    AutomationFactory factory;
    {
        QMutexLocker lock(&g_mutex);
        const auto it = Servers().find(progId.toUpper());
        if (it == Servers().end()) return nullptr;
        // Copied so that it runs after the lock is released: a factory that itself uses the
        // registry would otherwise block on the mutex, which is not recursive.
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

bool AutomationInitialize() {
    ++t_initCount;
    return true;
}

void AutomationUninitialize() {
    // A surplus release leaves the count at 0 rather than at -1.
    if (t_initCount > 0) --t_initCount;
}

int AutomationInitCount() {
    return t_initCount;
}

} // namespace cordavo
