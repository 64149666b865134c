/*
 * Drives an automation object through numbered slots. Binding starts automation, creates the
 * object and stores one id per name; the call helpers pack their arguments and go through invoke,
 * which looks the id up by slot. Unbinding, also done on destruction, undoes both.
 */
#include "core/link/OleBaseObject.h"

namespace cordavo {

TOLEBaseObject::~TOLEBaseObject() {
    UnbindObject();
}

int TOLEBaseObject::BindObject(const QString& progId, CreationContext context, const QStringList& names) {
    if (Dispatch) return 0;
    if (!AutomationInitialize()) return -1;
    Dispatch = CreateAutomationObject(progId, context);
    if (!Dispatch) {
        AutomationUninitialize();
        return -1;
    }
    int rc = 0;
    // At most 99 names are resolved, which keeps index 100 free for the closing 0. Three names
    // fill slots 1 to 3 and set DispIds[4] to 0; names past the 99th are ignored without an error.
    const int count = std::min<int>(names.size(), static_cast<int>(DispIds.size()) - 2);
    for (int n = 1; n <= count; ++n) {
        int id = 0;
        const int err = Dispatch->GetIdOfName(names[n - 1], id);
        DispIds[n] = err == kAutomationOk ? id : 0;
        if (err != kAutomationOk) rc = err;
    }
    DispIds[count + 1] = 0;
    return rc;
}

void TOLEBaseObject::UnbindObject() {
    if (!Dispatch) return;
    // The reference must go before automation is shut down, since releasing the object still needs
    // it.
    Dispatch.reset();
    AutomationUninitialize();
}

int TOLEBaseObject::invoke(int slot, InvokeKind kind, const QVariantList& args, QVariant& result) {
    if (!Dispatch) return -1;
    if (slot < 1 || slot >= static_cast<int>(DispIds.size())) return kAutomationMemberNotFound;
    return Dispatch->Invoke(DispIds[slot], kind, args, result);
}

int TOLEBaseObject::InvokeMethod(int slot, QVariant& result) {
    return invoke(slot, InvokeKind::Method, {}, result);
}

int TOLEBaseObject::InvokeMethodStr(int slot, const QString& s, QVariant& result) {
    return invoke(slot, InvokeKind::Method, {s}, result);
}

int TOLEBaseObject::InvokeMethodStrIntInt(int slot, const QString& s, int a, int b, QVariant& result) {
    return invoke(slot, InvokeKind::Method, {s, a, b}, result);
}

int TOLEBaseObject::InvokeMethodStrStr(int slot, const QString& s1, const QString& s2, QVariant& result) {
    return invoke(slot, InvokeKind::Method, {s1, s2}, result);
}

int TOLEBaseObject::GetProperty(int slot, QVariant& result) {
    return invoke(slot, InvokeKind::PropertyGet, {}, result);
}

std::optional<QStringList> TOLEBaseObject::VariantToStringList(const QVariant& value) {
    // A variant holding a QStringList has another type id and gives no list either.
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList items = value.toList();
    if (items.isEmpty()) return std::nullopt;
    QStringList list;
    list.reserve(items.size());
    for (const QVariant& item : items)
        list << item.toString();
    return list;
}

} // namespace cordavo
