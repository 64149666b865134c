#pragma once
#include "platform/automation/AutomationObject.h"

#include <QString>
#include <functional>
#include <memory>

namespace cordavo {

// Where a server's objects are created. Kept for the callers' sake; every server of ours runs in-process.
enum class CreationContext { InProcess, LocalServer };

using AutomationFactory = std::function<std::shared_ptr<AutomationObject>()>;

// The registry of automation servers of this process, by programmatic identifier (found without regard to
// case). Registering an identifier again replaces its factory.
void RegisterAutomationServer(const QString& progId, AutomationFactory factory);
void UnregisterAutomationServer(const QString& progId);
bool IsAutomationServerRegistered(const QString& progId);
// A new object of the server, or none when the identifier is not registered or the server made none.
std::shared_ptr<AutomationObject> CreateAutomationObject(const QString& progId, CreationContext context);

// Per-thread initialisation count of the automation layer, so binds and releases stay balanced.
bool AutomationInitialize();
void AutomationUninitialize();
int AutomationInitCount();

} // namespace cordavo
