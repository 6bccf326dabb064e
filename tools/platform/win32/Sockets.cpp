/*
 * Provides TCP listeners and connections on WinSock, along with address lookups. ListenTcp binds a
 * socket and gives it to a WinsockListener, whose Accept wraps a client in a WinsockConnection
 * that closes its socket on destruction. WinSock must be started before its other calls work, so
 * the functions that may come first go through StartWinsock. Stop and Accept share an atomic flag,
 * and closing the listening socket is what wakes a waiting Accept. Local control sockets are
 * refused with an error.
 */
#include "platform/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>

namespace mox::tools {
namespace {

// The tool's own start-up of WinSock, apart from the library's, for as long as it runs.
bool StartWinsock() {
    // A local static is initialised once, even when threads race for it, so WSAStartup runs at the
    // first call and later calls get the same answer, a failure included.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The error code belongs to the calling thread and lasts until a later WinSock call changes it, so
// this has to come straight after the failure.
std::string LastSocketError() {
    return "WinSock error " + std::to_string(WSAGetLastError());
}

class WinsockConnection final : public TcpConnection {
  public:
    WinsockConnection(SOCKET socket, std::string peer) : socket_(socket), peer_(std::move(peer)) {}
    WinsockConnection(const WinsockConnection&) = delete;
    WinsockConnection& operator=(const WinsockConnection&) = delete;
    ~WinsockConnection() override { closesocket(socket_); }

    const std::string& Peer() const override { return peer_; }

    // Waits up to idle for input, then takes what has arrived. As a recv of zero bytes returns 0,
    // an empty buffer would look like Closed.
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) override {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket_, &readable);
        // timeval splits the time into seconds and microseconds: 2500 ms becomes 2 and 500000.
        timeval wait{static_cast<long>(idle.count() / 1000),
                     static_cast<long>(idle.count() % 1000 * 1000)};
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready == 0) return {ReadResult::Outcome::Idle};
        if (ready == SOCKET_ERROR) return {ReadResult::Outcome::Failed};
        const int count = recv(socket_, reinterpret_cast<char*>(buffer.data()),
                               static_cast<int>(buffer.size()), 0);
        if (count > 0) return {ReadResult::Outcome::Data, static_cast<std::size_t>(count)};
        return {count == 0 ? ReadResult::Outcome::Closed : ReadResult::Outcome::Failed};
    }

    // Sends all of bytes or returns false, perhaps after part of them has gone out. SO_SNDTIMEO
    // limits each send rather than the whole call, and it takes milliseconds here; a wait of 0
    // would mean no limit at all.
    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
        const DWORD timeout = static_cast<DWORD>(wait.count());
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout);
        while (!bytes.empty()) {
            const int sent = send(socket_, reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int>(bytes.size()), 0);
            if (sent <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        }
        return true;
    }

  private:
    SOCKET socket_;
    std::string peer_;
};

class WinsockListener final : public TcpListener {
  public:
    WinsockListener(SOCKET socket, std::uint16_t port) : socket_(socket), port_(port) {}
    WinsockListener(const WinsockListener&) = delete;
    WinsockListener& operator=(const WinsockListener&) = delete;
    // Stop closes the socket if no earlier call has done so.
    ~WinsockListener() override { Stop(); }

    std::uint16_t Port() const override { return port_; }

    // Blocks until a client connects. A Stop that closes the socket makes accept fail and sets
    // error just as a real failure does, so the caller has to ask Stopped().
    std::unique_ptr<TcpConnection> Accept(std::string& error) override {
        sockaddr_in peer{};
        int size = sizeof peer;
        const SOCKET socket = accept(socket_, reinterpret_cast<sockaddr*>(&peer), &size);
        if (socket == INVALID_SOCKET) {
            error = LastSocketError();
            return nullptr;
        }
        // A client accepted just as Stop ran has no owner yet, so it is closed here.
        if (stopped_) {
            closesocket(socket);
            return nullptr;
        }
        // Answers go at once, as a printer's do.
        const BOOL noDelay = TRUE;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                   sizeof noDelay);
        char address[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        return std::make_unique<WinsockConnection>(
            socket, std::string(address) + ":" + std::to_string(ntohs(peer.sin_port)));
    }

    bool Stopped() const override { return stopped_; }

    // Closing a listening socket ends an accept that waits on it.
    void Stop() override {
        // exchange returns the old value, so only the first call closes the socket. A second
        // closesocket could hit a handle that has been reused since.
        if (!stopped_.exchange(true)) closesocket(socket_);
    }

  private:
    SOCKET socket_;
    std::uint16_t port_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace

// Takes ip and port in host byte order; with port 0 the system picks a free port.
std::unique_ptr<TcpListener> ListenTcp(std::uint32_t ip, std::uint16_t port, ListenError& error) {
    if (!StartWinsock()) {
        error.reason = "WinSock did not start";
        return nullptr;
    }
    // The :: is needed because the new variable already hides the function of the same name in its
    // own initialiser.
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        error.reason = LastSocketError();
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ip);
    int size = sizeof address;
    // getsockname writes the bound address back, which is how the listener learns the port that
    // was picked for 0.
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(socket, 16) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Both reads of the error come before closesocket, which may change it. The flag marks an
        // address that this machine does not have.
        error = {LastSocketError(), WSAGetLastError() == WSAEADDRNOTAVAIL};
        closesocket(socket);
        return nullptr;
    }
    return std::make_unique<WinsockListener>(socket, ntohs(address.sin_port));
}

// Windows sockets are not counted against a per-process limit.
std::optional<int> DescriptorLimit() {
    return std::nullopt;
}

// Gives the address in host byte order. A dotted literal is converted without a lookup; for
// another name the first result of getaddrinfo is used.
std::optional<std::uint32_t> ResolveIpv4(const std::string& host) {
    if (!StartWinsock()) return std::nullopt;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return ntohl(address.s_addr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    // The address is copied out before freeaddrinfo releases the memory it lies in.
    const std::uint32_t ip =
        ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return ip;
}

// Parsing and printing again gives one spelling for each address. nullopt means that the text is
// no IPv6 literal or that WinSock did not start.
std::optional<std::string> CanonicalIpv6(const std::string& literal) {
    if (!StartWinsock()) return std::nullopt;
    in6_addr address{};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1) return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &address, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

std::unique_ptr<LocalListener> ListenLocal(const std::string&, std::string& error) {
    error = "the Windows build takes control lines on standard input only (--control -)";
    return nullptr;
}

}  // namespace mox::tools
