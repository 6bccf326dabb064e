// Serial ports under Wine: real COM devices of the prefix, each end of a pseudo-terminal pair.
//
// Wine does not enforce exclusive opens of devices: a second open of a port that the library
// holds succeeds here, while it fails on Windows. The tests rely on that only to look at a
// port's settings from outside, and assert nothing about exclusivity.

#include <chrono>
#include <cstdint>
#include <future>
#include <utility>
#include <vector>

#include "ComPorts.h"
#include "MoxDll.h"
#include "RawPorts.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::uint32_t Baud = 9600;
constexpr std::uint32_t NoParity = 0, EightBits = 8, DtrOn = 1, OneStopBit = 0;

// A handle of the caller's own, closed at the end of the scope.
class RawHandle {
  public:
    explicit RawHandle(HANDLE handle) : handle_(handle) {}
    RawHandle(const RawHandle&) = delete;
    RawHandle& operator=(const RawHandle&) = delete;
    ~RawHandle() {
        if (IsOpen()) CloseHandle(handle_);
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    // The close result, for the tests that check it.
    BOOL Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

  private:
    HANDLE handle_;
};

// The serial ports this process holds open, found by trying every small handle value.
int CountSerialPortHandles() {
    int count = 0;
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        DCB state{};
        state.DCBlength = sizeof state;
        if (GetCommState(reinterpret_cast<HANDLE>(value), &state)) ++count;
    }
    return count;
}

class SerialPortTest : public MoxDllTest {
  protected:
    std::int32_t OpenPort(const char* name) {
        return api.OpenComW(name, Baud, NoParity, EightBits, DtrOn, OneStopBit);
    }

    std::vector<std::uint8_t> ReadThroughLibrary(std::int32_t handle, std::size_t count) {
        return ReadUpTo(count, [&](std::uint8_t* destination, std::size_t wanted) {
            const std::int32_t got = api.ReadCom(static_cast<std::uint32_t>(handle), destination,
                                                 static_cast<std::uint32_t>(wanted));
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
        });
    }
};

TEST_F(SerialPortTest, WriteComReachesTheOtherEndByteForByte) {
    const std::vector<std::uint8_t> sent = TestBytes(1000);
    for (const ComPair& pair : {ShortNamePair, LongNamePair}) {
        SCOPED_TRACE(pair.local);
        const std::int32_t writer = OpenPort(pair.local);
        const std::int32_t reader = OpenPort(pair.remote);
        ASSERT_EQ(writer, 1);
        ASSERT_EQ(reader, 2);

        EXPECT_EQ(api.WriteCom(writer, sent.data(), static_cast<std::uint32_t>(sent.size())),
                  static_cast<std::int32_t>(sent.size()));
        EXPECT_EQ(ReadThroughLibrary(reader, sent.size()), sent);

        EXPECT_NE(api.CloseCom(reader), 0);
        EXPECT_NE(api.CloseCom(writer), 0);
    }
}

TEST_F(SerialPortTest, ReadComWaits20msPlus2msPerByteAskedFor) {
    const std::int32_t handle = OpenPort(ShortNamePair.remote);
    ASSERT_EQ(handle, 1);
    std::vector<std::uint8_t> buffer(500);
    for (const std::uint32_t count : {1u, 100u, 500u}) {
        SCOPED_TRACE(count);
        const double expected = 20 + 2.0 * count;
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(api.ReadCom(handle, buffer.data(), count), 0);
        const double elapsed = Milliseconds(Clock::now() - start).count();
        EXPECT_GE(elapsed, expected * 0.75);
        EXPECT_LE(elapsed, expected + 2000);
    }
    EXPECT_NE(api.CloseCom(handle), 0);
}

TEST_F(SerialPortTest, ReadComReturnsWhatArrivedWhenTheTimeOutEnds) {
    const std::int32_t writer = OpenPort(ShortNamePair.local);
    const std::int32_t reader = OpenPort(ShortNamePair.remote);
    ASSERT_EQ(reader, 2);
    const std::vector<std::uint8_t> sent = TestBytes(10);
    ASSERT_EQ(api.WriteCom(writer, sent.data(), 10), 10);
    Sleep(100);

    std::vector<std::uint8_t> received(100);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(api.ReadCom(reader, received.data(), 100), 10);
    const double elapsed = Milliseconds(Clock::now() - start).count();
    received.resize(10);
    EXPECT_EQ(received, sent);
    EXPECT_GE(elapsed, 220 * 0.75);
    EXPECT_LE(elapsed, 220 + 2000);

    EXPECT_NE(api.CloseCom(reader), 0);
    EXPECT_NE(api.CloseCom(writer), 0);
}

// 200000 bytes take four pieces of at most 65535, read as they come on the other end. A
// pseudo-terminal still holds a few kilobytes of one piece when the next is written: all of it
// arrives, byte for byte.
TEST_F(SerialPortTest, ComportwriteSendsEveryPieceAndLeavesOtherEntriesAlone) {
    ASSERT_EQ(OpenPort(LongNamePair.remote), 1);
    RawHandle reader{reinterpret_cast<HANDLE>(api.OpenComA(ShortNamePair.remote, Baud))};
    ASSERT_TRUE(reader.IsOpen());
    // The reader gives up half a second after the bytes stop.
    COMMTIMEOUTS readerTimeouts{0, 0, 500, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(reader.Get(), &readerTimeouts));
    const std::vector<std::uint8_t> sent = TestBytes(200000);

    auto arriving = std::async(std::launch::async, ReadFromRawPort, reader.Get(), sent.size());
    EXPECT_EQ(api.comportwrite(ShortNamePair.local, Baud, NoParity, EightBits, DtrOn, OneStopBit,
                               static_cast<std::uint32_t>(sent.size()), sent.data()),
              0);
    EXPECT_EQ(arriving.get(), sent);

    // The one-shot entry is gone, the one before it is still there.
    EXPECT_EQ(OpenPort(LongNamePair.local), 2);
    EXPECT_NE(api.CloseCom(2), 0);
    EXPECT_NE(api.CloseCom(1), 0);
    EXPECT_EQ(api.CloseCom(1), 0);
}

// A pseudo-terminal keeps 8 data bits and no parity whatever it is asked for, so only the
// speed, the stop bits and the flow control can be read back.
TEST_F(SerialPortTest, OpenComWSettingsReachThePort) {
    struct Case {
        std::uint32_t baud, parity, byteSize, stopBits;
    };
    const Case cases[] = {
        {4800, EVENPARITY, 7, TWOSTOPBITS},
        {19200, ODDPARITY, 8, ONESTOPBIT},
        {115200, MARKPARITY, 6, TWOSTOPBITS},
        {2400, NOPARITY, 5, ONESTOPBIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        const std::int32_t handle =
            api.OpenComW(ShortNamePair.local, c.baud, c.parity, c.byteSize, DtrOn, c.stopBits);
        ASSERT_EQ(handle, 1);
        // A second open, which Wine allows, to read back what the library set.
        RawHandle observer{CreateFileA(ShortNamePair.local, GENERIC_READ | GENERIC_WRITE, 0,
                                       nullptr, OPEN_EXISTING, 0, nullptr)};
        ASSERT_TRUE(observer.IsOpen());
        DCB state{};
        state.DCBlength = sizeof state;
        ASSERT_TRUE(GetCommState(observer.Get(), &state));
        EXPECT_EQ(state.BaudRate, c.baud);
        EXPECT_EQ(state.StopBits, c.stopBits);
        EXPECT_FALSE(state.fOutX);
        EXPECT_FALSE(state.fInX);
        EXPECT_FALSE(state.fOutxCtsFlow);
        EXPECT_NE(api.CloseCom(handle), 0);
    }
}

// The raw handle belongs to the caller; COM10 and up open only under their \\.\ name.
TEST_F(SerialPortTest, OpenComAHandsOverAnOpenPortAtEightNoneOne) {
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"COM5", true},   {"\\\\.\\COM5", true}, {"\\\\.\\COM12", true},
        {"COM12", false}, {"COM9", false},       {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHandle port{reinterpret_cast<HANDLE>(api.OpenComA(c.name, 19200))};
        ASSERT_EQ(port.IsOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(port.Get(), INVALID_HANDLE_VALUE);
            continue;
        }
        COMMTIMEOUTS timeouts{};
        ASSERT_TRUE(GetCommTimeouts(port.Get(), &timeouts));
        EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
        EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 2u);
        EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 20u);
        EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);
        DCB state{};
        state.DCBlength = sizeof state;
        ASSERT_TRUE(GetCommState(port.Get(), &state));
        EXPECT_EQ(state.BaudRate, 19200u);
        EXPECT_EQ(state.ByteSize, 8);
        EXPECT_EQ(state.Parity, NOPARITY);
        EXPECT_EQ(state.StopBits, ONESTOPBIT);
        EXPECT_TRUE(port.Close());
    }
}

TEST_F(SerialPortTest, OpenComWReportsBadSettingsAndMissingPorts) {
    struct Case {
        const char* name;
        std::uint32_t parity, byteSize, dtrControl, stopBits;
        std::int32_t result;
    };
    const Case cases[] = {
        {ShortNamePair.local, 9, 3, DtrOn, OneStopBit, MOX_COM_BAD_BYTE_SIZE},
        {ShortNamePair.local, 5, EightBits, DtrOn, OneStopBit, MOX_COM_BAD_PARITY},
        {ShortNamePair.local, NoParity, EightBits, 3, OneStopBit, MOX_COM_BAD_DTR_CONTROL},
        {ShortNamePair.local, NoParity, EightBits, DtrOn, 3, MOX_COM_BAD_STOP_BITS},
        {LongNamePair.local, NoParity, 9, DtrOn, OneStopBit, MOX_COM_BAD_BYTE_SIZE},
        {MissingComPort, 9, 3, 3, 3, MOX_COM_OPEN_FAILED},
        {"", NoParity, EightBits, DtrOn, OneStopBit, MOX_COM_OPEN_FAILED},
        {nullptr, NoParity, EightBits, DtrOn, OneStopBit, MOX_COM_OPEN_FAILED},
    };
    const std::uint8_t data[] = {0x1B, 0x40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(api.OpenComW(c.name, Baud, c.parity, c.byteSize, c.dtrControl, c.stopBits),
                  c.result);
        EXPECT_EQ(api.comportwrite(c.name, Baud, c.parity, c.byteSize, c.dtrControl, c.stopBits,
                                   sizeof data, data),
                  c.result);
    }
    // None of them left an entry behind.
    const std::int32_t handle = OpenPort(ShortNamePair.local);
    EXPECT_EQ(handle, 1);
    EXPECT_NE(api.CloseCom(handle), 0);
}

TEST_F(SerialPortTest, CallsWithHandlesThatNameNoPortReturnZero) {
    std::uint8_t buffer[8] = {};
    auto expectRejected = [&](std::uint32_t handle) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(api.ReadCom(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(api.WriteCom(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(api.CloseCom(handle), 0);
    };
    for (const std::uint32_t handle : {0u, 1u, 0x10000u}) expectRejected(handle);

    const std::int32_t open = OpenPort(ShortNamePair.local);
    ASSERT_EQ(open, 1);
    for (const std::uint32_t handle : {2u, 0x10002u, 0xFFFFu}) expectRejected(handle);
    EXPECT_NE(api.CloseCom(open), 0);
    expectRejected(1);
}

TEST_F(SerialPortTest, UnloadingClosesNoPortAndReloadingStartsWithEmptyTables) {
    const int heldBefore = CountSerialPortHandles();
    ASSERT_EQ(OpenPort(ShortNamePair.local), 1);
    ASSERT_EQ(OpenPort(ShortNamePair.remote), 2);
    ASSERT_EQ(CountSerialPortHandles(), heldBefore + 2);

    ASSERT_NO_FATAL_FAILURE(Reload());
    EXPECT_EQ(CountSerialPortHandles(), heldBefore + 2);
    const std::int32_t handle = OpenPort(LongNamePair.local);
    EXPECT_EQ(handle, 1);
    EXPECT_NE(api.CloseCom(handle), 0);
}

}  // namespace
