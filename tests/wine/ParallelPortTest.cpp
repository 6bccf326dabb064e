// Parallel ports under Wine: LPT names of the prefix, linked by run-wine-tests.sh to the two
// ends of one pseudo-terminal pair, so that what the library writes on one arrives on the other.
//
// Wine treats a terminal behind an LPT name as a comm device, so the time-outs and purges the
// library asks for take effect and are checked here. Were they refused, the library would go on
// all the same: it ignores their results.

#include <chrono>
#include <cstdint>
#include <future>
#include <vector>

#include "MoxDll.h"
#include "RawPorts.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The names run-wine-tests.sh links; nothing stands behind the third.
constexpr const char* PrinterPort = "LPT1";
constexpr const char* PrinterSide = "LPT2";
constexpr const char* MissingLptPort = "LPT3";

class ParallelPortTest : public MoxDllTest {
  protected:
    std::vector<std::uint8_t> ReadThroughLibrary(std::int32_t handle, std::size_t count) {
        return ReadUpTo(count, [&](std::uint8_t* destination, std::size_t wanted) {
            const std::int32_t got = api.ReadLpt(static_cast<std::uint32_t>(handle), destination,
                                                 static_cast<std::uint32_t>(wanted));
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
        });
    }
};

TEST_F(ParallelPortTest, WriteLptReachesTheOtherEnd) {
    const std::vector<std::uint8_t> sent = TestBytes(1000);
    for (const char* name : {PrinterPort, "\\\\.\\LPT1"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Reload());
        const std::int32_t writer = api.OpenLptW(name);
        const std::int32_t reader = api.OpenLptW(PrinterSide);
        ASSERT_EQ(writer, 1);
        ASSERT_EQ(reader, 2);
        EXPECT_EQ(api.WriteLpt(writer, sent.data(), static_cast<std::uint32_t>(sent.size())),
                  static_cast<std::int32_t>(sent.size()));
        EXPECT_EQ(ReadThroughLibrary(reader, sent.size()), sent);
        EXPECT_EQ(api.CloseLpt(reader), 1);
        EXPECT_EQ(api.CloseLpt(writer), 1);
    }
}

TEST_F(ParallelPortTest, ReadLptWaits20msPerByteAskedForPlus20) {
    const std::int32_t handle = api.OpenLptW(PrinterSide);
    ASSERT_EQ(handle, 1);
    std::vector<std::uint8_t> buffer(50);
    for (const std::uint32_t count : {1u, 50u}) {
        SCOPED_TRACE(count);
        const double expected = 20.0 * count + 20;
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(api.ReadLpt(handle, buffer.data(), count), 0);
        const double elapsed = Milliseconds(Clock::now() - start).count();
        EXPECT_GE(elapsed, expected * 0.75);
        EXPECT_LE(elapsed, expected + 2000);
    }
    EXPECT_EQ(api.CloseLpt(handle), 1);
}

TEST_F(ParallelPortTest, WriteLptDropsInputNotYetRead) {
    const std::int32_t port = api.OpenLptW(PrinterPort);
    const std::int32_t printer = api.OpenLptW(PrinterSide);
    ASSERT_EQ(printer, 2);
    ASSERT_EQ(api.WriteLpt(printer, "stale", 5), 5);
    Sleep(200);  // until it has crossed to the port
    ASSERT_EQ(api.WriteLpt(port, "Q", 1), 1);
    Sleep(200);
    // Read before the printer's own write, which drops the printer's unread input in turn.
    EXPECT_EQ(ReadThroughLibrary(printer, 1), std::vector<std::uint8_t>{'Q'});
    ASSERT_EQ(api.WriteLpt(printer, "fresh", 5), 5);

    EXPECT_EQ(ReadThroughLibrary(port, 5), (std::vector<std::uint8_t>{'f', 'r', 'e', 's', 'h'}));
    EXPECT_EQ(api.CloseLpt(printer), 1);
    EXPECT_EQ(api.CloseLpt(port), 1);
}

TEST_F(ParallelPortTest, ClosedEntriesKeepTheirPlace) {
    const std::int32_t first = api.OpenLptW(PrinterSide);
    const std::int32_t second = api.OpenLptW(PrinterPort);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(second, 2);

    EXPECT_EQ(api.CloseLpt(1), 1);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(api.CloseLpt(1), 0);
    EXPECT_EQ(api.ReadLpt(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(api.WriteLpt(1, "lost", 4), 0);

    // Handle 2 still names the second port: its bytes arrive at the other end.
    EXPECT_EQ(api.WriteLpt(2, "kept", 4), 4);
    const std::int32_t other = api.OpenLptW(PrinterSide);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(ReadThroughLibrary(other, 4), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));

    // Handle 0 names the last entry, also once it is closed.
    EXPECT_EQ(api.CloseLpt(0), 1);
    EXPECT_EQ(api.CloseLpt(0), 0);
    EXPECT_EQ(api.WriteLpt(0, "lost", 4), 0);
    EXPECT_EQ(api.CloseLpt(2), 1);
    EXPECT_EQ(api.OpenLptW(MissingLptPort), MOX_LPT_OPEN_FAILED);
    const std::int32_t last = api.OpenLptW(PrinterPort);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(api.CloseLpt(last), 1);
}

// The printer side is read on a handle of the test's own, from a second thread.
TEST_F(ParallelPortTest, LptportwriteSendsTheBufferAndLeavesAClosedEntry) {
    ASSERT_EQ(api.OpenLptW(PrinterSide), 1);
    ASSERT_EQ(api.CloseLpt(1), 1);
    const HANDLE reader = reinterpret_cast<HANDLE>(api.OpenLptA(PrinterSide));
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader gives up half a second after the bytes stop.
    COMMTIMEOUTS readerTimeouts{0, 0, 500, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(reader, &readerTimeouts));
    const std::vector<std::uint8_t> sent = TestBytes(3000);

    auto arriving = std::async(std::launch::async, ReadFromRawPort, reader, sent.size());
    EXPECT_EQ(api.Lptportwrite(PrinterPort, static_cast<std::uint32_t>(sent.size()), sent.data()),
              0);
    EXPECT_EQ(arriving.get(), sent);
    EXPECT_TRUE(CloseHandle(reader));

    EXPECT_EQ(api.CloseLpt(2), 0);  // the one-shot write's entry, closed
    const std::int32_t next = api.OpenLptW(PrinterPort);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(api.CloseLpt(next), 1);
}

TEST_F(ParallelPortTest, UnopenablePortsMakeNoEntry) {
    const std::uint8_t data[] = {0x1B, 0x40};
    for (const char* name : {MissingLptPort, "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(api.OpenLptW(name), MOX_LPT_OPEN_FAILED);
        EXPECT_EQ(api.Lptportwrite(name, sizeof data, data), MOX_LPT_OPEN_FAILED);
        EXPECT_EQ(reinterpret_cast<HANDLE>(api.OpenLptA(name)), INVALID_HANDLE_VALUE);
    }
    const std::int32_t handle = api.OpenLptW(PrinterPort);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(api.CloseLpt(handle), 1);
}

TEST_F(ParallelPortTest, OpenLptAHandsOverThePortAndMakesNoEntry) {
    const HANDLE port = reinterpret_cast<HANDLE>(api.OpenLptA(PrinterPort));
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 20u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 20u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 2000u);

    const std::int32_t reader = api.OpenLptW(PrinterSide);
    EXPECT_EQ(reader, 1);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(port, "raw", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(ReadThroughLibrary(reader, 3), (std::vector<std::uint8_t>{'r', 'a', 'w'}));
    EXPECT_EQ(api.CloseLpt(reader), 1);
    EXPECT_TRUE(CloseHandle(port));
}

TEST_F(ParallelPortTest, CallsWithHandlesThatNameNoPortReturnZero) {
    std::uint8_t buffer[8] = {};
    for (const std::uint32_t handle : {0u, 1u, 0x10000u}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(api.ReadLpt(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(api.WriteLpt(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(api.CloseLpt(handle), 0);
    }
}

}  // namespace
