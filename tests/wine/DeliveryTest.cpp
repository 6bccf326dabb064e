// Every byte a caller hands over arrives, under Wine: call after call on one open COM or LPT
// port, one-shot jobs of several pieces, and a large network job to a printer that reads slowly
// but steadily. The ports are pseudo-terminals behind the prefix's
// names, which buffer output as USB-serial adapters do, so a purge of unsent output before a write
// would show as lost bytes.

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ComPorts.h"
#include "MoxDll.h"
#include "RawPorts.h"
#include "TestSockets.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t Baud = 115200;
constexpr std::uint32_t NoParity = 0, EightBits = 8, DtrOn = 1, OneStopBit = 0;
constexpr const char* PrinterPort = "LPT1";
constexpr const char* PrinterSide = "LPT2";
constexpr std::uint32_t Loopback = 0x7F000001;

// How the printer's end reads: a plain handle of the test's own that gives up half a second
// after the bytes stop.
std::future<std::vector<std::uint8_t>> ReceiveOnRawPort(HANDLE port, std::size_t count) {
    COMMTIMEOUTS timeouts{0, 0, 500, 0, 0};
    EXPECT_TRUE(SetCommTimeouts(port, &timeouts));
    return std::async(std::launch::async, ReadFromRawPort, port, count);
}

// The first position where received differs from sent, or sent's size when all arrived.
testing::AssertionResult ArrivedWhole(const std::vector<std::uint8_t>& received,
                                      const std::vector<std::uint8_t>& sent) {
    std::size_t same = 0;
    while (same < received.size() && same < sent.size() && received[same] == sent[same]) ++same;
    if (same == sent.size() && received.size() == sent.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << received.size() << " of " << sent.size()
                                       << " bytes arrived, the first " << same << " as sent";
}

class DeliveryTest : public MoxDllTest {};

struct PortCase {
    const char* kind;
    bool serial;
    const char* local;
    const char* remote;
};

constexpr PortCase PortCases[] = {
    {"serial", true, ShortNamePair.local, ShortNamePair.remote},
    {"parallel", false, PrinterPort, PrinterSide},
};

// A receipt as a point-of-sale program sends it: call after call on one open port.
TEST_F(DeliveryTest, ConsecutiveWritesOnOnePortArriveByteForByte) {
    constexpr std::size_t Calls = 40, CallBytes = 4096;
    const std::vector<std::uint8_t> sent = TestBytes(Calls * CallBytes);
    for (const PortCase& c : PortCases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NO_FATAL_FAILURE(Reload());
        const bool serial = c.serial;
        const HANDLE reader = reinterpret_cast<HANDLE>(serial ? api.OpenComA(c.remote, Baud)
                                                              : api.OpenLptA(c.remote));
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        auto arriving = ReceiveOnRawPort(reader, sent.size());
        const std::int32_t port =
            serial ? api.OpenComW(c.local, Baud, NoParity, EightBits, DtrOn, OneStopBit)
                   : api.OpenLptW(c.local);
        ASSERT_EQ(port, 1);
        for (std::size_t call = 0; call < Calls; ++call) {
            const std::uint8_t* piece = sent.data() + call * CallBytes;
            const std::int32_t written =
                serial ? api.WriteCom(1, piece, CallBytes) : api.WriteLpt(1, piece, CallBytes);
            EXPECT_EQ(written, static_cast<std::int32_t>(CallBytes)) << "call " << call;
        }
        EXPECT_TRUE(ArrivedWhole(arriving.get(), sent));
        EXPECT_NE(serial ? api.CloseCom(1) : api.CloseLpt(1), 0);
        EXPECT_TRUE(CloseHandle(reader));
    }
}

// Several pieces of 65535 bytes, and the close right after the last one.
TEST_F(DeliveryTest, OneShotJobsOfSeveralPiecesArriveByteForByte) {
    struct OneShotCase {
        const char* kind;
        std::size_t bytes;
        std::function<std::int32_t(MoxApi&, const std::vector<std::uint8_t>&)> write;
        std::function<MoxOsHandle(MoxApi&)> openReader;
    };
    const OneShotCase cases[] = {
        {"comportwrite", 200000,
         [](MoxApi& dll, const std::vector<std::uint8_t>& data) {
             return dll.comportwrite(ShortNamePair.local, Baud, NoParity, EightBits, DtrOn,
                                     OneStopBit, static_cast<std::uint32_t>(data.size()),
                                     data.data());
         },
         [](MoxApi& dll) { return dll.OpenComA(ShortNamePair.remote, Baud); }},
        {"Lptportwrite", 150000,
         [](MoxApi& dll, const std::vector<std::uint8_t>& data) {
             return dll.Lptportwrite(PrinterPort, static_cast<std::uint32_t>(data.size()),
                                     data.data());
         },
         [](MoxApi& dll) { return dll.OpenLptA(PrinterSide); }},
    };
    for (const OneShotCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<std::uint8_t> sent = TestBytes(c.bytes);
        const HANDLE reader = reinterpret_cast<HANDLE>(c.openReader(api));
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        auto arriving = ReceiveOnRawPort(reader, sent.size());
        EXPECT_EQ(c.write(api, sent), 0);
        EXPECT_TRUE(ArrivedWhole(arriving.get(), sent));
        EXPECT_TRUE(CloseHandle(reader));
    }
}

// A printer at 127.0.0.1 with a small receive buffer that waits a while before its first read,
// so that every buffer on the way fills, then reads a little at a steady pace until stopAfter.
// After that it takes nothing but keeps the connection open until the job has ended.
class PacedPrinter {
  public:
    PacedPrinter(std::chrono::milliseconds firstReadAfter, std::chrono::milliseconds stopAfter)
        : listener_(BoundSocket()) {
        const int receiveBuffer = 4096;
        setsockopt(listener_.Get(), SOL_SOCKET, SO_RCVBUF,
                   reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
        EXPECT_EQ(listen(listener_.Get(), 1), 0);
        received_ =
            std::async(std::launch::async, [=, this] { return Read(firstReadAfter, stopAfter); });
    }
    PacedPrinter(const PacedPrinter&) = delete;
    PacedPrinter& operator=(const PacedPrinter&) = delete;
    ~PacedPrinter() {
        if (received_.valid()) Received();
    }

    std::uint16_t Port() const { return PortOf(listener_); }
    // Once the library's call has returned.
    std::string Received() {
        jobEnded_ = true;
        return received_.get();
    }

  private:
    // Each read takes at most what the receive buffer holds, a pause of 1 ms after each.
    std::string Read(std::chrono::milliseconds firstReadAfter,
                     std::chrono::milliseconds stopAfter) const {
        if (!Readable(listener_.Get(), 10s)) return {};
        OwnSocket connection{accept(listener_.Get(), nullptr, nullptr)};
        Sleep(static_cast<DWORD>(firstReadAfter.count()));
        const Clock::time_point start = Clock::now();
        std::string received;
        std::vector<char> buffer(16 * 1024);
        while (Clock::now() - start < stopAfter && Readable(connection.Get(), 10s)) {
            const int n = recv(connection.Get(), buffer.data(), static_cast<int>(buffer.size()), 0);
            if (n <= 0) break;
            received.append(buffer.data(), static_cast<std::size_t>(n));
            Sleep(1);
        }
        for (int waited = 0; !jobEnded_ && waited < 3000; ++waited) Sleep(10);
        return received;
    }

    OwnSocket listener_;
    std::atomic<bool> jobEnded_ = false;
    std::future<std::string> received_;
};

std::string NetJob(std::size_t size) {
    const std::vector<std::uint8_t> bytes = TestBytes(size);
    return {bytes.begin(), bytes.end()};
}

// The printer takes a few megabytes a second, far less than the sender could give, and never
// pauses for as long as the time-out; the job is several times what the buffers on the way hold.
TEST_F(DeliveryTest, NetportwriteGoesOnWhileASlowPrinterKeepsTakingBytes) {
    const WinSockUser winsock;
    ASSERT_TRUE(winsock.IsStarted());
    const std::string job = NetJob(12 * 1024 * 1024);
    PacedPrinter printer(150ms, 60s);
    const std::int32_t result = api.Netportwrite(
        Loopback, printer.Port(), 300, static_cast<std::uint32_t>(job.size()), job.data());
    const std::string received = printer.Received();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), job.size());
    EXPECT_TRUE(received == job);
}

TEST_F(DeliveryTest, NetportwriteGivesUpAboutATimeOutAfterThePrinterStopsTaking) {
    const WinSockUser winsock;
    ASSERT_TRUE(winsock.IsStarted());
    const std::string job = NetJob(16 * 1024 * 1024);
    PacedPrinter printer(150ms, 1000ms);
    std::int32_t result = 0;
    const Clock::time_point start = Clock::now();
    result = api.Netportwrite(Loopback, printer.Port(), 1000,
                              static_cast<std::uint32_t>(job.size()), job.data());
    const auto took = Clock::now() - start;
    const std::string received = printer.Received();
    EXPECT_EQ(result, MOX_NET_SEND_FAILED);
    // 0.15 s before the first read, 1 s of reading, then one whole time-out.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 6000ms);
    EXPECT_EQ(received, job.substr(0, received.size()));
}

}  // namespace
