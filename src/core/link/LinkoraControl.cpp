/*
 * Drives the link server's control object by slot number: Bind hands over the name list, and later
 * calls pass a slot to the base class, which answers 0 on success. A failed call comes back as -1,
 * a fixed text, nullopt or an empty value, depending on the return type. SessionOpen is set by a
 * log-on that got through and cleared by Logoff, and both check it first. Send and ConnStatus
 * prefer the object's typed calls and fall back to the named ones.
 */
#include "core/link/LinkoraControl.h"

namespace cordavo {

// The 23 operations of the control object. Only the first ten are ever invoked.
const QStringList& TLinkoraControl::Names() {
    // Order matters: the Slot enum counts these from 1, so "Macro" must stay 13th and "LastError"
    // 15th. A name inserted earlier would shift the slots behind it.
    static const QStringList names{
        "Open",  "Logon",    "Logoff",  "Send",      "Close",    "CloseAll", "ConnStatus", "OpenDialog",
        "Hosts", "HostName", "Receive", "SendBreak", "Macro",    "Version",  "LastError",  "Timeout",
        "Echo",  "Trace",    "LogFile", "Prompt",    "Terminal", "Abort",    "Connected"};
    return names;
}

int TLinkoraControl::Bind() {
    // Stays set even when the bind fails; HostName then gets past its first check and answers by
    // the outcome of its property read.
    NamesBound = true;
    return BindObject(kLinkoraControlProgId, CreationContext::LocalServer, Names());
}

// -1 stands for a call that failed; an answer that does not convert to a number gives 0.
int TLinkoraControl::callInt(int slot) {
    QVariant result;
    if (InvokeMethod(slot, result) != 0) return -1;
    return result.toInt();
}

int TLinkoraControl::Open(const QString& host) {
    QVariant result;
    if (InvokeMethodStr(SlotOpen, host, result) != 0) return -1;
    return result.toInt();
}

int TLinkoraControl::OpenDialog() {
    return callInt(SlotOpenDialog);
}
int TLinkoraControl::Close() {
    return callInt(SlotClose);
}
int TLinkoraControl::CloseAll() {
    return callInt(SlotCloseAll);
}

int TLinkoraControl::CloseAndUnbind() {
    // The close needs the bound object, so its result is kept before the object is released.
    const int rc = Close();
    UnbindObject();
    return rc;
}

QString TLinkoraControl::Logon() {
    if (SessionOpen) {
        // With a session marked open, a status from 1 to 7 still lets a new log-on through: 3 goes
        // on, while 0 or the -1 of a failed query is refused.
        const int status = ConnStatus();
        if (status < 1 || status > 7) return kSessionAlreadyOpenText;
    }
    QVariant result;
    if (InvokeMethod(SlotLogon, result) != 0) return kNoDispatchText;
    SessionOpen = true;
    return result.toString();
}

QString TLinkoraControl::LogonAs(const QString& user, const QString& password) {
    // Stricter than Logon: the flag alone refuses, without asking for the status.
    if (SessionOpen) return kSessionAlreadyOpenText;
    QVariant result;
    if (InvokeMethodStrStr(SlotLogon, user, password, result) != 0) return kNoDispatchText;
    SessionOpen = true;
    return result.toString();
}

QString TLinkoraControl::Logoff() {
    if (!SessionOpen) return kNoSessionText;
    QVariant result;
    // A failed call leaves SessionOpen set, so Logoff can be tried again.
    if (InvokeMethod(SlotLogoff, result) != 0) return kNoDispatchText;
    SessionOpen = false;
    return result.toString();
}

LinkControlDirect* TLinkoraControl::direct() {
    // Compared by owner: the weak pointer keeps the old object's control block, so a new object never
    // passes for it.
    if (directOf_.owner_before(Dispatch) || Dispatch.owner_before(directOf_)) {
        directOf_ = Dispatch;
        // The cast runs once per bound object instead of once per command, and a null outcome is
        // remembered too. An id of 0 marks an unresolved name.
        direct_ = DispIds[SlotSend] != 0 && DispIds[SlotConnStatus] != 0
                      ? dynamic_cast<LinkControlDirect*>(Dispatch.get())
                      : nullptr;
    }
    return Dispatch ? direct_ : nullptr;
}

QString TLinkoraControl::Send(const QString& command) {
    if (LinkControlDirect* d = direct()) return d->Send(command);
    QVariant result;
    if (InvokeMethodStrIntInt(SlotSend, command, 0, 67108864, result) != 0) return kNoDispatchText;
    return result.toString();
}

int TLinkoraControl::ConnStatus() {
    if (LinkControlDirect* d = direct()) return d->ConnStatus();
    QVariant result;
    if (GetProperty(SlotConnStatus, result) != 0) return -1;
    return result.toInt();
}

std::optional<QStringList> TLinkoraControl::Hosts() {
    QVariant result;
    // nullopt keeps a failed call apart from a server that lists no hosts.
    if (InvokeMethod(SlotHosts, result) != 0) return std::nullopt;
    return VariantToStringList(result);
}

QString TLinkoraControl::HostName() {
    if (!NamesBound) return kNotSupportedText;
    QVariant result;
    if (GetProperty(SlotHostName, result) != 0) return kNoDispatchText;
    return result.toString();
}

QString TLinkoraControl::LastError() {
    QVariant result;
    if (GetProperty(SlotLastError, result) != 0) return {};
    return result.toString();
}

QVariantList TLinkoraControl::MacroProgress() {
    QVariant result;
    if (GetProperty(SlotMacro, result) != 0) return {};
    return result.toList();
}

const QStringList& TLinkoraMMLCommand::Names() {
    static const QStringList names{
        "Command", "Noun",      "Verb",        "Parameters", "Parameter",  "ParamCount", "Language",
        "Text",    "Result",    "ResultCount", "ResultLine", "Execute",    "Clear",      "Parse",
        "Valid",   "ErrorText", "ErrorPos",    "Mask",       "MaskCount",  "Help",       "Default",
        "Value",   "Name",      "Position",    "Separator",  "Terminator", "Syntax",     "Version"};
    return names;
}

int TLinkoraMMLCommand::Bind() {
    return BindObject(kLinkoraMmlCommandProgId, CreationContext::LocalServer, Names());
}

} // namespace cordavo
