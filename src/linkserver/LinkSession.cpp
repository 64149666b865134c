#include "linkserver/LinkSession.h"

#include "core/link/LineScan.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cordavo::linkserver {

namespace {

QString Visible(QString text) {
    text.replace("\r", "\\r").replace("\n", "\\n");
    return text;
}

// True when every line break is one CR LF.
bool CrLfOnly(QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    for (at = FirstLineEnd(at, end); at != end; at = FirstLineEnd(at + 2, end))
        if (*at == u'\n' || at + 1 == end || at[1] != u'\n') return false;
    return true;
}

QString NormalizeLineEnds(QString text) {
    // Most answers end their lines with CR LF already: they are left as they are.
    if (CrLfOnly(text)) return text;
    text.replace("\r\n", "\n").replace('\r', '\n');
    text.replace("\n", "\r\n");
    return text;
}

// Waits up to ms for the socket to become readable (or writable); 0 on time-out, -1 on a failure.
int PollFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        return rc;
    }
}

// Where end first occurs in bytes, or -1; the first searched bytes are known not to hold it. The prompts are
// short and looked for in every answer: each place of their first byte is compared, which costs less than a
// general search sets up.
qsizetype Find(const QByteArray& bytes, const QByteArray& end, qsizetype searched = 0) {
    if (end.isEmpty() || bytes.size() < end.size()) return -1;
    const char* data = bytes.constData();
    const char* last = data + (bytes.size() - end.size()); // the last place end can start
    for (const char* at = data + qMax<qsizetype>(0, searched - end.size() + 1); at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, end[0], size_t(last - at + 1)));
        if (!at) return -1;
        if (std::memcmp(at, end.constData(), size_t(end.size())) == 0) return at - data;
    }
    return -1;
}

// Whether text holds part (not empty): each place of its first character, found by the library's search, is
// compared. The part (the password) and the answers are short, where a general search costs more to set up.
bool Holds(QStringView text, QStringView part) {
    const qsizetype last = text.size() - part.size(); // the last place part can start
    for (qsizetype at = text.indexOf(part.front()); at >= 0 && at <= last;
         at = text.indexOf(part.front(), at + 1))
        if (text.sliced(at, part.size()) == part) return true;
    return false;
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

LinkSession::LinkSession(LinkDialect dialect)
    : dialect_(std::move(dialect)), prompt_(dialect_.prompt.toLatin1()),
      userPrompt_(dialect_.userPrompt.toLatin1()), passwordPrompt_(dialect_.passwordPrompt.toLatin1()),
      pagingPrompt_(dialect_.pagingPrompt.toLatin1()),
      checkParameters_(dialect_.parameterPrompt.isValid() && !dialect_.parameterPrompt.pattern().isEmpty()),
      parameterMatchesEmpty_(checkParameters_ && dialect_.parameterPrompt.match(QString()).hasMatch()) {}

LinkSession::~LinkSession() {
    Close();
}

void LinkSession::Close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    buffer_.clear();
    status_ = Closed;
    atUserPrompt_ = false;
}

void LinkSession::setTimeouts(int ms) {
    if (ms == receiveTimeoutMs_) return;
    receiveTimeoutMs_ = ms;
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    if (ms <= 0) limit = {0, 1000}; // 0 would mean no limit at all
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Handed to the system at once; waiting (up to the idle limit) only for what it could not take yet.
bool LinkSession::write(QStringView text, QStringView end) {
    if (socket_ < 0) return false;
    sendBuffer_.resize(text.size() + end.size());
    char* out = sendBuffer_.data();
    for (const QStringView part : {text, end}) {
        const char16_t* in = part.utf16();
        for (qsizetype i = 0, n = part.size(); i < n; ++i)
            out[i] = in[i] < 256 ? char(in[i]) : '?';
        out += part.size();
    }
    const QByteArray& bytes = sendBuffer_;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(socket_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool LinkSession::connectSocket(const QString& address, quint16 port, QString& error) {
    const QString where = "CONNECT FAILED: " + address + ":" + QString::number(port) + ": ";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc =
        ::getaddrinfo(address.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (rc != 0 || !found) {
        error = where + QString::fromLocal8Bit(::gai_strerror(rc));
        return false;
    }
    QString detail = "no address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            detail = SystemError(errno);
            continue;
        }
        int failure = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            failure = errno;
            if (failure == EINPROGRESS) {
                const int ready = PollFor(fd, POLLOUT, dialect_.connectMs);
                socklen_t length = sizeof failure;
                if (ready <= 0)
                    failure = ready == 0 ? ETIMEDOUT : errno;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
                    failure = errno;
            }
        }
        if (failure != 0) {
            detail = SystemError(failure);
            ::close(fd);
            continue;
        }
        // One short line per exchange: nothing is gained by holding it back for more.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // From here the socket blocks, with the idle limit as its time-out: a receive is one call that
        // the kernel ends when the answer arrives.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        socket_ = fd;
        receiveTimeoutMs_ = -1;
        setTimeouts(dialect_.idleMs);
        break;
    }
    ::freeaddrinfo(found);
    if (socket_ < 0) error = where + detail;
    return socket_ >= 0;
}

bool LinkSession::Connect(const QString& address, quint16 port, QString& error) {
    Close();
    if (!connectSocket(address, port, error)) return false;
    status_ = Connected;
    QString text;
    int which = -1;
    const Wait w = readUntil({userPrompt_}, false, dialect_.connectMs, text, which);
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
    if (!write(user, dialect_.lineEnd)) {
        text = failure(Wait::Lost, dialect_.passwordPrompt, "user name", dialect_.logonMs);
        Close();
        return false;
    }
    Wait w = readUntil({passwordPrompt_}, false, dialect_.logonMs, got, which);
    if (w != Wait::Found) {
        text = failure(w, dialect_.passwordPrompt, "user name", dialect_.logonMs);
        Close();
        return false;
    }
    const bool passwordSent = write(password, dialect_.lineEnd);
    sendBuffer_.fill('\0'); // the password stays in no buffer
    if (!passwordSent) {
        text = failure(Wait::Lost, dialect_.prompt, "password", dialect_.logonMs);
        Close();
        return false;
    }
    w = readUntil({prompt_, userPrompt_}, false, dialect_.logonMs, got, which);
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
    if (!write(dialect_.logoffCommand, dialect_.lineEnd)) {
        const QString error =
            failure(Wait::Lost, dialect_.userPrompt, dialect_.logoffCommand, dialect_.totalMs);
        Close();
        return error;
    }
    const Wait w = readUntil({userPrompt_}, false, dialect_.totalMs, got, which);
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
    if (!write(line, dialect_.lineEnd)) {
        const QString error = failure(Wait::Lost, dialect_.prompt, line, dialect_.totalMs);
        Close();
        return error;
    }
    QString answer;
    int which = -1;
    const Wait w = readUntil({prompt_}, true, dialect_.totalMs, answer, which);
    if (w == Wait::Timeout || w == Wait::Lost) {
        const QString error = failure(w, dialect_.prompt, line, dialect_.totalMs);
        Close();
        return error;
    }
    // The answer begins with the echo; anything the PBX put before it (the previous prompt's blank) goes.
    QString text = NormalizeLineEnds(answer);
    qsizetype blank = 0;
    while (blank + 1 < text.size() && text.at(blank) == u'\r' && text.at(blank + 1) == u'\n')
        blank += 2;
    if (blank > 0) text.remove(0, blank);
    // Looked for first: nearly no answer holds it, and the replacement would be made for each.
    if (!secret_.isEmpty() && Holds(text, secret_)) text.replace(secret_, QStringLiteral("********"));
    return text;
}

LinkSession::Wait LinkSession::readUntil(std::initializer_list<QByteArray> endings, bool parameters,
                                         int totalMs, QString& text, int& which) {
    QElapsedTimer clock;
    clock.start();
    which = -1;
    char chunk[16384];
    // The bytes at the buffer's start already searched for the prompts: a long answer comes in many pieces,
    // and only what a piece added (with the few bytes before it) can hold one.
    qsizetype searched = 0;
    for (;;) {
        // Pages of a long answer are joined; the PBX is asked for the next one.
        if (!pagingPrompt_.isEmpty()) {
            const qsizetype at = Find(buffer_, pagingPrompt_, searched);
            if (at >= 0) {
                buffer_.remove(at, pagingPrompt_.size());
                searched = 0;
                if (!write(dialect_.pagingReply)) return Wait::Lost;
                continue;
            }
        }
        qsizetype best = -1;
        qsizetype bestLength = 0;
        int i = 0;
        for (const QByteArray& end : endings) {
            const qsizetype at = Find(buffer_, end, searched);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestLength = end.size();
                which = i;
            }
            ++i;
        }
        if (best >= 0) {
            text = QString::fromLatin1(buffer_.constData(), best);
            buffer_.remove(0, best + bestLength);
            return Wait::Found;
        }
        // An empty buffer can match only a pattern that matches an empty text: known from the start.
        if (parameters && checkParameters_ && (!buffer_.isEmpty() || parameterMatchesEmpty_) &&
            // Text made from Latin-1 is valid UTF-16: the library need not check the whole answer again.
            dialect_.parameterPrompt
                .match(QString::fromLatin1(buffer_), 0, QRegularExpression::NormalMatch,
                       QRegularExpression::DontCheckSubjectStringMatchOption)
                .hasMatch()) {
            text = QString::fromLatin1(buffer_);
            buffer_.clear();
            return Wait::Parameter;
        }
        if (socket_ < 0) return Wait::Lost;
        const qint64 left = totalMs - clock.elapsed();
        if (left <= 0) return Wait::Timeout;
        // Up to the idle limit, or what is left of the whole.
        setTimeouts(int(qMin<qint64>(left, dialect_.idleMs)));
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Wait::Timeout;
        if (n <= 0) return Wait::Lost; // the PBX hung up, or the connection broke
        searched = buffer_.size();
        buffer_.append(chunk, n);
        // The last bytes received, for a message; copied into the room of the last ones.
        const qsizetype kept = qMin<qsizetype>(buffer_.size(), 120);
        lastReceived_.resize(kept);
        std::memcpy(lastReceived_.data(), buffer_.constData() + buffer_.size() - kept, size_t(kept));
    }
}

QString LinkSession::failure(Wait wait, const QString& expected, const QString& after, int totalMs) {
    QString last = QString::fromLatin1(lastReceived_);
    if (!secret_.isEmpty()) last.replace(secret_, "********");
    const QString head = wait == Wait::Timeout ? "TIME OUT" : "CONNECTION LOST";
    QString text = head + ": expected \"" + Visible(expected) + "\" after \"" + Visible(after) + "\"";
    if (wait == Wait::Timeout)
        text += QString(" (idle limit %1 ms, total limit %2 ms)").arg(dialect_.idleMs).arg(totalMs);
    text += "; last received: \"" + Visible(last) + "\"";
    return text;
}

} // namespace cordavo::linkserver
