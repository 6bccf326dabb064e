#pragma once
// The test's own WinSock sockets: the printer's end of a connection on 127.0.0.1.

#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <utility>

// A socket of the test's own, closed at the end of its scope.
class OwnSocket {
  public:
    explicit OwnSocket(SOCKET s = INVALID_SOCKET) : socket_(s) {}
    OwnSocket(OwnSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    OwnSocket& operator=(OwnSocket&&) = delete;
    ~OwnSocket() { Close(); }
    SOCKET Get() const { return socket_; }
    void Close() {
        if (socket_ != INVALID_SOCKET) closesocket(std::exchange(socket_, INVALID_SOCKET));
    }
    void Reset(SOCKET s) {
        Close();
        socket_ = s;
    }

  private:
    SOCKET socket_;
};

inline bool Readable(SOCKET s, std::chrono::milliseconds wait) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval timeout{static_cast<long>(wait.count() / 1000),
                    static_cast<long>(wait.count() % 1000 * 1000)};
    return select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

inline sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to a free port of 127.0.0.1; INVALID_SOCKET inside when that failed.
inline OwnSocket BoundSocket() {
    OwnSocket s{socket(AF_INET, SOCK_STREAM, 0)};
    const sockaddr_in address = LoopbackAddress(0);
    if (bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) s.Close();
    return s;
}

inline std::uint16_t PortOf(const OwnSocket& s) {
    sockaddr_in address{};
    int length = sizeof address;
    getsockname(s.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// WinSock for the test's own sockets, started before and stopped after the DLL's use of it.
class WinSockUser {
  public:
    WinSockUser() {
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    WinSockUser(const WinSockUser&) = delete;
    WinSockUser& operator=(const WinSockUser&) = delete;
    ~WinSockUser() {
        if (started_) WSACleanup();
    }
    bool IsStarted() const { return started_; }

  private:
    bool started_ = false;
};
