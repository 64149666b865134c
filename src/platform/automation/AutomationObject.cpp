/*
 * Registration gives each name one number under its upper-cased spelling and hangs a method, a
 * getter or both on that number. A caller first turns a name into the number, then invokes by it,
 * and the kind asked for picks which of the two runs; a missing one is reported as a code.
 */
#include "platform/automation/AutomationObject.h"

namespace cordavo {

int NamedOperationObject::GetIdOfName(const QString& name, int& id) {
    const auto it = ids_.find(name.toUpper());
    if (it == ids_.end()) return kAutomationUnknownName;
    id = it->second;
    return kAutomationOk;
}

int NamedOperationObject::Invoke(int id, InvokeKind kind, const QVariantList& args, QVariant& result) {
    const auto it = ops_.find(id);
    if (it == ops_.end()) return kAutomationMemberNotFound;
    const Operation& op = it->second;
    if (kind == InvokeKind::PropertyGet) {
        if (!op.getter) return kAutomationMemberNotFound;
        if (!args.isEmpty()) return kAutomationBadArguments;
        result = op.getter();
        return kAutomationOk;
    }
    if (!op.method) return kAutomationMemberNotFound;
    return op.method(args, result);
}

void NamedOperationObject::AddMethod(const QString& name, Handler handler) {
    AddName(name);
    ops_[ids_[name.toUpper()]].method = std::move(handler);
}

void NamedOperationObject::AddProperty(const QString& name, std::function<QVariant()> getter) {
    AddName(name);
    ops_[ids_[name.toUpper()]].getter = std::move(getter);
}

void NamedOperationObject::AddName(const QString& name) {
    const QString key = name.toUpper();
    // A known name keeps its number, so a method and a property added as "Size" and "SIZE" share
    // one operation.
    if (ids_.count(key)) return;
    const int id = nextId_++;
    ids_[key] = id;
    ops_[id].name = name;
}

} // namespace cordavo
