// Serial and parallel ports where the two kinds agree: bytes both ways, the read time-outs, the
// purge before a write, exclusive opens, the raw handle of the A opens, names that open nothing
// and the one-shot writers; each case runs once per kind.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/conformance/ConformanceTest.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;

// The calls of one port kind, and the rules where the kinds differ.
struct PortCalls {
    const char* name;
    PairKind kind;
    int32_t (*open)(const MoxApi& api, const char* name);
    MoxOsHandle (*openRaw)(const MoxApi& api, const char* name);
    int32_t (*read)(const MoxApi& api, uint32_t handle, void* buffer, uint32_t count);
    int32_t (*write)(const MoxApi& api, uint32_t handle, const void* data, uint32_t count);
    int32_t (*close)(const MoxApi& api, uint32_t handle);
    int32_t (*oneShot)(const MoxApi& api, const char* name, uint32_t length, const void* data);
    int32_t (*openOtherKind)(const MoxApi& api, const char* name);
    int32_t openFailed;
    // A closed parallel entry keeps its place; a closed serial entry leaves the table.
    bool closeKeepsPlace;
    std::chrono::milliseconds (*readTimeout)(uint32_t count);
};

const PortCalls Serial{
    "Serial",
    PairKind::Serial,
    [](const MoxApi& api, const char* name) { return api.OpenComW(name, 9600, 0, 8, 1, 0); },
    [](const MoxApi& api, const char* name) { return api.OpenComA(name, 9600); },
    [](const MoxApi& api, uint32_t h, void* b, uint32_t n) { return api.ReadCom(h, b, n); },
    [](const MoxApi& api, uint32_t h, const void* d, uint32_t n) { return api.WriteCom(h, d, n); },
    [](const MoxApi& api, uint32_t h) { return api.CloseCom(h); },
    [](const MoxApi& api, const char* name, uint32_t length, const void* data) {
        return api.comportwrite(name, 115200, 0, 8, 1, 0, length, data);
    },
    [](const MoxApi& api, const char* name) { return api.OpenLptW(name); },
    MOX_COM_OPEN_FAILED,
    false,
    [](uint32_t count) { return 20ms + 2ms * count; },
};

const PortCalls Parallel{
    "Parallel",
    PairKind::Parallel,
    [](const MoxApi& api, const char* name) { return api.OpenLptW(name); },
    [](const MoxApi& api, const char* name) { return api.OpenLptA(name); },
    [](const MoxApi& api, uint32_t h, void* b, uint32_t n) { return api.ReadLpt(h, b, n); },
    [](const MoxApi& api, uint32_t h, const void* d, uint32_t n) { return api.WriteLpt(h, d, n); },
    [](const MoxApi& api, uint32_t h) { return api.CloseLpt(h); },
    [](const MoxApi& api, const char* name, uint32_t length, const void* data) {
        return api.Lptportwrite(name, length, data);
    },
    [](const MoxApi& api, const char* name) { return api.OpenComW(name, 9600, 0, 8, 1, 0); },
    MOX_LPT_OPEN_FAILED,
    true,
    [](uint32_t count) { return 20ms * count + 20ms; },
};

// Where received first differs from sent, when it does.
testing::AssertionResult ArrivedWhole(const std::string& received, const std::string& sent) {
    std::size_t same = 0;
    while (same < received.size() && same < sent.size() && received[same] == sent[same]) ++same;
    if (same == sent.size() && received.size() == sent.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << received.size() << " of " << sent.size()
                                       << " bytes arrived, the first " << same << " as sent";
}

void PrintTo(const PortCalls& calls, std::ostream* out) {
    *out << calls.name;
}

class PortTest : public ConformanceTest, public ::testing::WithParamInterface<PortCalls> {
  protected:
    const PortCalls& calls = GetParam();

    int32_t Open(const PortPair& pair) const { return calls.open(api, pair.Name().c_str()); }
    int32_t Write(int32_t handle, const std::string& bytes) const {
        return calls.write(api, static_cast<uint32_t>(handle), bytes.data(),
                           static_cast<uint32_t>(bytes.size()));
    }
    int32_t Close(int32_t handle) const { return calls.close(api, static_cast<uint32_t>(handle)); }
    // The handle of a port opened and closed again, so that the table's next handle is known.
    int32_t OpenedAndClosed(const PortPair& pair) const {
        const int32_t handle = Open(pair);
        EXPECT_GE(handle, 1);
        EXPECT_NE(Close(handle), 0);
        return handle;
    }
    // The handle the next open gets after handle was opened and closed as the last entry.
    int32_t NextAfterClosing(int32_t handle) const {
        return calls.closeKeepsPlace ? handle + 1 : handle;
    }
    // The port is opened and closed again; the far end reads while the pieces go.
    void ExpectOneShotWriteArrivesWhole(std::size_t size) const {
        const PortPair pair(calls.kind);
        const int32_t before = OpenedAndClosed(pair);
        const std::string data = TestBytes(size);

        std::string received;
        std::thread printer([&] { received = pair.Receive(data.size(), 30s); });
        const int32_t result = calls.oneShot(api, pair.Name().c_str(),
                                             static_cast<uint32_t>(data.size()), data.data());
        printer.join();
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ArrivedWhole(received, data));
        EXPECT_EQ(pair.Receive(1, 100ms), "");

        // A parallel one-shot write leaves its entry behind, closed; a serial one leaves none.
        EXPECT_EQ(Close(0), 0);
        const int32_t after = Open(pair);
        EXPECT_EQ(after, calls.closeKeepsPlace ? before + 2 : before);
        EXPECT_NE(Close(after), 0);
    }
};

std::string KindName(const ::testing::TestParamInfo<PortCalls>& info) {
    return info.param.name;
}

TEST_P(PortTest, WrittenBytesArriveUnchanged) {
    const PortPair pair(calls.kind);
    const int32_t port = Open(pair);
    ASSERT_GE(port, 1);
    const std::string data = TestBytes(1000);
    EXPECT_EQ(Write(port, data), static_cast<int32_t>(data.size()));
    EXPECT_EQ(ReceiveAll(pair, data.size()), data);
    EXPECT_NE(Close(port), 0);
}

TEST_P(PortTest, WriteDropsInputNotYetRead) {
    const PortPair pair(calls.kind);
    const int32_t port = Open(pair);
    ASSERT_GE(port, 1);
    pair.Send("stale");
    pair.WaitForPortInput(5);
    EXPECT_EQ(Write(port, "Q"), 1);
    pair.Send("fresh");
    pair.WaitForPortInput(5);

    char buffer[16] = {};
    const int32_t got = calls.read(api, static_cast<uint32_t>(port), buffer, 5);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max(got, 0))), "fresh");
    EXPECT_EQ(ReceiveAll(pair, 1), "Q");
    EXPECT_NE(Close(port), 0);
}

TEST_P(PortTest, OpenPortCannotBeOpenedAgainUntilClosed) {
    MOX_SKIP_UNLESS_SHOWN(Need::ExclusiveOpens);
    const PortPair pair(calls.kind);
    const char* name = pair.Name().c_str();
    const int32_t first = calls.open(api, name);
    ASSERT_GE(first, 1);
    EXPECT_EQ(calls.open(api, name), calls.openFailed);
    EXPECT_EQ(calls.openRaw(api, name), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(calls.openOtherKind(api, name), -1);
    EXPECT_EQ(calls.oneShot(api, name, 1, "x"), calls.openFailed);
    EXPECT_NE(Close(first), 0);

    // The refused opens made no entries.
    const int32_t again = calls.open(api, name);
    EXPECT_EQ(again, NextAfterClosing(first));
    EXPECT_NE(Close(again), 0);
}

// The raw handle belongs to the caller: it works as any handle of the port and is in no table.
TEST_P(PortTest, RawOpenHandsOverAWorkingHandleAndMakesNoEntry) {
    const PortPair pair(calls.kind);
    const int32_t before = OpenedAndClosed(pair);

    const MoxOsHandle raw = calls.openRaw(api, pair.Name().c_str());
    ASSERT_NE(raw, MOX_INVALID_OS_HANDLE);
    EXPECT_TRUE(WriteToOsHandle(raw, "raw"));
    EXPECT_EQ(ReceiveAll(pair, 3), "raw");
    EXPECT_EQ(Close(0), 0) << "the raw open made an entry";
    EXPECT_TRUE(CloseOsHandle(raw));

    const int32_t after = Open(pair);
    EXPECT_EQ(after, NextAfterClosing(before));
    EXPECT_NE(Close(after), 0);
}

TEST_P(PortTest, NamesThatOpenNothingMakeNoEntry) {
    const PortPair pair(calls.kind);
    const int32_t before = OpenedAndClosed(pair);
    const std::uint8_t data[] = {0x1B, 0x40};
    for (const char* name : {MissingPortName(calls.kind), "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name != nullptr ? name : "null");
        EXPECT_EQ(calls.open(api, name), calls.openFailed);
        EXPECT_EQ(calls.openRaw(api, name), MOX_INVALID_OS_HANDLE);
        EXPECT_EQ(calls.oneShot(api, name, sizeof data, data), calls.openFailed);
    }
    const int32_t after = Open(pair);
    EXPECT_EQ(after, NextAfterClosing(before));
    EXPECT_NE(Close(after), 0);
}

TEST_P(PortTest, CallsWithHandlesThatNameNoOpenPortReturnZero) {
    std::uint8_t buffer[8] = {};
    auto expectRejected = [&](uint32_t handle) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(calls.read(api, handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(calls.write(api, handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(calls.close(api, handle), 0);
    };
    // An empty serial table, or a parallel one whose entries are all closed.
    for (const uint32_t handle : {0u, 0x10000u}) expectRejected(handle);

    const PortPair pair(calls.kind);
    const int32_t open = Open(pair);
    ASSERT_GE(open, 1);
    const auto next = static_cast<uint32_t>(open + 1);
    for (const uint32_t handle : {next, 0x10000u + next, 0xFFFFu}) expectRejected(handle);
    EXPECT_NE(Close(open), 0);
    expectRejected(static_cast<uint32_t>(open));
}

TEST_P(PortTest, OneShotWriteSendsTheBufferAndLeavesTheTableAsItWas) {
    ExpectOneShotWriteArrivesWhole(3000);
}

// Several pieces of 65535 bytes, and the close right after the last one. A pseudo-terminal still
// holds some of one piece when the next is written, as a USB-serial adapter does: a purge of
// unsent output before a write would show as lost bytes.
TEST_P(PortTest, OneShotWriteOfManyPiecesArrivesWhole) {
    ExpectOneShotWriteArrivesWhole(calls.kind == PairKind::Serial ? 200000 : 150000);
}

// A receipt as a point-of-sale program sends it: call after call on one open port.
TEST_P(PortTest, ConsecutiveWritesOnOnePortArriveByteForByte) {
    constexpr std::size_t Calls = 40, CallBytes = 4096;
    const std::string sent = TestBytes(Calls * CallBytes);
    const PortPair pair(calls.kind);
    const int32_t port = Open(pair);
    ASSERT_GE(port, 1);
    std::string received;
    std::thread printer([&] { received = pair.Receive(sent.size(), 30s); });
    for (std::size_t call = 0; call < Calls; ++call) {
        EXPECT_EQ(calls.write(api, static_cast<uint32_t>(port), sent.data() + call * CallBytes,
                              CallBytes),
                  static_cast<int32_t>(CallBytes))
            << "call " << call;
    }
    printer.join();
    EXPECT_TRUE(ArrivedWhole(received, sent));
    EXPECT_NE(Close(port), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PortTest, ::testing::Values(Serial, Parallel), KindName);

// ---- Read time-outs ----

struct ReadCase {
    const char* name;
    std::size_t waiting;  // bytes at the port before the read
    uint32_t asked;
    bool waitsForTimeout;
};

const ReadCase ReadCases[] = {
    {"AllThere", 200, 200, false},     {"MoreThereThanAsked", 300, 200, false},
    {"NoneThereOfOne", 0, 1, true},    {"NoneThereOfFive", 0, 5, true},
    {"NoneThereOfFifty", 0, 50, true}, {"NoneThereOfHundred", 0, 100, true},
    {"SomeThere", 3, 50, true},        {"TenThere", 10, 50, true},
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadTimeoutTest : public ConformanceTest,
                        public ::testing::WithParamInterface<std::tuple<PortCalls, ReadCase>> {};

TEST_P(ReadTimeoutTest, ReturnsWhenTheCountIsThereOrTheTimeoutPasses) {
    const auto& [calls, c] = GetParam();
    const PortPair pair(calls.kind);
    const int32_t port = calls.open(api, pair.Name().c_str());
    ASSERT_GE(port, 1);
    const std::string sent = TestBytes(c.waiting);
    pair.Send(sent);
    pair.WaitForPortInput(c.waiting);

    std::vector<char> buffer(c.asked);
    int32_t got = -1;
    const auto elapsed = DurationOf(
        [&] { got = calls.read(api, static_cast<uint32_t>(port), buffer.data(), c.asked); });

    const std::size_t expected = std::min<std::size_t>(c.waiting, c.asked);
    EXPECT_EQ(got, static_cast<int32_t>(expected));
    EXPECT_EQ(std::string(buffer.data(), expected), sent.substr(0, expected));
    const auto timeout = calls.readTimeout(c.asked);
    if (c.waitsForTimeout) {
        EXPECT_GE(elapsed, EarliestEnd(timeout));
        EXPECT_LT(elapsed, timeout + 2s);
    } else {
        EXPECT_LT(elapsed, timeout / 2);
    }
    EXPECT_NE(calls.close(api, static_cast<uint32_t>(port)), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTimeoutTest,
                         ::testing::Combine(::testing::Values(Serial, Parallel),
                                            ::testing::ValuesIn(ReadCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// ---- Serial only ----

using SerialPortTest = ConformanceTest;

TEST_F(SerialPortTest, OpenComWReportsBadSettingsAndMissingPorts) {
    const PortPair pair(PairKind::Serial);
    const char* port = pair.Name().c_str();
    struct Case {
        const char* name;
        uint32_t parity, byteSize, dtrControl, stopBits;
        int32_t result;
    };
    const Case cases[] = {
        {port, 9, 3, 1, 0, MOX_COM_BAD_BYTE_SIZE},
        {port, 0, 9, 1, 0, MOX_COM_BAD_BYTE_SIZE},
        {port, 5, 8, 1, 0, MOX_COM_BAD_PARITY},
        {port, 0, 8, 3, 0, MOX_COM_BAD_DTR_CONTROL},
        {port, 0, 8, 1, 3, MOX_COM_BAD_STOP_BITS},
        // Only the low 8 bits of a setting count.
        {port, 0x100, 0x108, 0x101, 0x100, 0},
        {MissingPortName(PairKind::Serial), 9, 3, 3, 3, MOX_COM_OPEN_FAILED},
        {"", 0, 8, 1, 0, MOX_COM_OPEN_FAILED},
        {nullptr, 0, 8, 1, 0, MOX_COM_OPEN_FAILED},
    };
    const std::uint8_t data[] = {0x1B, 0x40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        const int32_t opened =
            api.OpenComW(c.name, 9600, c.parity, c.byteSize, c.dtrControl, c.stopBits);
        if (c.result == 0) {
            EXPECT_EQ(opened, 1);
            EXPECT_NE(api.CloseCom(1), 0);
        } else {
            EXPECT_EQ(opened, c.result);
        }
        EXPECT_EQ(api.comportwrite(c.name, 9600, c.parity, c.byteSize, c.dtrControl, c.stopBits,
                                   sizeof data, data),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(ReceiveAll(pair, 2), "\x1B\x40");
        }
    }
    // None of them left an entry behind.
    EXPECT_EQ(api.CloseCom(0), 0);
}

// ---- Parallel only ----

using ParallelPortTest = ConformanceTest;

TEST_F(ParallelPortTest, ClosedEntriesKeepTheirPlace) {
    const PortPair printerA(PairKind::Parallel), printerB(PairKind::Parallel);
    const int32_t first = api.OpenLptW(printerA.Name().c_str());
    ASSERT_GE(first, 1);
    const int32_t second = api.OpenLptW(printerB.Name().c_str());
    ASSERT_EQ(second, first + 1);
    const auto firstHandle = static_cast<uint32_t>(first);
    const auto secondHandle = static_cast<uint32_t>(second);

    EXPECT_EQ(api.CloseLpt(firstHandle), 1);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(api.CloseLpt(firstHandle), 0);
    EXPECT_EQ(api.ReadLpt(firstHandle, buffer, sizeof buffer), 0);
    EXPECT_EQ(api.WriteLpt(firstHandle, "lost", 4), 0);

    // The second handle still names the second port.
    EXPECT_EQ(api.WriteLpt(secondHandle, "kept", 4), 4);
    EXPECT_EQ(ReceiveAll(printerB, 4), "kept");
    EXPECT_EQ(ReceiveAll(printerA, 0), "");

    // Handle 0 names the last entry, also once it is closed.
    EXPECT_EQ(api.CloseLpt(0), 1);
    EXPECT_EQ(api.CloseLpt(0), 0);
    EXPECT_EQ(api.WriteLpt(0, "lost", 4), 0);
    EXPECT_EQ(api.CloseLpt(secondHandle), 0);
    EXPECT_EQ(api.OpenLptW(MissingPortName(PairKind::Parallel)), MOX_LPT_OPEN_FAILED);
    const int32_t last = api.OpenLptW(printerA.Name().c_str());
    EXPECT_EQ(last, second + 1);
    EXPECT_EQ(api.CloseLpt(static_cast<uint32_t>(last)), 1);
}

TEST_F(ParallelPortTest, WriteToAStalledPrinterEndsAfterItsTimeout) {
    MOX_SKIP_UNLESS_SHOWN(Need::StalledPrinter);
    const PortPair pair(PairKind::Parallel);
    const int32_t port = api.OpenLptW(pair.Name().c_str());
    ASSERT_GE(port, 1);
    pair.StallPrinter();
    int32_t written = -1;
    const auto elapsed =
        DurationOf([&] { written = api.WriteLpt(static_cast<uint32_t>(port), "0123456789", 10); });
    EXPECT_LT(written, 10);
    EXPECT_GE(elapsed, EarliestEnd(2010ms));  // 1 ms per byte + 2000 ms
    EXPECT_LT(elapsed, 5000ms);
    EXPECT_EQ(api.CloseLpt(static_cast<uint32_t>(port)), 1);
}

}  // namespace
}  // namespace mox::conformance
