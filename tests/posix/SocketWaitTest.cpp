// The wait on one socket, on loopback connections: which condition each kind of socket meets, how
// long a wait takes that meets none, and what a signal or a wrong socket does to it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "os/Platform.h"
#include "os/posix/UniqueFd.h"
#include "tests/posix/Interrupted.h"
#include "tests/support/LoopbackListener.h"

namespace mox::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using posix::UniqueFd;
using Milliseconds = std::chrono::milliseconds;

constexpr std::uint32_t WaitMs = 400;
// Longer than any wait that ends at once takes on a busy machine, shorter than WaitMs.
constexpr Milliseconds AtOnce = 200ms;
// How late a wait that runs out may end on a busy machine.
constexpr Milliseconds Lateness = 700ms;

// Closes the layer's socket at the end of a test.
class OwnedSocket {
  public:
    explicit OwnedSocket(Socket s) : socket_(s) {}
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    ~OwnedSocket() { closesocket(socket_); }
    Socket Get() const { return socket_; }

  private:
    Socket socket_;
};

// A non-blocking socket of the layer's, its connect to 127.0.0.1 at the port begun as the library
// begins one: whatever connect reports, the wait decides.
Socket ConnectingSocket(std::uint16_t port) {
    const Socket s = socket(AfInet, SockStream, 0);
    EXPECT_NE(s, InvalidSocket);
    std::uint32_t on = 1;
    EXPECT_EQ(ioctlsocket(s, FionBio, &on), 0);
    // In brackets: glibc may make htons a macro, which would not call the layer's.
    const SockAddrIn address{AfInet, (htons)(port), {127, 0, 0, 1}, {}};
    connect(s, &address, sizeof address);
    return s;
}

// Bound to a loopback port but not listening: a connect to the port is refused, and nothing else
// can take the port meanwhile.
UniqueFd RefusingSocket(std::uint16_t& port) {
    UniqueFd refusing{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(refusing.Get(), reinterpret_cast<const sockaddr*>(&address), length), 0);
    getsockname(refusing.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ::ntohs(address.sin_port);
    return refusing;
}

// The cases by name in failure messages.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The layer's socket connected to a loopback printer, and the printer's end of it.
struct LoopbackConnection {
    test::LoopbackListener printer;
    OwnedSocket socket{ConnectingSocket(printer.Port())};
    UniqueFd peer{printer.Accept(1s)};
};

class SocketWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsaData data{};
        ASSERT_EQ(WSAStartup(WinSockVersion11, &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

// What is at the far end of the socket when the wait begins.
enum class FarEnd { SilentPeer, PeerWrote, PeerClosed, Refused };

struct ConditionCase {
    const char* name;
    FarEnd farEnd;
    SocketCondition condition;
    SocketWaitResult result;
    // The wait ends before its time-out rather than at it.
    bool endsAtOnce;
};

class SocketConditionTest : public SocketWaitTest,
                            public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(SocketConditionTest, ReportsOnlyAConditionTheSocketMeets) {
    const ConditionCase& c = GetParam();
    std::uint16_t refusingPort = 0;
    const UniqueFd refusing = RefusingSocket(refusingPort);
    const OwnedSocket refused{ConnectingSocket(refusingPort)};
    LoopbackConnection connection;
    ASSERT_TRUE(connection.peer.IsOpen());
    if (c.farEnd == FarEnd::PeerWrote) {
        ASSERT_EQ(write(connection.peer.Get(), "s", 1), 1);
    }
    if (c.farEnd == FarEnd::PeerClosed) connection.peer.Reset(-1);
    const Socket s = c.farEnd == FarEnd::Refused ? refused.Get() : connection.socket.Get();

    const auto start = Clock::now();
    EXPECT_EQ(WaitForSocket(s, c.condition, WaitMs), c.result);
    const auto took = Clock::now() - start;
    if (c.endsAtOnce) {
        EXPECT_LT(took, AtOnce);
    } else {
        EXPECT_GE(took, Milliseconds{WaitMs});
        EXPECT_LT(took, Milliseconds{WaitMs} + Lateness);
    }
}

using enum SocketCondition;
using enum SocketWaitResult;

INSTANTIATE_TEST_SUITE_P(
    Conditions, SocketConditionTest,
    ::testing::Values(
        ConditionCase{"ConnectedToAListener", FarEnd::SilentPeer, Connected, Ready, true},
        ConditionCase{"WritableToAListener", FarEnd::SilentPeer, Writable, Ready, true},
        ConditionCase{"NotReadableWhileThePeerIsSilent", FarEnd::SilentPeer, Readable, TimedOut,
                      false},
        ConditionCase{"ReadableWhenThePeerWrote", FarEnd::PeerWrote, Readable, Ready, true},
        // So that the next recv reports the end of the stream.
        ConditionCase{"ReadableWhenThePeerClosed", FarEnd::PeerClosed, Readable, Ready, true},
        // A socket without a peer never becomes ready: its wait gives up as soon as the refusal
        // is in, as the Linux library's refused connects always have.
        ConditionCase{"RefusedIsNotConnected", FarEnd::Refused, Connected, TimedOut, true},
        ConditionCase{"RefusedIsNotWritable", FarEnd::Refused, Writable, TimedOut, true},
        ConditionCase{"RefusedIsNotReadable", FarEnd::Refused, Readable, TimedOut, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct InterruptedCase {
    const char* name;
    // When the peer writes, if it does before the time-out.
    std::optional<Milliseconds> peerWritesAfter;
    SocketWaitResult result;
};

class InterruptedWaitTest : public SocketWaitTest,
                            public ::testing::WithParamInterface<InterruptedCase> {};

// A signal neither ends the wait early nor gives it a time-out of its own.
TEST_P(InterruptedWaitTest, GoesOnWithTheRestOfItsTime) {
    const InterruptedCase& c = GetParam();
    const LoopbackConnection connection;
    ASSERT_TRUE(connection.peer.IsOpen());
    SocketWaitResult result{};
    Clock::duration took{};
    {
        const test::Interrupted signals;
        const auto start = Clock::now();
        std::thread writer([&] {
            if (!c.peerWritesAfter) return;
            std::this_thread::sleep_for(*c.peerWritesAfter);
            EXPECT_EQ(write(connection.peer.Get(), "s", 1), 1);
        });
        result = WaitForSocket(connection.socket.Get(), SocketCondition::Readable, WaitMs);
        took = Clock::now() - start;
        writer.join();
    }

    EXPECT_EQ(result, c.result);
    EXPECT_GT(test::Interrupted::Count(), 20) << "the signals did not land in the wait";
    const Milliseconds end = c.peerWritesAfter.value_or(Milliseconds{WaitMs});
    EXPECT_GE(took, end);
    EXPECT_LT(took, end + Lateness);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedWaitTest,
                         ::testing::Values(InterruptedCase{"RunsOutAtItsTimeOut", {}, TimedOut},
                                           InterruptedCase{"ReadyWhenThePeerWrites", 250ms, Ready}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class WaitedOn { OpenSocket, ClosedSocket, InvalidSocket, StandardInput };

struct FailureCase {
    const char* name;
    WaitedOn waitedOn;
    bool layerStarted;
    SocketCondition condition;
    int error;
};

class WaitFailureTest : public SocketWaitTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WaitFailureTest, FailsAtOnceWithTheWinSockError) {
    const FailureCase& c = GetParam();
    const LoopbackConnection connection;
    Socket waitedOn = connection.socket.Get();
    if (c.waitedOn == WaitedOn::ClosedSocket) {
        waitedOn = socket(AfInet, SockStream, 0);
        ASSERT_EQ(closesocket(waitedOn), 0);
    }
    if (c.waitedOn == WaitedOn::InvalidSocket) waitedOn = InvalidSocket;
    if (c.waitedOn == WaitedOn::StandardInput) waitedOn = Socket{STDIN_FILENO};
    if (!c.layerStarted) {
        ASSERT_EQ(WSACleanup(), 0);
    }

    const auto start = Clock::now();
    EXPECT_EQ(WaitForSocket(waitedOn, c.condition, WaitMs), Failed);
    EXPECT_LT(Clock::now() - start, AtOnce);
    EXPECT_EQ(WSAGetLastError(), c.error);
    if (!c.layerStarted) {
        WsaData data{};
        ASSERT_EQ(WSAStartup(WinSockVersion11, &data), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WaitFailureTest,
    ::testing::Values(
        FailureCase{"InvalidSocket", WaitedOn::InvalidSocket, true, Writable, WsaENotSock},
        FailureCase{"ClosedSocket", WaitedOn::ClosedSocket, true, Readable, WsaENotSock},
        FailureCase{"DescriptorOfNoSocket", WaitedOn::StandardInput, true, Connected, WsaENotSock},
        FailureCase{"LayerNotStarted", WaitedOn::OpenSocket, false, Connected, WsaNotInitialised},
        FailureCase{"NoSuchCondition", WaitedOn::OpenSocket, true, static_cast<SocketCondition>(7),
                    WsaEInval}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::platform
