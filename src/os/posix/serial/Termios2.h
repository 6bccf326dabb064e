#pragma once
// A terminal's line through termios2: one ioctl reads or writes all of it, the rate as a plain
// number whether it is standard or not. Apart from the rest of the line settings because
// <asm/termbits.h> cannot share a file with <termios.h>; the flag values are the kernel's, which
// <termios.h> shares.

#include <cstdint>

namespace mox::platform::posix {

// What a DCB is read from.
struct TerminalLine {
    std::uint32_t inputFlags = 0;
    std::uint32_t controlFlags = 0;
    unsigned char startCharacter = 0;
    unsigned char stopCharacter = 0;
    // The output rate, in bits per second.
    std::uint32_t bitsPerSecond = 0;
};

// false with errno set.
bool ReadTerminalLine(int fd, TerminalLine& line) noexcept;

// A raw line (as cfmakeraw makes it) without flow control or parity checking, its receiver on
// and its modem status ignored, with the character size, parity and stop bits of
// characterFlags (CSIZE, PARENB, PARODD, CMSPAR, CSTOPB) and the rate both ways. false with
// errno set when the driver refuses.
bool SetRawTerminalLine(int fd, std::uint32_t characterFlags, std::uint32_t bitsPerSecond) noexcept;

}  // namespace mox::platform::posix
