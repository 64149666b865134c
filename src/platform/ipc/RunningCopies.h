#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace cordavo {

// Commands the running copies send one another.
enum CopyCommand : int { CopyShow = 1, CopyHide = 2, CopyClose = 3 };

// The channel between the running copies of one user. Every copy listens on a local socket of its own in a
// folder that only the user can open, and a peer of another user is turned away, so no other account can
// show, hide or close a copy. A message is one line "CORDAVO-COPY <sender> <command>"; anything else is
// dropped and logged.
class RunningCopies {
public:
    using Handler = std::function<void(const QString& sender, int command)>;
    using Logger = std::function<void(const QString& text)>;

    RunningCopies();
    ~RunningCopies();
    RunningCopies(const RunningCopies&) = delete;
    RunningCopies& operator=(const RunningCopies&) = delete;

    // Starts listening; handler receives every well-formed message, logger every dropped one (besides the
    // warning on stderr). False (logged) when the folder is unsafe or the socket cannot be made.
    bool Listen(Handler handler, Logger logger = {});
    bool IsListening() const;
    // The name of this copy's socket; the sender of its messages.
    QString Id() const { return id_; }
    // Sends command to every other live copy; the sockets of copies that are gone are removed. Returns the
    // number of copies reached.
    int Broadcast(int command) const;

    // The user's folder of sockets, created owner-only when missing; empty when it is not safe to use.
    static QString Folder();
    static QByteArray Message(const QString& sender, int command);
    // True for exactly one well-formed message with a known command.
    static bool ParseMessage(const QByteArray& bytes, QString& sender, int& command);
    // Writes bytes to the copy listening on socketPath; false when nobody listens there.
    static bool Send(const QString& socketPath, const QByteArray& bytes);

private:
    void accept();
    void drop(const QString& reason) const;

    std::unique_ptr<QLocalServer> server_;
    QString id_;
    Handler handler_;
    Logger logger_;
};

} // namespace cordavo
