#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class TLinkora;

// A series of single commands through the link (ConnectTerminal, SendOneCommand, DisconnectTerminal): the
// session is held across the commands and given up at the end, unless the user held it before.
class TerminalSession {
public:
    // The program's link unless another is given.
    explicit TerminalSession(TLinkora* link = nullptr);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // ConnectTerminal: makes the link usable; false when it is not (a missing link server is reported).
    bool Connect();
    // SendOneCommand: the reply lines of one command; none when the link is not usable.
    QStringList Send(const QString& command);
    // DisconnectTerminal: gives up the session this object took; a session the user holds stays.
    void Disconnect();

private:
    TLinkora* link_;
    bool connected_ = false;
    bool userHeld_ = false;
};

// True when a reply says the command was carried out (no error, refusal or restart).
bool IsPositiveReply(const QStringList& reply);

} // namespace cordavo
