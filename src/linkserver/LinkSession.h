#pragma once
#include "linkserver/LinkDialect.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QTcpSocket;

namespace cordavo::linkserver {

// One terminal session with a PBX over TCP, driven synchronously: every call returns when the PBX has
// answered, a time-out ran out or the connection went away. A time-out or a lost connection closes the
// session, since what the PBX sends afterwards could not be told apart from the next answer.
class LinkSession {
public:
    enum Status { Closed = 0, Connected = 4, LoggedOn = 8 };

    explicit LinkSession(LinkDialect dialect);
    ~LinkSession();

    // Connects and waits for the PBX's log-on prompt.
    bool Connect(const QString& address, quint16 port, QString& error);
    // Logs on; the text is the PBX's word on it (never holding the password). True when the session is open.
    bool Logon(const QString& user, const QString& password, QString& text);
    QString Logoff();
    // The whole answer to the line as CR LF lines, beginning with the PBX's echo; also when the PBX stops to
    // ask for a parameter (the question ends the answer). On failure an error text saying what was expected
    // and what came last.
    QString Send(const QString& line);
    void Close();
    int CurrentStatus() const { return status_; }

private:
    enum class Wait { Found, Parameter, Timeout, Lost };
    Wait readUntil(const QStringList& endings, bool parameters, int totalMs, QString& text, int& which);
    QString failure(Wait wait, const QString& expected, const QString& after, int totalMs);
    bool write(const QString& text);

    LinkDialect dialect_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
    QString lastReceived_;
    QString secret_; // scrubbed from every text handed out
    int status_ = Closed;
    bool atUserPrompt_ = false;
};

} // namespace cordavo::linkserver
