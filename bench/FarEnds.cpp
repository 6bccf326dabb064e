#include "bench/FarEnds.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace mox::bench {

namespace {

constexpr int PollMilliseconds = 20;

[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Reads fd until it ends or stop is set; false when it ended.
bool DrainUntilEnd(int fd, std::atomic<bool>& stop, ArrivalCount& arrivals) {
    std::vector<char> buffer(1 << 20);
    while (!stop.load(std::memory_order_acquire)) {
        pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
        if (poll(&ready, 1, PollMilliseconds) <= 0) continue;
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            arrivals.Add(static_cast<std::uint64_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void ArrivalCount::AwaitBytes(std::uint64_t count) {
    awaited_ += count;
    while (arrived_.load(std::memory_order_acquire) < awaited_) std::this_thread::yield();
}

DrainedPseudoTerminal::DrainedPseudoTerminal() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) ThrowSystemError("openpty");
    portPath_ = name;
    for (const int fd : {master_, slave_}) {
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    drain_ = std::thread([this] { DrainUntilEnd(master_, stop_, arrivals_); });
}

DrainedPseudoTerminal::~DrainedPseudoTerminal() {
    stop_ = true;
    drain_.join();
    close(slave_);
    close(master_);
}

DrainedFifo::DrainedFifo() {
    std::string pattern = "/tmp/mox-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ThrowSystemError("mkdtemp");
    folder_ = pattern;
    path_ = folder_ + "/lpt";
    if (mkfifo(path_.c_str(), 0600) != 0) ThrowSystemError("mkfifo");
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0 || writer_ < 0) ThrowSystemError("open FIFO");
    drain_ = std::thread([this] { DrainUntilEnd(reader_, stop_, arrivals_); });
}

DrainedFifo::~DrainedFifo() {
    stop_ = true;
    drain_.join();
    close(writer_);
    close(reader_);
    unlink(path_.c_str());
    rmdir(folder_.c_str());
}

LoopbackSink::LoopbackSink() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) ThrowSystemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowSystemError("listen");
    }
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this] { Serve(); });
}

// One poll over the listener and every open connection, so that connections made side by side
// are all read.
void LoopbackSink::Serve() {
    std::vector<pollfd> watched{{.fd = listener_, .events = POLLIN, .revents = 0}};
    std::vector<char> buffer(1 << 20);
    while (!stop_.load(std::memory_order_acquire)) {
        if (poll(watched.data(), watched.size(), PollMilliseconds) <= 0) continue;
        for (std::size_t i = watched.size(); i-- > 1;) {
            if (watched[i].revents == 0) continue;
            const ssize_t n = read(watched[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                arrivals_.Add(static_cast<std::uint64_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(watched[i].fd);
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if ((watched[0].revents & POLLIN) != 0) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                watched.push_back({.fd = connection, .events = POLLIN, .revents = 0});
        }
    }
    for (std::size_t i = 1; i < watched.size(); ++i) close(watched[i].fd);
}

LoopbackSink::~LoopbackSink() {
    stop_ = true;
    server_.join();
    close(listener_);
}

}  // namespace mox::bench
