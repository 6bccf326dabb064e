// The Wine runner's own sockets: WinSock on 127.0.0.1, started once for the process before any
// test and stopped after the last.

#include <winsock2.h>

#include "tests/conformance/Platform.h"

namespace mox::conformance {
namespace {

class WinSockUser {
  public:
    WinSockUser() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    // A copy's destructor would call WSACleanup a second time for a single WSAStartup, so copying
    // is deleted.
    WinSockUser(const WinSockUser&) = delete;
    WinSockUser& operator=(const WinSockUser&) = delete;
    ~WinSockUser() { WSACleanup(); }
};

const WinSockUser winsock;

SOCKET Sock(SocketValue s) {
    return static_cast<SOCKET>(s);
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// True only when select counts the one socket as ready; a timeout (0) and an error (-1) both come
// back as false.
bool Wait(SocketValue s, bool forWriting, std::chrono::milliseconds wait) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(Sock(s), &set);
    // Splits the wait into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and
    // 500000 µs.
    timeval timeout{static_cast<long>(wait.count() / 1000),
                    static_cast<long>(wait.count() % 1000 * 1000)};
    return select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &timeout) ==
           1;
}

}  // namespace

// Binding to port 0 lets the system pick a free port, which LocalPort reads back afterwards. The
// socket does not listen until StartListening is called on it.
SocketValue BoundLoopbackSocket() {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = LoopbackAddress(0);
    if (s != INVALID_SOCKET &&
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return NoSocket;
    }
    return static_cast<SocketValue>(s);
}

void CloseSocket(SocketValue s) {
    closesocket(Sock(s));
}

// If getsockname fails, the zeroed address gives port 0.
std::uint16_t LocalPort(SocketValue s) {
    sockaddr_in address{};
    int length = sizeof address;
    getsockname(Sock(s), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool StartListening(SocketValue s, int backlog) {
    return listen(Sock(s), backlog) == 0;
}

void SetReceiveBuffer(SocketValue s, int bytes) {
    setsockopt(Sock(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

bool WaitReadable(SocketValue s, std::chrono::milliseconds wait) {
    return Wait(s, false, wait);
}

SocketValue AcceptConnection(SocketValue listener) {
    return static_cast<SocketValue>(accept(Sock(listener), nullptr, nullptr));
}

long SendBytes(SocketValue s, const char* bytes, std::size_t count) {
    return send(Sock(s), bytes, static_cast<int>(count), 0);
}

long ReceiveBytes(SocketValue s, char* buffer, std::size_t count) {
    return recv(Sock(s), buffer, static_cast<int>(count), 0);
}

// Connects up to eight sockets and stops at the first that is not writable within 200 ms, which
// counts as the backlog being full. The returned sockets, the waiting one included, belong to the
// caller, who must keep them open for as long as the backlog is to stay full. An empty result
// means no connection was left waiting; the sockets opened on the way are closed again.
std::vector<SocketValue> FillBacklog(std::uint16_t port) {
    std::vector<SocketValue> fillers;
    const sockaddr_in address = LoopbackAddress(port);
    for (int i = 0; i < 8; ++i) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        if (s == INVALID_SOCKET) break;
        fillers.push_back(static_cast<SocketValue>(s));
        // A blocking connect would hang here once the backlog is full, instead of leaving the
        // decision to Wait.
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (!Wait(fillers.back(), true, std::chrono::milliseconds{200})) return fillers;
    }
    for (const SocketValue s : fillers) CloseSocket(s);
    return {};
}

// Windows has no broken-pipe signal: a send to a closed connection fails with an error.
int BrokenPipeSignalsDuring(const std::function<void()>& call) {
    call();
    return 0;
}

}  // namespace mox::conformance
