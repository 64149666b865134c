#include "linkserver/LinkSession.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace cordavo::linkserver {

namespace {

QString Visible(QString text) {
    text.replace("\r", "\\r").replace("\n", "\\n");
    return text;
}

QString NormalizeLineEnds(QString text) {
    text.replace("\r\n", "\n").replace('\r', '\n');
    text.replace("\n", "\r\n");
    return text;
}

} // namespace

LinkSession::LinkSession(LinkDialect dialect) : dialect_(std::move(dialect)) {}

LinkSession::~LinkSession() {
    Close();
}

void LinkSession::Close() {
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    buffer_.clear();
    status_ = Closed;
    atUserPrompt_ = false;
}

bool LinkSession::write(const QString& text) {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
    const QByteArray bytes = text.toLatin1();
    if (socket_->write(bytes) != bytes.size()) return false;
    // Handed to the system at once; waiting only for what it could not take yet.
    socket_->flush();
    return socket_->bytesToWrite() == 0 || socket_->waitForBytesWritten(dialect_.idleMs) ||
           socket_->bytesToWrite() == 0;
}

bool LinkSession::Connect(const QString& address, quint16 port, QString& error) {
    Close();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(address, port);
    if (!socket_->waitForConnected(dialect_.connectMs)) {
        error = "CONNECT FAILED: " + address + ":" + QString::number(port) + ": " + socket_->errorString();
        Close();
        return false;
    }
    // One short line per exchange: nothing is gained by holding it back for more.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    status_ = Connected;
    QString text;
    int which = -1;
    const Wait w = readUntil({dialect_.userPrompt}, false, dialect_.connectMs, text, which);
    if (w != Wait::Found) {
        error = failure(w, dialect_.userPrompt, "connect", dialect_.connectMs);
        Close();
        return false;
    }
    atUserPrompt_ = true;
    return true;
}

bool LinkSession::Logon(const QString& user, const QString& password, QString& text) {
    text.clear();
    if (status_ == LoggedOn) {
        text = "SESSION ALREADY OPEN";
        return true;
    }
    if (status_ != Connected || !atUserPrompt_) {
        text = "NOT CONNECTED";
        return false;
    }
    secret_ = password;
    QString got;
    int which = -1;
    atUserPrompt_ = false;
    if (!write(user + dialect_.lineEnd)) {
        text = failure(Wait::Lost, dialect_.passwordPrompt, "user name", dialect_.logonMs);
        Close();
        return false;
    }
    Wait w = readUntil({dialect_.passwordPrompt}, false, dialect_.logonMs, got, which);
    if (w != Wait::Found) {
        text = failure(w, dialect_.passwordPrompt, "user name", dialect_.logonMs);
        Close();
        return false;
    }
    if (!write(password + dialect_.lineEnd)) {
        text = failure(Wait::Lost, dialect_.prompt, "password", dialect_.logonMs);
        Close();
        return false;
    }
    w = readUntil({dialect_.prompt, dialect_.userPrompt}, false, dialect_.logonMs, got, which);
    if (w != Wait::Found) {
        text = failure(w, dialect_.prompt, "password", dialect_.logonMs);
        Close();
        return false;
    }
    text = NormalizeLineEnds(got.trimmed());
    if (!secret_.isEmpty()) text.replace(secret_, "********");
    if (which == 0) {
        status_ = LoggedOn;
        return true;
    }
    // Refused: the PBX asks for the user name again.
    atUserPrompt_ = true;
    if (!text.contains(dialect_.refused))
        text = (text.isEmpty() ? QString() : text + "\r\n") + dialect_.refused;
    return false;
}

QString LinkSession::Logoff() {
    if (status_ != LoggedOn) return "NO SESSION";
    QString got;
    int which = -1;
    if (!write(dialect_.logoffCommand + dialect_.lineEnd)) {
        const QString error =
            failure(Wait::Lost, dialect_.userPrompt, dialect_.logoffCommand, dialect_.totalMs);
        Close();
        return error;
    }
    const Wait w = readUntil({dialect_.userPrompt}, false, dialect_.totalMs, got, which);
    if (w != Wait::Found) {
        const QString error = failure(w, dialect_.userPrompt, dialect_.logoffCommand, dialect_.totalMs);
        Close();
        return error;
    }
    status_ = Connected;
    atUserPrompt_ = true;
    secret_.clear();
    return NormalizeLineEnds(got.trimmed());
}

QString LinkSession::Send(const QString& line) {
    if (status_ != LoggedOn) return status_ == Closed ? "NOT CONNECTED" : "NO SESSION";
    if (!write(line + dialect_.lineEnd)) {
        const QString error = failure(Wait::Lost, dialect_.prompt, line, dialect_.totalMs);
        Close();
        return error;
    }
    QString answer;
    int which = -1;
    const Wait w = readUntil({dialect_.prompt}, true, dialect_.totalMs, answer, which);
    if (w == Wait::Timeout || w == Wait::Lost) {
        const QString error = failure(w, dialect_.prompt, line, dialect_.totalMs);
        Close();
        return error;
    }
    // The answer begins with the echo; anything the PBX put before it (the previous prompt's blank) goes.
    QString text = NormalizeLineEnds(answer);
    while (text.startsWith("\r\n"))
        text.remove(0, 2);
    if (!secret_.isEmpty()) text.replace(secret_, "********");
    return text;
}

LinkSession::Wait LinkSession::readUntil(const QStringList& endings, bool parameters, int totalMs,
                                         QString& text, int& which) {
    QElapsedTimer clock;
    clock.start();
    which = -1;
    for (;;) {
        // Pages of a long answer are joined; the PBX is asked for the next one.
        if (!dialect_.pagingPrompt.isEmpty()) {
            const QByteArray paging = dialect_.pagingPrompt.toLatin1();
            const qsizetype at = buffer_.indexOf(paging);
            if (at >= 0) {
                buffer_.remove(at, paging.size());
                if (!write(dialect_.pagingReply)) return Wait::Lost;
                continue;
            }
        }
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (int i = 0; i < endings.size(); ++i) {
            const QByteArray end = endings[i].toLatin1();
            const qsizetype at = end.isEmpty() ? -1 : buffer_.indexOf(end);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestLength = end.size();
                which = i;
            }
        }
        if (best >= 0) {
            text = QString::fromLatin1(buffer_.left(best));
            buffer_.remove(0, best + bestLength);
            return Wait::Found;
        }
        if (parameters && dialect_.parameterPrompt.isValid() &&
            !dialect_.parameterPrompt.pattern().isEmpty() &&
            dialect_.parameterPrompt.match(QString::fromLatin1(buffer_)).hasMatch()) {
            text = QString::fromLatin1(buffer_);
            buffer_.clear();
            return Wait::Parameter;
        }
        if (!socket_) return Wait::Lost;
        const qint64 left = totalMs - clock.elapsed();
        if (left <= 0) return Wait::Timeout;
        if (socket_->bytesAvailable() == 0) {
            if (socket_->state() != QAbstractSocket::ConnectedState) return Wait::Lost;
            if (!socket_->waitForReadyRead(int(qMin<qint64>(left, dialect_.idleMs)))) {
                if (socket_->bytesAvailable() == 0) {
                    return socket_->state() == QAbstractSocket::ConnectedState &&
                                   socket_->error() == QAbstractSocket::SocketTimeoutError
                               ? Wait::Timeout
                               : Wait::Lost;
                }
            }
        }
        const QByteArray piece = socket_->readAll();
        buffer_ += piece;
        lastReceived_ = QString::fromLatin1(buffer_.right(120));
    }
}

QString LinkSession::failure(Wait wait, const QString& expected, const QString& after, int totalMs) {
    QString last = lastReceived_;
    if (!secret_.isEmpty()) last.replace(secret_, "********");
    const QString head = wait == Wait::Timeout ? "TIME OUT" : "CONNECTION LOST";
    QString text = head + ": expected \"" + Visible(expected) + "\" after \"" + Visible(after) + "\"";
    if (wait == Wait::Timeout)
        text += QString(" (idle limit %1 ms, total limit %2 ms)").arg(dialect_.idleMs).arg(totalMs);
    text += "; last received: \"" + Visible(last) + "\"";
    return text;
}

} // namespace cordavo::linkserver
