#pragma once
// The plain POSIX socket client the link benchmarks measure against: blocking sends and reads on a loopback
// connection to the PBX simulator, without any of the program's layers.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace cordavo::bench {

inline bool SendAll(int fd, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Reads from the socket until the buffer holds end; what came before it is taken out into taken.
inline bool ReadUntil(int fd, std::string& buffer, const std::string& end, std::string* taken = nullptr) {
    char chunk[4096];
    for (;;) {
        const size_t at = buffer.find(end);
        if (at != std::string::npos) {
            if (taken) *taken = buffer.substr(0, at);
            buffer.erase(0, at + end.size());
            return true;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, size_t(n));
    }
}

// Connects to the simulator on the loopback port and logs on; the socket, or -1 (closed) when either failed.
inline int ConnectAndLogOn(std::uint16_t port, const std::string& user, const std::string& password,
                           std::string& buffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ReadUntil(fd, buffer, "USERNAME:") && SendAll(fd, user + "\r\n") &&
                    ReadUntil(fd, buffer, "PASSWORD:") && SendAll(fd, password + "\r\n") &&
                    ReadUntil(fd, buffer, "\r\n<");
    if (ok) return fd;
    ::close(fd);
    return -1;
}

} // namespace cordavo::bench
