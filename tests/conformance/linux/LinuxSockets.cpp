// The Linux runner's own sockets: BSD sockets on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "tests/conformance/Platform.h"

namespace mox::conformance {
namespace {

int Fd(SocketValue s) {
    return static_cast<int>(s);
}

SocketValue Value(int fd) {
    return fd < 0 ? NoSocket : static_cast<SocketValue>(fd);
}

bool WaitFor(SocketValue s, short events, std::chrono::milliseconds wait) {
    pollfd polled{Fd(s), events, 0};
    return poll(&polled, 1, static_cast<int>(wait.count())) == 1;
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::atomic<int> brokenPipes = 0;

}  // namespace

SocketValue BoundLoopbackSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(0);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return NoSocket;
    }
    return Value(fd);
}

void CloseSocket(SocketValue s) {
    close(Fd(s));
}

std::uint16_t LocalPort(SocketValue s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(Fd(s), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool StartListening(SocketValue s, int backlog) {
    return listen(Fd(s), backlog) == 0;
}

void SetReceiveBuffer(SocketValue s, int bytes) {
    setsockopt(Fd(s), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool WaitReadable(SocketValue s, std::chrono::milliseconds wait) {
    return WaitFor(s, POLLIN, wait);
}

SocketValue AcceptConnection(SocketValue listener) {
    return Value(accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC));
}

long SendBytes(SocketValue s, const char* bytes, std::size_t count) {
    return send(Fd(s), bytes, count, MSG_NOSIGNAL);
}

long ReceiveBytes(SocketValue s, char* buffer, std::size_t count) {
    return recv(Fd(s), buffer, count, 0);
}

// A listener with backlog 0 holds one finished handshake and drops every later SYN while nobody
// accepts.
std::vector<SocketValue> FillBacklog(std::uint16_t port) {
    std::vector<SocketValue> fillers;
    const sockaddr_in address = LoopbackAddress(port);
    for (int i = 0; i < 8; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        fillers.push_back(Value(fd));
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (!WaitFor(Value(fd), POLLOUT, std::chrono::milliseconds{200})) return fillers;
    }
    for (const SocketValue s : fillers) CloseSocket(s);
    return {};
}

int BrokenPipeSignalsDuring(const std::function<void()>& call) {
    struct sigaction counting {};
    struct sigaction previous {};
    counting.sa_handler = [](int) { ++brokenPipes; };
    brokenPipes = 0;
    sigaction(SIGPIPE, &counting, &previous);
    call();
    sigaction(SIGPIPE, &previous, nullptr);
    return brokenPipes;
}

}  // namespace mox::conformance
