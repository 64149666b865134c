#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>

namespace cordavo {

// Late-bound objects of automation servers: operations are found by name once, then invoked by their number
// with variant arguments. Variant arrays are QVariantList.

enum class InvokeKind { Method, PropertyGet };

// Result codes of the late-bound calls; 0 is success.
enum AutomationError : int {
    kAutomationOk = 0,
    kAutomationUnknownName = 0x6,    // the object has no operation of that name
    kAutomationMemberNotFound = 0x3, // the number names no operation, or not of the asked kind
    kAutomationBadArguments = 0xE,   // wrong number or kind of arguments
    kAutomationException = 0x9,      // the operation failed inside the server
};

class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    // Finds the number of an operation by name (without regard to case); kAutomationOk or an error code.
    virtual int GetIdOfName(const QString& name, int& id) = 0;
    // Invokes operation id; arguments in call order.
    virtual int Invoke(int id, InvokeKind kind, const QVariantList& args, QVariant& result) = 0;
};

// An object whose operations are registered by name: the usual base of our own servers.
class NamedOperationObject : public AutomationObject {
public:
    using Handler = std::function<int(const QVariantList& args, QVariant& result)>;

    int GetIdOfName(const QString& name, int& id) override;
    int Invoke(int id, InvokeKind kind, const QVariantList& args, QVariant& result) override;

protected:
    void AddMethod(const QString& name, Handler handler);
    void AddProperty(const QString& name, std::function<QVariant()> getter);
    // A name that resolves but does nothing useful when invoked (operations we keep for completeness).
    void AddName(const QString& name);

private:
    struct Operation {
        QString name;
        Handler method;
        std::function<QVariant()> getter;
    };
    std::map<int, Operation> ops_;
    std::map<QString, int> ids_; // upper-cased name -> id
    int nextId_ = 1;
};

} // namespace cordavo
