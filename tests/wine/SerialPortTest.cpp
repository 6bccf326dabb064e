// Serial ports under Wine, where only Windows shows: COM names of ten and up, the settings a port
// holds after the library set them, and unloading. The behaviour both binaries share is in
// tests/conformance.
//
// Wine does not enforce exclusive opens of devices: a second open of a port that the library
// holds succeeds here, while it fails on Windows. The tests rely on that only to look at a
// port's settings from outside, and assert nothing about exclusivity.

#include <cstdint>
#include <utility>
#include <vector>

#include "ComPorts.h"
#include "MoxDll.h"
#include "RawPorts.h"

namespace {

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

// COM10 and up: OpenComW adds the \\.\ prefix they need.
TEST_F(SerialPortTest, LongComNamesOpenWithoutTheirPrefix) {
    const std::vector<std::uint8_t> sent = TestBytes(1000);
    const std::int32_t writer = OpenPort(LongNamePair.local);
    const std::int32_t reader = OpenPort(LongNamePair.remote);
    ASSERT_EQ(writer, 1);
    ASSERT_EQ(reader, 2);

    EXPECT_EQ(api.WriteCom(writer, sent.data(), static_cast<std::uint32_t>(sent.size())),
              static_cast<std::int32_t>(sent.size()));
    EXPECT_EQ(ReadThroughLibrary(reader, sent.size()), sent);
    EXPECT_EQ(api.OpenComW(LongNamePair.local, Baud, NoParity, 9, DtrOn, OneStopBit),
              MOX_COM_BAD_BYTE_SIZE);

    EXPECT_NE(api.CloseCom(reader), 0);
    EXPECT_NE(api.CloseCom(writer), 0);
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
