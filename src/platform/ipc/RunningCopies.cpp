/*
 * Lets the copies of one user signal each other through local sockets kept in one owner-only
 * folder. Listen() picks this copy's socket name and must come before Broadcast(), which uses that
 * name both as the sender and to skip itself. Each Broadcast() opens a fresh connection per peer
 * and sends one message; on the receiving side accept() checks the peer's user, gathers bytes
 * until a newline, and hands what ParseMessage() accepts to the handler. What it refuses goes to
 * drop().
 */
#include "platform/ipc/RunningCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cordavo {

namespace {
constexpr const char* kMagic = "CORDAVO-COPY";
// No message is longer; a peer that sends more is not one of ours.
constexpr qsizetype kMaxMessage = 128;
// Applies to each wait in Send() separately, so a stuck peer can hold the caller for about three
// times this long.
constexpr int kSendTimeoutMs = 1000;

// Counts Listen() calls in this process, since the process id alone would give two objects the
// same socket name.
int instanceCounter = 0;

// Asks the kernel who is at the other end instead of relying on anything the peer sends; a failed
// query counts as a stranger.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

// A real folder of this user that nobody else can open.
bool folderIsPrivate(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link placed under this name fails the S_ISDIR
    // test below.
    if (lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT || mkdir(path.constData(), 0700) != 0) return false;
        if (lstat(path.constData(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    // Group and other bits are taken away if present: 0755 & 077 is 055, so the folder is set to
    // 0700.
    if ((st.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) return false;
    return true;
}
} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete QLocalServer,
// which the header only declares.
RunningCopies::RunningCopies() = default;

RunningCopies::~RunningCopies() {
    if (server_) server_->close();
}

QString RunningCopies::Folder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !QFileInfo(base).isDir()) base = QDir::tempPath();
    // The user id keeps users apart when the base is the shared temporary folder, as in
    // "cordavo-copies-1000".
    const QString folder = base + QStringLiteral("/cordavo-copies-%1").arg(getuid());
    if (!folderIsPrivate(folder)) {
        qWarning("running copies: %s is not a private folder of this user; copies cannot reach each other",
                 qPrintable(folder));
        return QString();
    }
    return folder;
}

QByteArray RunningCopies::Message(const QString& sender, int command) {
    return QByteArray(kMagic) + ' ' + sender.toUtf8() + ' ' + QByteArray::number(command) + '\n';
}

// The outputs are set only on success. "CORDAVO-COPY 4711 2\n" gives sender "4711" and command 2;
// a second line after it makes the whole text fail, because \z allows nothing beyond the newline.
bool RunningCopies::ParseMessage(const QByteArray& bytes, QString& sender, int& command) {
    static const QRegularExpression form(
        QStringLiteral("^CORDAVO-COPY ([A-Za-z0-9._-]{1,64}) ([123])\\n\\z"));
    if (bytes.size() > kMaxMessage) return false;
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(bytes));
    if (!m.hasMatch()) return false;
    sender = m.captured(1);
    command = m.captured(2).toInt();
    return true;
}

bool RunningCopies::Send(const QString& socketPath, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kSendTimeoutMs)) return false;
    socket.write(bytes);
    // waitForBytesWritten() also returns false when nothing is left to write, so an empty buffer
    // counts as written.
    const bool written = socket.waitForBytesWritten(kSendTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kSendTimeoutMs);
    return written;
}

bool RunningCopies::Listen(Handler handler, Logger logger) {
    handler_ = std::move(handler);
    logger_ = std::move(logger);
    const QString folder = Folder();
    if (folder.isEmpty()) return false;
    // The process id keeps the names of live copies apart; a leftover of a dead process may be replaced.
    id_ = QString::number(QCoreApplication::applicationPid());
    // The first call in process 4711 listens as "4711", the second as "4711.2".
    if (instanceCounter++ > 0) id_ += QLatin1Char('.') + QString::number(instanceCounter);
    const QString path = folder + QLatin1Char('/') + id_;
    // A leftover socket file would make listen() fail with the address in use.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    // Access options take effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        qWarning("running copies: cannot listen on %s: %s", qPrintable(path),
                 qPrintable(server_->errorString()));
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    return true;
}

bool RunningCopies::IsListening() const {
    return server_ && server_->isListening();
}

void RunningCopies::drop(const QString& reason) const {
    qWarning("running copies: message dropped: %s", qPrintable(reason));
    if (logger_) logger_(QStringLiteral("Running copies: message dropped: ") + reason);
}

void RunningCopies::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            drop(QStringLiteral("peer of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        // Runs after each arrival of bytes and once more when the peer closes. If "CORDAVO-COPY
        // 47" comes first, it waits; "11 1\n" then completes the message. Waiting ends at a
        // newline, beyond kMaxMessage bytes, or at the close.
        auto finish = [this, socket, buffer](bool ended) {
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= kMaxMessage && !ended) return; // more to come
            // Must precede abort(), whose disconnected signal would otherwise run finish a second
            // time.
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
            socket->deleteLater();
            if (end < 0 && buffer->isEmpty()) return; // a probe that sent nothing
            QString sender;
            int command = 0;
            if (!ParseMessage(*buffer, sender, command)) {
                // Percent-encoding turns control bytes into text, a newline into %0A, so the
                // report stays on one line.
                drop(QString::fromLatin1(buffer->left(kMaxMessage).toPercentEncoding(" ")));
                return;
            }
            // The handler may end this copy; nothing here is touched after it.
            const Handler handler = handler_;
            // Calling a local copy keeps the callable alive even if the call destroys this object.
            if (handler) handler(sender, command);
        };
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, finish] {
            buffer->append(socket->readAll());
            finish(false);
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, finish] {
            buffer->append(socket->readAll());
            finish(true);
        });
        // Bytes that came in before the connections above were made may raise no further
        // readyRead, so they are taken here.
        if (socket->bytesAvailable() > 0) {
            buffer->append(socket->readAll());
            finish(false);
        }
    }
}

int RunningCopies::Broadcast(int command) const {
    const QString folder = Folder();
    if (folder.isEmpty()) return 0;
    const QByteArray message = Message(id_, command);
    int reached = 0;
    // Sockets are listed only with QDir::System; ordinary files are left out.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == id_) continue;
        if (Send(entry.absoluteFilePath(), message))
            ++reached;
        else
            QLocalServer::removeServer(entry.absoluteFilePath()); // nobody listens there any more
    }
    // Counts messages written to a socket, not commands carried out.
    return reached;
}

} // namespace cordavo
