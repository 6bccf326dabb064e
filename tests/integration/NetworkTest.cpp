// Network printers on loopback: the test plays the printer on a listening socket of its own at
// 127.0.0.1. No other address is ever a target.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/integration/LibraryTest.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr uint32_t Loopback = 0x7F000001;
// SOCKET_ERROR, as the send and receive calls hand it back.
constexpr int32_t SocketError = -1;

// A descriptor of the test's own, closed at the end of its scope.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }
    void Close() { Descriptor{std::exchange(fd_, -1)}; }

  private:
    int fd_;
};

bool WaitFor(int fd, short events, milliseconds wait) {
    pollfd polled{fd, events, 0};
    return poll(&polled, 1, static_cast<int>(wait.count())) == 1;
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP socket bound to 127.0.0.1 at a port the kernel picks.
Descriptor BoundSocket() {
    Descriptor s{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const sockaddr_in address = LoopbackAddress(0);
    EXPECT_EQ(bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return s;
}

std::uint16_t PortOf(const Descriptor& s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(s.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The printer's end of one connection.
class Peer {
  public:
    explicit Peer(Descriptor connection) : connection_(std::move(connection)) {}

    bool IsConnected() const { return connection_.Get() >= 0; }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(send(connection_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void Close() { connection_.Close(); }

    // Up to count bytes, waiting at most wait for each part.
    std::string Receive(std::size_t count, milliseconds wait = 5s) const {
        std::string received;
        char buffer[64 * 1024];
        while (received.size() < count && WaitFor(connection_.Get(), POLLIN, wait)) {
            const ssize_t n = recv(connection_.Get(), buffer,
                                   std::min(sizeof buffer, count - received.size()), 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }
    // Everything until the library closes its end, read in small parts with a pause after each,
    // as a slow printer reads.
    std::string ReceiveSlowlyUntilClosed(milliseconds pause) const {
        std::string received;
        char buffer[16 * 1024];
        while (WaitFor(connection_.Get(), POLLIN, 10s)) {
            const ssize_t n = recv(connection_.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(pause);
        }
        return received;
    }
    // The library's end was closed: the next read finds the end of the stream, or a reset.
    bool SeesClosed() const {
        char byte = 0;
        return IsConnected() && WaitFor(connection_.Get(), POLLIN, 5s) &&
               recv(connection_.Get(), &byte, 1, 0) <= 0;
    }

  private:
    Descriptor connection_;
};

// A printer listening on 127.0.0.1. A small receive buffer, inherited by every connection it
// accepts, makes the library's socket buffers fill early.
class Listener {
  public:
    explicit Listener(int backlog = 8, int receiveBuffer = 0) : socket_(BoundSocket()) {
        if (receiveBuffer != 0) {
            setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        EXPECT_EQ(listen(socket_.Get(), backlog), 0);
    }

    std::uint16_t Port() const { return PortOf(socket_); }
    // The next connection in the queue; not connected when none comes in time.
    Peer Accept(milliseconds wait = 5s) const {
        if (!WaitFor(socket_.Get(), POLLIN, wait)) return Peer{Descriptor{}};
        return Peer{Descriptor{accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC)}};
    }

  private:
    Descriptor socket_;
};

std::string Job(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random{11};
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

int32_t ConnectToLoopback(std::uint16_t port, uint32_t timeoutMs = 3000) {
    return ConnectNetPortEx(127, 0, 0, 1, port, timeoutMs);
}

int32_t WriteText(uint32_t handle, const std::string& text) {
    return WriteToNetPort(handle, text.data(), static_cast<uint32_t>(text.size()));
}

// SIGPIPE counted instead of ending the process, for as long as the object lives.
class BrokenPipeCounter {
  public:
    BrokenPipeCounter() {
        struct sigaction counting {};
        counting.sa_handler = [](int) { ++count; };
        sigaction(SIGPIPE, &counting, &previous_);
        count = 0;
    }
    ~BrokenPipeCounter() { sigaction(SIGPIPE, &previous_, nullptr); }
    static inline std::atomic<int> count = 0;

  private:
    struct sigaction previous_ {};
};

class NetworkTest : public LibraryTest {
  protected:
    void SetUp() override { ASSERT_EQ(InitNetSev(), 1); }
    void TearDown() override {
        int leftOpen = 0;
        while (CloseNetPor(0) != MOX_NET_INVALID_HANDLE) ++leftOpen;
        EXPECT_EQ(leftOpen, 0) << "the test left connections open";
        EXPECT_EQ(CloseNetServ(), 1);
        EXPECT_EQ(CloseNetServ(), 0) << "a start-up was never cleaned up";
        LibraryTest::TearDown();
    }

    Listener printer_;
};

TEST_F(NetworkTest, BytesSentArriveAtTheAddressAndPortGiven) {
    const std::string data("\x1b@receipt\r\n\0\xff\n", 14);
    const uint32_t port = printer_.Port();
    // Only the low 16 bits of the port count.
    const std::function<int32_t()> connects[] = {
        [&] { return ConnectNetPortEx(127, 0, 0, 1, port, 3000); },
        [&] { return ConnectNetPortEx(127 + 0x100, 0x100, 0x200, 0x301, port | 0x50000, 3000); },
        [&] { return ConnectNetPort(Loopback, port, 3000); },
    };
    for (const auto& connectToPrinter : connects) {
        const int32_t handle = connectToPrinter();
        ASSERT_EQ(handle, 1);
        Peer peer = printer_.Accept();
        ASSERT_TRUE(peer.IsConnected());
        EXPECT_EQ(WriteText(handle, data), static_cast<int32_t>(data.size()));
        EXPECT_EQ(peer.Receive(data.size()), data);
        EXPECT_EQ(CloseNetPor(handle), 1);
        EXPECT_TRUE(peer.SeesClosed());
    }
}

TEST_F(NetworkTest, HandlesArePositionsThatMoveDownAfterAClose) {
    std::vector<Peer> peers;
    for (int32_t expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(ConnectToLoopback(printer_.Port()), expected);
        peers.push_back(printer_.Accept());
        ASSERT_TRUE(peers.back().IsConnected());
    }
    Peer &a = peers[0], &b = peers[1], &c = peers[2];

    EXPECT_EQ(WriteText(0x10002, "to B"), 4);
    EXPECT_EQ(b.Receive(4), "to B");
    EXPECT_EQ(CloseNetPor(1), 1);
    EXPECT_TRUE(a.SeesClosed());
    EXPECT_EQ(WriteText(1, "B is 1"), 6);
    EXPECT_EQ(b.Receive(6), "B is 1");
    EXPECT_EQ(WriteText(0, "C is last"), 9);
    EXPECT_EQ(c.Receive(9), "C is last");
    EXPECT_EQ(WriteText(3, "gone"), MOX_NET_INVALID_HANDLE);
    EXPECT_EQ(CloseNetPor(0), 1);
    EXPECT_EQ(CloseNetPor(1), 1);
    EXPECT_TRUE(c.SeesClosed());
    EXPECT_TRUE(b.SeesClosed());
}

TEST_F(NetworkTest, ReadFromNetPortNeverWaits) {
    ASSERT_EQ(ConnectToLoopback(printer_.Port()), 1);
    Peer peer = printer_.Accept();
    ASSERT_TRUE(peer.IsConnected());
    char buffer[64] = {};
    // Polls until the result is no longer "nothing yet", for at most two seconds.
    auto readWhenArrived = [&] {
        int32_t result = SocketError;
        for (int i = 0; i < 200 && result == SocketError; ++i) {
            result = ReadFromNetPort(1, buffer, sizeof buffer);
            if (result == SocketError) std::this_thread::sleep_for(10ms);
        }
        return result;
    };

    int32_t before = 0;
    EXPECT_LT(DurationOf([&] { before = ReadFromNetPort(1, buffer, sizeof buffer); }), 500ms);
    EXPECT_EQ(before, SocketError);
    peer.Send("\x10\x04\x01status");
    ASSERT_EQ(readWhenArrived(), 9);
    EXPECT_EQ(std::string(buffer, 9), "\x10\x04\x01status");
    peer.Close();
    EXPECT_EQ(readWhenArrived(), 0);
    EXPECT_EQ(CloseNetPor(1), 1);
}

TEST_F(NetworkTest, ARefusedConnectionFailsAtOnceAndLeavesNoEntry) {
    // Bound but not listening: the port refuses, and no one else can take it meanwhile.
    const Descriptor refusing = BoundSocket();
    const std::uint16_t port = PortOf(refusing);
    ASSERT_EQ(ConnectToLoopback(printer_.Port()), 1);
    Peer first = printer_.Accept();

    int32_t result = 0;
    EXPECT_LT(DurationOf([&] { result = ConnectToLoopback(port, 5000); }), 1s);
    EXPECT_EQ(result, MOX_NET_TIMED_OUT);
    EXPECT_LT(DurationOf([&] { result = Netportwrite(Loopback, port, 5000, 2, "\x1b@"); }), 1s);
    EXPECT_EQ(result, MOX_NET_NOT_CONNECTED);

    ASSERT_EQ(ConnectToLoopback(printer_.Port()), 2);
    EXPECT_EQ(CloseNetPor(0), 1);
    EXPECT_EQ(CloseNetPor(0), 1);
    EXPECT_EQ(CloseNetPor(0), MOX_NET_INVALID_HANDLE);
}

// A listener with backlog 0 holds one finished handshake and drops every later SYN while nobody
// accepts, so a connect stays in progress until it gives up.
TEST_F(NetworkTest, AConnectionNeverAcceptedTimesOut) {
    const Listener full(0);
    std::vector<Descriptor> fillers;
    bool queueFull = false;
    for (int i = 0; i < 8 && !queueFull; ++i) {
        fillers.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in address = LoopbackAddress(full.Port());
        connect(fillers.back().Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        queueFull = !WaitFor(fillers.back().Get(), POLLOUT, 200ms);
    }
    ASSERT_TRUE(queueFull) << "the kernel completed every handshake";

    int32_t result = 0;
    const milliseconds took = DurationOf([&] { result = ConnectToLoopback(full.Port(), 700); });
    EXPECT_EQ(result, MOX_NET_TIMED_OUT);
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(CloseNetPor(0), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, NetportwriteWaitsForASlowPrinterAndSendsEveryByteInOrder) {
    const Listener slow(8, 32 * 1024);
    ASSERT_EQ(ConnectToLoopback(printer_.Port()), 1);
    Peer other = printer_.Accept();
    const std::string job = Job(6 * 1024 * 1024 + 3);

    std::string received;
    std::thread reader([&] { received = slow.Accept().ReceiveSlowlyUntilClosed(1ms); });
    const int32_t result =
        Netportwrite(Loopback, slow.Port(), 5000, static_cast<uint32_t>(job.size()), job.data());
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), job.size());
    EXPECT_TRUE(received == job);

    // The connection made before is still the only one, and still works.
    EXPECT_EQ(WriteText(0, "still"), 5);
    EXPECT_EQ(other.Receive(5), "still");
    EXPECT_EQ(CloseNetPor(1), 1);
    EXPECT_EQ(CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, NetportwriteFailsWithoutASignalWhenThePrinterGoesAway) {
    const BrokenPipeCounter brokenPipes;
    const Listener leaving(8, 32 * 1024);
    ASSERT_EQ(ConnectToLoopback(printer_.Port()), 1);
    Peer other = printer_.Accept();
    const std::string job = Job(32 * 1024 * 1024);

    std::thread reader([&] {
        Peer peer = leaving.Accept();
        peer.Receive(256 * 1024);
        peer.Close();
    });
    const int32_t result =
        Netportwrite(Loopback, leaving.Port(), 5000, static_cast<uint32_t>(job.size()), job.data());
    reader.join();
    EXPECT_EQ(result, MOX_NET_SEND_FAILED);
    EXPECT_EQ(BrokenPipeCounter::count, 0);
    EXPECT_EQ(WriteText(1, "still"), 5);
    EXPECT_EQ(other.Receive(5), "still");
    EXPECT_EQ(CloseNetPor(1), 1);
    EXPECT_EQ(CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

// Without InitNetSev the sockets layer is not started, as on Windows; Netportwrite starts its
// own and stops it again.
TEST(NetworkStartUpTest, ConnectionsNeedAStartUpAndNetportwriteBringsItsOwn) {
    const Listener printer;
    EXPECT_EQ(CloseNetServ(), 0);
    EXPECT_EQ(ConnectToLoopback(printer.Port()), MOX_NET_NO_SOCKET);
    EXPECT_FALSE(printer.Accept(100ms).IsConnected());

    std::string received;
    std::thread reader([&] { received = printer.Accept().ReceiveSlowlyUntilClosed(0ms); });
    EXPECT_EQ(Netportwrite(Loopback, printer.Port(), 3000, 2, "\x1b@"), 0);
    reader.join();
    EXPECT_EQ(received, "\x1b@");
    EXPECT_EQ(Netportwrite(Loopback, printer.Port(), 3000, 0, nullptr), 0);
    EXPECT_TRUE(printer.Accept().SeesClosed());
    EXPECT_EQ(CloseNetServ(), 0);
}

}  // namespace
}  // namespace mox::test
