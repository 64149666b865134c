#pragma once
#include "core/link/OleBaseObject.h"

namespace cordavo {

inline constexpr const char* kLinkoraControlProgId = "Linkora.Control";
inline constexpr const char* kLinkoraMmlCommandProgId = "Linkora.MML_Command";

// Fixed texts the client gives in place of a server answer.
inline constexpr const char* kNoDispatchText = "NO DISPATCH INTERFACE";
inline constexpr const char* kSessionAlreadyOpenText = "SESSION ALREADY OPEN";
inline constexpr const char* kNoSessionText = "NO SESSION";
inline constexpr const char* kNotSupportedText = "NOT SUPPORTED";

// Typed calls a link server object may offer beside its named operations, for the two that a batch makes on
// every line: the named call packs and unpacks its arguments in variants each time. Same results as the named
// operations "Send" and "ConnStatus".
class LinkControlDirect {
public:
    virtual ~LinkControlDirect() = default;
    virtual QString Send(const QString& command) = 0;
    virtual int ConnStatus() const = 0;
};

// The link server's control object: one method per server operation the program uses.
class TLinkoraControl : public TOLEBaseObject {
public:
    // The server's operation names in slot order; the first ten are the ones we invoke.
    static const QStringList& Names();
    enum Slot {
        SlotOpen = 1,
        SlotLogon,
        SlotLogoff,
        SlotSend,
        SlotClose,
        SlotCloseAll,
        SlotConnStatus,
        SlotOpenDialog,
        SlotHosts,
        SlotHostName,
        SlotMacro = 13,
        SlotLastError = 15,
    };

    int Bind();
    int Open(const QString& host);
    int OpenDialog();
    int Close();
    int CloseAll();
    int CloseAndUnbind();
    QString Logon();
    QString LogonAs(const QString& user, const QString& password);
    QString Logoff();
    QString Send(const QString& command);
    int ConnStatus();
    std::optional<QStringList> Hosts();
    QString HostName();
    // The server's word on the last failed open or log-on ("name|address:port|detail"); empty when it has
    // none or cannot say.
    QString LastError();
    // The state of the macro the server runs: running, its error, then each sent line and its answer.
    // Empty when the server cannot say.
    QVariantList MacroProgress();

    bool SessionOpen = false;
    bool NamesBound = false;

private:
    int callInt(int slot);
    // The bound object's typed calls, when it offers them and its two names resolved; null otherwise.
    LinkControlDirect* direct();
    std::weak_ptr<AutomationObject> directOf_; // the object direct_ was looked up for
    LinkControlDirect* direct_ = nullptr;
};

// The server's command object; bound and released with the control object, never invoked.
class TLinkoraMMLCommand : public TOLEBaseObject {
public:
    static const QStringList& Names();
    int Bind();
    void Unbind() { UnbindObject(); }
};

} // namespace cordavo
