#pragma once
#include "linkserver/LinkDialect.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace cordavo::linkserver {

// One terminal session with a PBX over TCP, driven synchronously: every call returns when the PBX has
// answered, a time-out ran out or the connection went away. A time-out or a lost connection closes the
// session, since what the PBX sends afterwards could not be told apart from the next answer. A plain socket
// waited on with poll: one send and a receive or two per line, nothing in between (the session lives on the
// link thread, which does nothing else meanwhile).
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
    Wait readUntil(std::initializer_list<QByteArray> endings, bool parameters, int totalMs, QString& text,
                   int& which);
    QString failure(Wait wait, const QString& expected, const QString& after, int totalMs);
    // Sends text and end as Latin-1 (others as '?') through a buffer kept for the next line.
    bool write(QStringView text, QStringView end = {});
    bool connectSocket(const QString& address, quint16 port, QString& error);
    // Receive and send time-out of the socket.
    void setTimeouts(int ms);

    LinkDialect dialect_;
    // The dialect's texts as the bytes looked for, made once.
    QByteArray prompt_;
    QByteArray userPrompt_;
    QByteArray passwordPrompt_;
    QByteArray pagingPrompt_;
    bool checkParameters_;       // the parameter prompt is a valid, non-empty pattern
    bool parameterMatchesEmpty_; // ... that matches an empty text
    int socket_ = -1;
    int receiveTimeoutMs_ = -1;
    QByteArray buffer_;
    QByteArray sendBuffer_;
    QByteArray lastReceived_;
    QString secret_; // scrubbed from every text handed out
    int status_ = Closed;
    bool atUserPrompt_ = false;
};

} // namespace cordavo::linkserver
