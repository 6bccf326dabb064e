// Parallel ports under Wine, where only Windows shows: the device namespace name and the
// time-outs a port holds after the library set them. LPT names of the prefix are linked by
// run-wine-tests.sh to the two ends of one pseudo-terminal pair; the behaviour both binaries
// share is in tests/conformance.
//
// Wine treats a terminal behind an LPT name as a comm device, so the time-outs and purges the
// library asks for take effect and are checked here. Were they refused, the library would go on
// all the same: it ignores their results.

#include <cstdint>
#include <vector>

#include "MoxDll.h"
#include "RawPorts.h"

namespace {

// The names run-wine-tests.sh links.
constexpr const char* PrinterPort = "LPT1";
constexpr const char* PrinterSide = "LPT2";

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

// The device namespace form of the name opens the same port.
TEST_F(ParallelPortTest, DeviceNamespaceNameReachesTheOtherEnd) {
    const std::vector<std::uint8_t> sent = TestBytes(1000);
    const std::int32_t writer = api.OpenLptW("\\\\.\\LPT1");
    const std::int32_t reader = api.OpenLptW(PrinterSide);
    ASSERT_EQ(writer, 1);
    ASSERT_EQ(reader, 2);
    EXPECT_EQ(api.WriteLpt(writer, sent.data(), static_cast<std::uint32_t>(sent.size())),
              static_cast<std::int32_t>(sent.size()));
    EXPECT_EQ(ReadThroughLibrary(reader, sent.size()), sent);
    EXPECT_EQ(api.CloseLpt(reader), 1);
    EXPECT_EQ(api.CloseLpt(writer), 1);
}

TEST_F(ParallelPortTest, OpenLptAHandsOverThePortWithTheParallelTimeOuts) {
    const HANDLE port = reinterpret_cast<HANDLE>(api.OpenLptA(PrinterPort));
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 20u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 20u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 1u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 2000u);
    EXPECT_TRUE(CloseHandle(port));
}

}  // namespace
