// Network printers: the test plays the printer on a listener of its own at 127.0.0.1. No other
// address is ever a target.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/conformance/ConformanceTest.h"
#include "tests/conformance/Loopback.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr uint32_t Loopback = 0x7F000001;

class NetworkTest : public ConformanceTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConformanceTest::SetUp());
        ASSERT_EQ(api.InitNetSev(), 1);
    }
    void TearDown() override {
        if (api.CloseNetServ != nullptr) {
            int leftOpen = 0;
            while (api.CloseNetPor(0) != MOX_NET_INVALID_HANDLE) ++leftOpen;
            EXPECT_EQ(leftOpen, 0) << "the test left connections open";
            EXPECT_EQ(api.CloseNetServ(), 1);
            if (CannotShow(Need::SocketsLayerOfItsOwn) == nullptr) {
                EXPECT_EQ(api.CloseNetServ(), 0) << "a start-up was never cleaned up";
            }
        }
        ConformanceTest::TearDown();
    }

    int32_t Connect(uint16_t port, uint32_t timeoutMs = 3000) const {
        return api.ConnectNetPortEx(127, 0, 0, 1, port, timeoutMs);
    }
    int32_t WriteText(uint32_t handle, const std::string& text) const {
        return api.WriteToNetPort(handle, text.data(), static_cast<uint32_t>(text.size()));
    }
    // Polls until the result is no longer "nothing yet", for at most two seconds.
    int32_t ReadWhenArrived(uint32_t handle, char* buffer, uint32_t size) const {
        int32_t result = MOX_NET_NO_DATA;
        for (int i = 0; i < 200 && result == MOX_NET_NO_DATA; ++i) {
            result = api.ReadFromNetPort(handle, buffer, size);
            if (result == MOX_NET_NO_DATA) std::this_thread::sleep_for(10ms);
        }
        return result;
    }

    Listener printer_;
};

TEST_F(NetworkTest, BytesSentArriveAtTheAddressAndPortGiven) {
    const std::string data("\x1b@receipt\r\n\0\xff\n", 14);
    const uint32_t port = printer_.Port();
    // Only the low 16 bits of the port and the low 8 of the last three octets count.
    const std::function<int32_t()> connects[] = {
        [&] { return api.ConnectNetPortEx(127, 0, 0, 1, port, 3000); },
        [&] {
            return api.ConnectNetPortEx(127 + 0x100, 0x100, 0x200, 0x301, port | 0x50000, 3000);
        },
        [&] { return api.ConnectNetPort(Loopback, port, 3000); },
        [&] { return api.ConnectNetPort(Loopback, port | 0x10000, 3000); },
    };
    for (const auto& connectToPrinter : connects) {
        const int32_t handle = connectToPrinter();
        ASSERT_EQ(handle, 1);
        Peer peer = printer_.Accept();
        ASSERT_TRUE(peer.IsConnected());
        EXPECT_EQ(WriteText(1, data), static_cast<int32_t>(data.size()));
        EXPECT_EQ(peer.Receive(data.size()), data);
        EXPECT_EQ(api.CloseNetPor(1), 1);
        EXPECT_TRUE(peer.SeesClosed());
        EXPECT_EQ(api.CloseNetPor(1), MOX_NET_INVALID_HANDLE);
    }
}

TEST_F(NetworkTest, HandlesArePositionsThatMoveDownAfterAClose) {
    std::vector<Peer> peers;
    for (int32_t expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(Connect(printer_.Port()), expected);
        peers.push_back(printer_.Accept());
        ASSERT_TRUE(peers.back().IsConnected());
    }
    Peer &a = peers[0], &b = peers[1], &c = peers[2];

    EXPECT_EQ(WriteText(0x10002, "to B"), 4);
    EXPECT_EQ(b.Receive(4), "to B");
    EXPECT_EQ(api.CloseNetPor(1), 1);
    EXPECT_TRUE(a.SeesClosed());
    EXPECT_EQ(WriteText(1, "B is 1"), 6);
    EXPECT_EQ(b.Receive(6), "B is 1");
    EXPECT_EQ(WriteText(0, "C is last"), 9);
    EXPECT_EQ(c.Receive(9), "C is last");
    EXPECT_EQ(WriteText(3, "gone"), MOX_NET_INVALID_HANDLE);
    EXPECT_EQ(api.CloseNetPor(0), 1);
    EXPECT_EQ(api.CloseNetPor(1), 1);
    EXPECT_TRUE(c.SeesClosed());
    EXPECT_TRUE(b.SeesClosed());
}

TEST_F(NetworkTest, ReadFromNetPortNeverWaits) {
    ASSERT_EQ(Connect(printer_.Port()), 1);
    Peer peer = printer_.Accept();
    ASSERT_TRUE(peer.IsConnected());
    char buffer[64] = {};

    int32_t before = 0;
    EXPECT_LT(DurationOf([&] { before = api.ReadFromNetPort(1, buffer, sizeof buffer); }), 500ms);
    EXPECT_EQ(before, MOX_NET_NO_DATA);
    EXPECT_TRUE(peer.Send(std::string("\x10\x04\x01status", 9)));
    // Only the low 16 bits of the handle count.
    ASSERT_EQ(ReadWhenArrived(0x10001, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "\x10\x04\x01status");
    peer.Close();
    EXPECT_EQ(ReadWhenArrived(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(api.CloseNetPor(1), 1);
}

TEST_F(NetworkTest, ARefusedConnectionFailsAndLeavesNoEntry) {
    // Bound but not listening: the port refuses, and no one else can take it meanwhile.
    const OwnSocket refusing{BoundLoopbackSocket()};
    ASSERT_TRUE(refusing.IsOpen());
    const uint16_t port = LocalPort(refusing.Get());
    ASSERT_EQ(Connect(printer_.Port()), 1);
    Peer first = printer_.Accept();

    int32_t result = 0;
    EXPECT_LT(DurationOf([&] { result = Connect(port, 1000); }), 3s);
    EXPECT_EQ(result, MOX_NET_TIMED_OUT);
    EXPECT_LT(DurationOf([&] { result = api.Netportwrite(Loopback, port, 1000, 2, "\x1b@"); }), 3s);
    EXPECT_EQ(result, MOX_NET_NOT_CONNECTED);

    ASSERT_EQ(Connect(printer_.Port()), 2);
    EXPECT_EQ(api.CloseNetPor(0), 1);
    EXPECT_EQ(api.CloseNetPor(0), 1);
    EXPECT_EQ(api.CloseNetPor(0), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, ARefusedConnectionFailsAtOnce) {
    MOX_SKIP_UNLESS_SHOWN(Need::RefusalSeenAtOnce);
    const OwnSocket refusing{BoundLoopbackSocket()};
    ASSERT_TRUE(refusing.IsOpen());
    const uint16_t port = LocalPort(refusing.Get());
    int32_t result = 0;
    EXPECT_LT(DurationOf([&] { result = Connect(port, 5000); }), 1s);
    EXPECT_EQ(result, MOX_NET_TIMED_OUT);
    EXPECT_LT(DurationOf([&] { result = api.Netportwrite(Loopback, port, 5000, 2, "\x1b@"); }), 1s);
    EXPECT_EQ(result, MOX_NET_NOT_CONNECTED);
}

// A listener with backlog 0 holds one finished handshake and drops every later SYN while nobody
// accepts, so a connect stays in progress until it gives up.
TEST_F(NetworkTest, AConnectionNeverAcceptedTimesOut) {
    MOX_SKIP_UNLESS_SHOWN(Need::FullBacklog);
    const Listener full(0);
    std::vector<OwnSocket> fillers;
    for (const SocketValue s : FillBacklog(full.Port())) fillers.emplace_back(s);
    ASSERT_FALSE(fillers.empty()) << "the listener's queue never filled";

    int32_t result = 0;
    const milliseconds took = DurationOf([&] { result = Connect(full.Port(), 700); });
    EXPECT_EQ(result, MOX_NET_TIMED_OUT);
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(api.CloseNetPor(0), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, NetportwriteWaitsForASlowPrinterAndSendsEveryByteInOrder) {
    const Listener slow(8, 32 * 1024);
    ASSERT_EQ(Connect(printer_.Port()), 1);
    Peer other = printer_.Accept();
    const std::string job = TestBytes(8 * 1024 * 1024 + 5);

    std::string received;
    std::thread reader([&] { received = slow.Accept().ReceiveSlowlyUntilClosed(1ms); });
    const int32_t result = api.Netportwrite(Loopback, slow.Port(), 5000,
                                            static_cast<uint32_t>(job.size()), job.data());
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), job.size());
    EXPECT_TRUE(received == job);

    // The connection made before is still the only one, and still works.
    EXPECT_EQ(WriteText(0, "still"), 5);
    EXPECT_EQ(other.Receive(5), "still");
    EXPECT_EQ(api.CloseNetPor(1), 1);
    EXPECT_EQ(api.CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, NetportwriteFailsWithoutASignalWhenThePrinterGoesAway) {
    const Listener leaving(8, 32 * 1024);
    ASSERT_EQ(Connect(printer_.Port()), 1);
    Peer other = printer_.Accept();
    const std::string job = TestBytes(32 * 1024 * 1024);

    int32_t result = 0;
    const int signals = BrokenPipeSignalsDuring([&] {
        std::thread reader([&] {
            Peer peer = leaving.Accept();
            peer.Receive(256 * 1024);
            peer.Close();
        });
        result = api.Netportwrite(Loopback, leaving.Port(), 5000, static_cast<uint32_t>(job.size()),
                                  job.data());
        reader.join();
    });
    EXPECT_EQ(result, MOX_NET_SEND_FAILED);
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(WriteText(1, "still"), 5);
    EXPECT_EQ(other.Receive(5), "still");
    EXPECT_EQ(api.CloseNetPor(1), 1);
    EXPECT_EQ(api.CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

// ---- Delivery to a printer that reads slowly ----

using NetDeliveryTest = ConformanceTest;

// The printer takes a few megabytes a second, far less than the sender could give, and never
// pauses for as long as the time-out; the job is several times what the buffers on the way hold.
TEST_F(NetDeliveryTest, NetportwriteGoesOnWhileASlowPrinterKeepsTakingBytes) {
    const std::string job = TestBytes(12 * 1024 * 1024);
    PacedPrinter printer(150ms, 60s);
    const int32_t result = api.Netportwrite(Loopback, printer.Port(), 300,
                                            static_cast<uint32_t>(job.size()), job.data());
    const std::string received = printer.Received();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), job.size());
    EXPECT_TRUE(received == job);
}

TEST_F(NetDeliveryTest, NetportwriteGivesUpAboutATimeOutAfterThePrinterStopsTaking) {
    const std::string job = TestBytes(16 * 1024 * 1024);
    PacedPrinter printer(150ms, 1000ms);
    int32_t result = 0;
    const auto took = DurationOf([&] {
        result = api.Netportwrite(Loopback, printer.Port(), 1000, static_cast<uint32_t>(job.size()),
                                  job.data());
    });
    const std::string received = printer.Received();
    EXPECT_EQ(result, MOX_NET_SEND_FAILED);
    // 0.15 s before the first read, 1 s of reading, then one whole time-out.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 6000ms);
    EXPECT_EQ(received, job.substr(0, received.size()));
}

// Without InitNetSev the sockets layer is not started, as on Windows; Netportwrite starts its
// own and stops it again.
using NetworkStartUpTest = ConformanceTest;

TEST_F(NetworkStartUpTest, ConnectionsNeedAStartUpAndNetportwriteBringsItsOwn) {
    MOX_SKIP_UNLESS_SHOWN(Need::SocketsLayerOfItsOwn);
    const Listener printer;
    EXPECT_EQ(api.CloseNetServ(), 0);
    EXPECT_EQ(api.ConnectNetPortEx(127, 0, 0, 1, printer.Port(), 3000), MOX_NET_NO_SOCKET);
    EXPECT_FALSE(printer.Accept(100ms).IsConnected());

    std::string received;
    std::thread reader([&] { received = printer.Accept().ReceiveSlowlyUntilClosed(0ms); });
    EXPECT_EQ(api.Netportwrite(Loopback, printer.Port(), 3000, 2, "\x1b@"), 0);
    reader.join();
    EXPECT_EQ(received, "\x1b@");
    EXPECT_EQ(api.Netportwrite(Loopback, printer.Port(), 3000, 0, nullptr), 0);
    EXPECT_TRUE(printer.Accept().SeesClosed());
    EXPECT_EQ(api.CloseNetServ(), 0);
}

}  // namespace
}  // namespace mox::conformance
