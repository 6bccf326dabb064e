// The termios of a pseudo-terminal after OpenComW and OpenComA: the rate, character format and a
// raw line without flow control, as the line settings asked.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>

#include "tests/integration/LibraryTest.h"
#include "tests/support/LineRate.h"
#include "tests/support/PseudoTerminal.h"

namespace mox::test {
namespace {

// Runs the library's open calls on the port side of a pseudo-terminal, then reads the termios back
// through the test's own descriptor and compares it flag by flag. One LineCase row supplies both
// the arguments of OpenComW and the flags to expect. The two parameterised suites differ in
// outcome: accepted settings must show in the termios, refused ones must leave it as it was.
struct LineCase {
    const char* name;
    std::uint32_t baudRate;
    std::uint32_t parity;  // none, odd, even, mark, space
    std::uint32_t byteSize;
    std::uint32_t stopBits;  // 1, 1.5, 2
};

// Linux pseudo-terminals force 8 data bits without parity; the rest of the format they keep.
bool PseudoTerminalsKeepCharacterFormat() {
    const PseudoTerminal probe;
    termios settings = probe.PortSettings();
    // CSIZE is a field of several bits, so it is cleared before CS7 goes in; otherwise old size
    // bits would mix with the new ones.
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB;
    tcsetattr(probe.PortDescriptor(), TCSANOW, &settings);
    // Only reading back tells: tcsetattr succeeds when it could make any of the changes, not all
    // of them.
    settings = probe.PortSettings();
    return (settings.c_cflag & CSIZE) == CS7 && (settings.c_cflag & PARENB) != 0;
}

// The table starts at 5 bits: 7 gives index 2, CS7. The caller must pass 5 to 8, as the index is
// not checked.
tcflag_t CharacterSizeFlag(std::uint32_t byteSize) {
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    return sizes[byteSize - 5];
}

class SerialLineSettingsTest : public LibraryTest, public ::testing::WithParamInterface<LineCase> {
  protected:
    PseudoTerminal line_;
};

TEST_P(SerialLineSettingsTest, TermiosMatchesTheLineSettings) {
    const LineCase& c = GetParam();
    const int32_t port =
        OpenComW(line_.PortPath().c_str(), c.baudRate, c.parity, c.byteSize, 1, c.stopBits);
    ASSERT_EQ(port, 1);
    const termios settings = line_.PortSettings();
    const tcflag_t cflag = settings.c_cflag;

    // The rate is compared as a number, since 12345 and 250000 have no B constant.
    EXPECT_EQ(OutputRateOf(line_.PortDescriptor()), c.baudRate);
    // CSTOPB is a single bit, so 1.5 and 2 stop bits both expect it set.
    EXPECT_EQ((cflag & CSTOPB) != 0, c.stopBits != 0);
    // Mark shares PARODD with odd parity, and CMSPAR tells them apart: 3 expects both flags, 4
    // expects CMSPAR alone.
    EXPECT_EQ((cflag & PARODD) != 0, c.parity == 1 || c.parity == 3);
    EXPECT_EQ((cflag & CMSPAR) != 0, c.parity == 3 || c.parity == 4);
    // Static, so the probe runs once, at the first case, and the later ones reuse its answer.
    static const bool formatKept = PseudoTerminalsKeepCharacterFormat();
    if (formatKept) {
        EXPECT_EQ(cflag & CSIZE, CharacterSizeFlag(c.byteSize));
        EXPECT_EQ((cflag & PARENB) != 0, c.parity != 0);
    }

    EXPECT_EQ(cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(cflag & CRTSCTS, 0u);
    // Any of these input flags would swallow or change bytes: XON and XOFF, line ends, or the
    // eighth bit.
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_NE(CloseCom(port), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialLineSettingsTest,
                         ::testing::Values(LineCase{"Rate9600_8N1", 9600, 0, 8, 0},
                                           LineCase{"Rate115200_7E1", 115200, 2, 7, 0},
                                           LineCase{"Rate1200_6O2", 1200, 1, 6, 2},
                                           LineCase{"Rate38400_8M1", 38400, 3, 8, 0},
                                           LineCase{"Rate4800_5S1Half", 4800, 4, 5, 1},
                                           LineCase{"Custom12345_8N2", 12345, 0, 8, 2},
                                           LineCase{"Custom250000_8E1", 250000, 2, 8, 0}),
                         [](const auto& info) { return info.param.name; });

// The port's own check refuses these, yet the open goes on with the line as it was.
class RefusedLineSettingsTest : public LibraryTest, public ::testing::WithParamInterface<LineCase> {
  protected:
    PseudoTerminal line_;
};

TEST_P(RefusedLineSettingsTest, PortOpensWithTheLineUnchanged) {
    const LineCase& c = GetParam();
    const termios before = line_.PortSettings();
    const int32_t port =
        OpenComW(line_.PortPath().c_str(), c.baudRate, c.parity, c.byteSize, 1, c.stopBits);
    ASSERT_EQ(port, 1);
    const termios after = line_.PortSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // On Linux c_cflag also carries the rate bits, so this covers the rate as well as the format.
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(WriteCom(port, "x", 1), 1);
    EXPECT_NE(CloseCom(port), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLineSettingsTest,
                         ::testing::Values(LineCase{"BaudRateZero", 0, 0, 8, 0},
                                           LineCase{"FourDataBits", 9600, 0, 4, 0}),
                         [](const auto& info) { return info.param.name; });

// The descriptor belongs to the caller, who expects the blocking reads and writes of Windows on
// a raw line at the rate asked.
TEST(OpenComATest, HandsOverABlockingRawDescriptorAtTheRateAsked) {
    const PseudoTerminal line;
    const MoxOsHandle fd = OpenComA(line.PortPath().c_str(), 19200);
    // Descriptors 0 to 2 are the standard streams, so a new one starts at 3.
    ASSERT_GE(fd, 3);
    const int descriptor = static_cast<int>(fd);
    EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
    // The termios belongs to the terminal, not to a descriptor, so the test's own descriptor shows
    // what OpenComA set.
    EXPECT_EQ(OutputRateOf(line.PortDescriptor()), 19200u);
    const termios settings = line.PortSettings();
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_lflag & ICANON, 0u);
    EXPECT_EQ(close(descriptor), 0);
}

}  // namespace
}  // namespace mox::test
