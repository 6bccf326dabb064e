// Network printers under Wine: the DLL's WinSock 1.1 calls against a WinSock listener of the test
// process at 127.0.0.1. No other address is ever a target.

#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "MoxDll.h"
#include "TestSockets.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t Loopback = 0x7F000001;
// SOCKET_ERROR, as the send and receive calls hand it back.
constexpr std::int32_t SocketFailed = -1;

// Repeatable bytes from a fixed seed, with the state wrapping at 32 bits. Bits 16 to 23 become the
// byte: the first state is 1873839200, or 0x6FB08460, which gives 0xB0. Varied content makes a
// lost, repeated or swapped piece show in a comparison.
std::string Job(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 99;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The printer's end of one connection.
class Peer {
  public:
    explicit Peer(OwnSocket connection) : connection_(std::move(connection)) {}
    bool IsConnected() const { return connection_.Get() != INVALID_SOCKET; }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(send(connection_.Get(), bytes.data(), static_cast<int>(bytes.size()), 0),
                  static_cast<int>(bytes.size()));
    }
    void Close() { connection_.Close(); }

    // Up to count bytes, or everything until the other end closes; a pause after each part
    // makes a slow printer.
    std::string Receive(std::size_t count, std::chrono::milliseconds pause = 0ms) const {
        std::string received;
        char buffer[16 * 1024];
        while (received.size() < count && Readable(connection_.Get(), 10s)) {
            // Never asks for more than is still wanted, so bytes beyond count stay in the socket
            // for the next call.
            const int wanted = static_cast<int>(std::min(sizeof buffer, count - received.size()));
            const int n = recv(connection_.Get(), buffer, wanted, 0);
            // Zero is an orderly close and a negative value an error; either way the caller gets
            // what came before.
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            if (pause != 0ms) Sleep(static_cast<DWORD>(pause.count()));
        }
        return received;
    }
    // A close makes the socket readable with nothing to read. Data still waiting gives false, and
    // one byte of it is consumed.
    bool SeesClosed() const {
        char byte = 0;
        return Readable(connection_.Get(), 5s) && recv(connection_.Get(), &byte, 1, 0) <= 0;
    }

  private:
    OwnSocket connection_;
};

// A printer listening on 127.0.0.1. A small receive buffer, inherited by every connection it
// accepts, makes the DLL's socket buffers fill early.
class Listener {
  public:
    explicit Listener(int receiveBuffer = 0) : socket_(BoundSocket()) {
        if (receiveBuffer != 0) {
            setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF,
                       reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
        }
        EXPECT_EQ(listen(socket_.Get(), 8), 0);
    }
    std::uint16_t Port() const { return PortOf(socket_); }
    // Waits 5 s at most and then returns a peer without a socket, so a connection that never comes
    // fails the test's IsConnected check instead of hanging in accept.
    Peer Accept() const {
        if (!Readable(socket_.Get(), 5s)) return Peer{OwnSocket{}};
        return Peer{OwnSocket{accept(socket_.Get(), nullptr, nullptr)}};
    }

  private:
    OwnSocket socket_;
};

class NetworkTest : public MoxDllTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(winsock_.IsStarted());
        ASSERT_NO_FATAL_FAILURE(MoxDllTest::SetUp());
        ASSERT_EQ(net.InitNetSev(), 1);
    }
    void TearDown() override {
        // Handle 0 stands for the newest connection, so closing it repeatedly empties the table
        // from the end until no entry is left. A test must therefore close what it opened.
        int leftOpen = 0;
        while (net.CloseNetPor(0) != MOX_NET_INVALID_HANDLE) ++leftOpen;
        EXPECT_EQ(leftOpen, 0) << "the test left connections open";
        EXPECT_EQ(net.CloseNetServ(), 1);
    }

    std::int32_t Connect(std::uint32_t timeoutMs = 3000) {
        return net.ConnectNetPortEx(127, 0, 0, 1, printer.Port(), timeoutMs);
    }
    std::int32_t WriteText(std::uint32_t handle, const std::string& text) {
        return net.WriteToNetPort(handle, text.data(), static_cast<std::uint32_t>(text.size()));
    }

    // The order of these members matters: WinSock has to be started before the listener makes its
    // socket, and it is shut down only after that socket is gone, since members are destroyed in
    // reverse.
    WinSockUser winsock_;
    Listener printer;
    const MoxApi& net = api;
};

TEST_F(NetworkTest, ConnectWriteReadClose) {
    ASSERT_EQ(Connect(), 1);
    Peer peer = printer.Accept();
    ASSERT_TRUE(peer.IsConnected());
    // The length is given because the text holds a zero byte, which would otherwise end it. The
    // line ends, the zero and 0xFF must all pass unchanged.
    const std::string data("\x1b@receipt\r\n\0\xff\n", 14);
    EXPECT_EQ(WriteText(1, data), static_cast<std::int32_t>(data.size()));
    EXPECT_EQ(peer.Receive(data.size()), data);

    char buffer[64] = {};
    // The peer has sent nothing yet, and the read reports that as SOCKET_ERROR. The loop below
    // therefore asks again, up to 200 times with 10 ms between, about 2 s.
    EXPECT_EQ(net.ReadFromNetPort(1, buffer, sizeof buffer), SocketFailed);
    peer.Send("status");
    std::int32_t got = SocketFailed;
    for (int i = 0; i < 200 && got == SocketFailed; ++i) {
        // Only the low 16 bits of a handle count: 0x10001 is connection 1.
        got = net.ReadFromNetPort(0x10001, buffer, sizeof buffer);
        if (got == SocketFailed) Sleep(10);
    }
    ASSERT_EQ(got, 6);
    EXPECT_EQ(std::string(buffer, 6), "status");

    EXPECT_EQ(net.CloseNetPor(1), 1);
    EXPECT_TRUE(peer.SeesClosed());
    EXPECT_EQ(net.CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, HandlesMoveDownAfterAClose) {
    std::vector<Peer> peers;
    for (std::int32_t expected = 1; expected <= 3; ++expected) {
        // The port, too, is taken from the low 16 bits, so the extra bit must not change where the
        // call connects.
        ASSERT_EQ(net.ConnectNetPort(Loopback, printer.Port() | 0x10000u, 3000), expected);
        peers.push_back(printer.Accept());
        ASSERT_TRUE(peers.back().IsConnected());
    }
    EXPECT_EQ(WriteText(0x10002, "to B"), 4);
    EXPECT_EQ(peers[1].Receive(4), "to B");
    // Closing 1 moves B from 2 to 1 and C from 3 to 2. Handle 0 then reaches C as the last entry,
    // and 3 no longer names anything.
    EXPECT_EQ(net.CloseNetPor(1), 1);
    EXPECT_TRUE(peers[0].SeesClosed());
    EXPECT_EQ(WriteText(1, "B is 1"), 6);
    EXPECT_EQ(peers[1].Receive(6), "B is 1");
    EXPECT_EQ(WriteText(0, "C"), 1);
    EXPECT_EQ(peers[2].Receive(1), "C");
    EXPECT_EQ(WriteText(3, "gone"), MOX_NET_INVALID_HANDLE);
    EXPECT_EQ(net.CloseNetPor(0), 1);
    EXPECT_EQ(net.CloseNetPor(0), 1);
}

TEST_F(NetworkTest, NetportwriteSendsALargeJobToASlowPrinter) {
    const Listener slow(32 * 1024);
    ASSERT_EQ(Connect(), 1);
    Peer other = printer.Accept();
    // The 5 extra bytes make 8388613, so the job does not end on a round block size and a dropped
    // tail would show.
    const std::string job = Job(8 * 1024 * 1024 + 5);
    // The reader needs its own thread, since the job is far larger than the socket buffers and
    // Netportwrite would wait for room. It asks for one byte more than the job, so it goes on
    // until the connection closes and would also catch a surplus byte.
    auto arriving = std::async(std::launch::async, [&] {
        Peer peer = slow.Accept();
        return peer.Receive(job.size() + 1, 1ms);
    });
    EXPECT_EQ(net.Netportwrite(Loopback, slow.Port(), 5000, static_cast<std::uint32_t>(job.size()),
                               job.data()),
              0);
    const std::string received = arriving.get();
    EXPECT_EQ(received.size(), job.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(received == job);
    // The connection made before is still the only one.
    EXPECT_EQ(WriteText(0, "still"), 5);
    EXPECT_EQ(other.Receive(5), "still");
    EXPECT_EQ(net.CloseNetPor(1), 1);
    EXPECT_EQ(net.CloseNetPor(1), MOX_NET_INVALID_HANDLE);
}

TEST_F(NetworkTest, ARefusedConnectionLeavesNoEntry) {
    // Bound but never listening: connections are refused, and while the socket lives the port
    // stays taken. It must therefore outlast both calls.
    const OwnSocket refusing = BoundSocket();
    const std::uint16_t port = PortOf(refusing);
    const auto start = Clock::now();
    // The same refusal has two results: the connect call reports a time-out, the one-shot job
    // reports that it is not connected.
    EXPECT_EQ(net.ConnectNetPortEx(127, 0, 0, 1, port, 1000), MOX_NET_TIMED_OUT);
    EXPECT_EQ(net.Netportwrite(Loopback, port, 1000, 2, "\x1b@"), MOX_NET_NOT_CONNECTED);
    // At most the two time-outs, however soon the refusal is known.
    EXPECT_LT(Clock::now() - start, 2s + 3s);
    // Neither failed call may leave an entry, so even handle 0 finds nothing to close.
    EXPECT_EQ(net.CloseNetPor(0), MOX_NET_INVALID_HANDLE);
}

}  // namespace
