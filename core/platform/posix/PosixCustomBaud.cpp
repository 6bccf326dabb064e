/*
 * Reads and sets a terminal's rate as an integer with the TCGETS2 and TCSETS2 ioctls, leaving its
 * other settings as they are.
 */
#include "core/platform/posix/PosixCustomBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace mox::platform::posix {

bool SetBaudRateNumber(int fd, std::uint32_t rate) noexcept {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    // The old speed codes go first, for output and, shifted by IBSHIFT, for input; left in, they
    // would mix with BOTHER.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

bool ReadBaudRateNumber(int fd, std::uint32_t& rate) noexcept {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    rate = settings.c_ospeed;
    return true;
}

}  // namespace mox::platform::posix
