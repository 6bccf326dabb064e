/*
 * Opens listening TCP and Unix-domain sockets and wraps accepted clients in connections that read
 * and write with time limits. ListenTcp and ListenLocal create a descriptor and hand it to a
 * listener, whose Accept waits for a client and passes the new descriptor to a PosixConnection;
 * the owning object closes it on destruction. Stop may come from another thread: it sets an atomic
 * flag and shuts the socket down, and the waiting Accept returns null. The other functions resolve
 * hosts, normalise address literals and report the descriptor limit.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace mox::tools {
namespace {

constexpr int AnswerBufferBytes = 16384;

class PosixConnection final : public TcpConnection {
  public:
    PosixConnection(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    // Two copies would close the same descriptor twice, the second time perhaps one that has been
    // reused since.
    PosixConnection(const PosixConnection&) = delete;
    PosixConnection& operator=(const PosixConnection&) = delete;
    ~PosixConnection() override { close(fd_); }

    const std::string& Peer() const override { return peer_; }

    // Waits up to idle for input, then takes what has arrived. The buffer must not be empty: a
    // recv of zero bytes returns 0, which would be taken for Closed.
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) override {
        pollfd wait{fd_, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(idle.count()));
        // A signal that interrupts the wait counts as Idle, so the caller may simply ask again.
        if (ready == 0 || (ready < 0 && errno == EINTR)) return {ReadResult::Outcome::Idle};
        if (ready < 0) return {ReadResult::Outcome::Failed};
        // poll also returns above zero on a hang-up or a socket error; recv then tells them apart
        // by returning 0 or -1.
        const ssize_t count = recv(fd_, buffer.data(), buffer.size(), 0);
        if (count > 0) return {ReadResult::Outcome::Data, static_cast<std::size_t>(count)};
        return {count == 0 ? ReadResult::Outcome::Closed : ReadResult::Outcome::Failed};
    }

    // Sends all of bytes or returns false, in which case part of them may already have gone out.
    // The limit applies to each pause for buffer room, not to the whole call, so a slow but steady
    // reader can stretch it well beyond wait.
    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
        while (!bytes.empty()) {
            // MSG_DONTWAIT makes a full send buffer return EAGAIN on this blocking socket, which
            // leaves the waiting to poll and its limit. MSG_NOSIGNAL turns a write to a closed
            // peer into an error instead of a SIGPIPE.
            const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A client that reads none of its answers must not hold the thread for ever.
                pollfd room{fd_, POLLOUT, 0};
                const int ready = poll(&room, 1, static_cast<int>(wait.count()));
                if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
                return false;
            }
            if (sent <= 0) return false;
            // send may take less than it was offered: if 600 of 1000 bytes went, the loop goes on
            // with the last 400.
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        }
        return true;
    }

  private:
    int fd_;
    std::string peer_;
};

class PosixListener final : public TcpListener {
  public:
    PosixListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
    PosixListener(const PosixListener&) = delete;
    PosixListener& operator=(const PosixListener&) = delete;
    ~PosixListener() override { close(fd_); }

    std::uint16_t Port() const override { return port_; }

    // Blocks until a client connects; null means a stop or a failure. Waking through Stop can fill
    // error as well, so the caller needs Stopped() to tell the two apart.
    std::unique_ptr<TcpConnection> Accept(std::string& error) override {
        while (!stopped_) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
            if (fd < 0 && errno == EINTR) continue;
            if (fd < 0) {
                error = std::strerror(errno);
                return nullptr;
            }
            // A client may arrive just as Stop runs; no connection object owns its descriptor yet,
            // so it is closed here.
            if (stopped_) {
                close(fd);
                return nullptr;
            }
            // A printer's answers are a few bytes each: a client that reads none of them fills
            // this soon, rather than megabytes of kernel memory.
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &AnswerBufferBytes, sizeof AnswerBufferBytes);
            // Answers go at once, as a printer's do: a client waiting for one must not wait for
            // its acknowledgement of the last.
            const int noDelay = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            char address[INET_ADDRSTRLEN] = "?";
            inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
            return std::make_unique<PosixConnection>(
                fd, std::string(address) + ":" + std::to_string(ntohs(peer.sin_port)));
        }
        return nullptr;
    }

    bool Stopped() const override { return stopped_; }

    // Shutting a listening socket down wakes an accept that waits on it.
    void Stop() override {
        // The flag goes first, so that an accept woken by the shutdown finds it set. The
        // descriptor stays open until the destructor, so its number cannot be reused while another
        // thread is still in accept4.
        stopped_ = true;
        shutdown(fd_, SHUT_RDWR);
    }

  private:
    int fd_;
    std::uint16_t port_;
    std::atomic<bool> stopped_ = false;
};

class PosixLocalListener final : public LocalListener {
  public:
    PosixLocalListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    PosixLocalListener(const PosixLocalListener&) = delete;
    PosixLocalListener& operator=(const PosixLocalListener&) = delete;
    // Closing a Unix-domain socket leaves its name in the file system, so the file is removed as
    // well.
    ~PosixLocalListener() override {
        close(fd_);
        unlink(path_.c_str());
    }

    // Works as the TCP Accept does, but a stop and a failed accept both give null with no reason.
    std::unique_ptr<Channel> Accept() override {
        while (!stopped_) {
            const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0 && errno == EINTR) continue;
            if (fd < 0 || stopped_) {
                if (fd >= 0) close(fd);
                return nullptr;
            }
            return std::make_unique<PosixConnection>(fd, path_);
        }
        return nullptr;
    }

    void Stop() override {
        stopped_ = true;
        shutdown(fd_, SHUT_RDWR);
    }

  private:
    int fd_;
    std::string path_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace

std::unique_ptr<LocalListener> ListenLocal(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte of sun_path is kept for the terminating zero: where it has 108 bytes, as on Linux,
    // a path takes at most 107.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error =
            "a socket path takes 1 to " + std::to_string(sizeof address.sun_path - 1) + " bytes";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Only a socket is replaced: a file of that name is left alone.
    struct stat existing {};
    // bind fails on a name that exists, so an old socket has to go first. lstat looks at the name
    // itself: a symbolic link is not removed, even if it leads to a socket.
    if (lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode)) unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        // errno is read before close, which may change it.
        error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixLocalListener>(fd, path);
}

// Takes ip and port in host byte order; port 0 lets the system pick a free port.
std::unique_ptr<TcpListener> ListenTcp(std::uint32_t ip, std::uint16_t port, ListenError& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error.reason = std::strerror(errno);
        return nullptr;
    }
    const int yes = 1;
    // Lets bind succeed while connections of an earlier run still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ip);
    socklen_t size = sizeof address;
    // getsockname overwrites address with what was really bound, so after a request for port 0 the
    // listener reports the chosen number.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        error = {std::strerror(errno), errno == EADDRNOTAVAIL};
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixListener>(fd, ntohs(address.sin_port));
}

// The soft limit on open descriptors, or nullopt if it is unlimited or cannot be read. The cap of
// 1 << 30 keeps the cast to int in range.
std::optional<int> DescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
}

// Gives the address in host byte order, as ListenTcp takes it. A dotted literal needs no lookup;
// another name goes to getaddrinfo, which may block, and its first result is used.
std::optional<std::uint32_t> ResolveIpv4(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return ntohl(address.s_addr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    const std::uint32_t ip =
        ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return ip;
}

// Parsing and printing again gives one spelling for each address, so that results can be compared
// as text: 0:0:0:0:0:0:0:1 becomes ::1. Text that does not parse gives nullopt.
std::optional<std::string> CanonicalIpv6(const std::string& literal) {
    in6_addr address{};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1) return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &address, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

}  // namespace mox::tools
