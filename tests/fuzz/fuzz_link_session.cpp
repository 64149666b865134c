// A PBX that answers anything: the link session logs on, sends and logs off against a peer that writes the
// input and hangs up, and never crashes or hangs.
#include "linkserver/LinkSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdint>
#include <thread>

using namespace cordavo;
using namespace cordavo::linkserver;

namespace {

// A one-connection peer on a free local port.
struct Peer {
    int listener = -1;
    quint16 port = 0;

    bool Open() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port = ntohs(address.sin_port);
        return true;
    }
    ~Peer() {
        if (listener >= 0) ::close(listener);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_link_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Peer peer;
    if (!peer.Open()) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::thread pbx([&peer, &bytes] {
        const int connection = ::accept(peer.listener, nullptr, nullptr);
        if (connection < 0) return;
        // The input in a few pieces, then the PBX hangs up.
        const qsizetype step = qMax<qsizetype>(1, bytes.size() / 3);
        for (qsizetype at = 0; at < bytes.size(); at += step)
            if (::send(connection, bytes.constData() + at, size_t(qMin(step, bytes.size() - at)),
                       MSG_NOSIGNAL) < 0)
                break;
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    });
    LinkDialect dialect;
    dialect.connectMs = 200;
    dialect.logonMs = 200;
    dialect.idleMs = 50;
    dialect.totalMs = 300;
    {
        LinkSession session(dialect);
        QString error, text;
        if (session.Connect("127.0.0.1", peer.port, error) && session.Logon("user", "secret", text)) {
            (void)session.Send("DISP-BCSU:TBL;");
            (void)session.Logoff();
        }
        session.Close();
    }
    pbx.join();
    return 0;
}
