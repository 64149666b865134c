#pragma once
#include "platform/automation/AutomationRegistry.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>

namespace cordavo {

// Thin late-bound client of an automation server: binds an object by its programmatic identifier, resolves
// the numbers of a list of operation names once and invokes them by slot.
class TOLEBaseObject {
public:
    virtual ~TOLEBaseObject();

    // 0: bound and every name resolved (also when already bound); -1: no such server or no object; otherwise
    // the error of the last name that did not resolve (the object is bound all the same).
    int BindObject(const QString& progId, CreationContext context, const QStringList& names);
    void UnbindObject();
    bool IsBound() const { return Dispatch != nullptr; }

    // Slot n is the n-th name of the bind (1-based). Each returns the invocation's result code, -1 unbound.
    int InvokeMethod(int slot, QVariant& result);
    int InvokeMethodStr(int slot, const QString& s, QVariant& result);
    int InvokeMethodStrIntInt(int slot, const QString& s, int a, int b, QVariant& result);
    int InvokeMethodStrStr(int slot, const QString& s1, const QString& s2, QVariant& result);
    int GetProperty(int slot, QVariant& result);

    // Only a non-empty array of variants yields a list: one entry per element, as text.
    static std::optional<QStringList> VariantToStringList(const QVariant& value);

    std::shared_ptr<AutomationObject> Dispatch;
    std::array<int, 101> DispIds{}; // [1..100]; the entry after the last name is 0

private:
    int invoke(int slot, InvokeKind kind, const QVariantList& args, QVariant& result);
};

} // namespace cordavo
