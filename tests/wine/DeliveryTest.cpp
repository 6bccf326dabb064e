// Every byte a caller hands over arrives, under Wine: call after call on one open COM or LPT
// port, and one-shot jobs of several pieces. The ports are pseudo-terminals behind the prefix's
// names, which buffer output as USB-serial adapters do, so a purge of unsent output before a write
// would show as lost bytes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "ComPorts.h"
#include "MoxDll.h"
#include "RawPorts.h"

namespace {

constexpr std::uint32_t Baud = 115200;
constexpr std::uint32_t NoParity = 0, EightBits = 8, DtrOn = 1, OneStopBit = 0;
constexpr const char* PrinterPort = "LPT1";
constexpr const char* PrinterSide = "LPT2";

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

}  // namespace
