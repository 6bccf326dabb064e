#include "os/posix/serial/Termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace mox::platform::posix {

namespace {

struct StandardRate {
    std::uint32_t bitsPerSecond;
    unsigned int code;
};

constexpr StandardRate StandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The B code of a standard rate, which readers of the line through termios see as its speed;
// BOTHER for any other.
unsigned int RateCode(std::uint32_t bitsPerSecond) noexcept {
    for (const StandardRate& rate : StandardRates) {
        if (rate.bitsPerSecond == bitsPerSecond) return rate.code;
    }
    return BOTHER;
}

}  // namespace

bool ReadTerminalLine(int fd, TerminalLine& line) noexcept {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    line.inputFlags = settings.c_iflag;
    line.controlFlags = settings.c_cflag;
    line.startCharacter = settings.c_cc[VSTART];
    line.stopCharacter = settings.c_cc[VSTOP];
    line.bitsPerSecond = settings.c_ospeed;
    return true;
}

bool SetRawTerminalLine(int fd, std::uint32_t characterFlags,
                        std::uint32_t bitsPerSecond) noexcept {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    // What cfmakeraw clears, and the flow control and parity checking besides.
    settings.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The rate both ways: no input rate of its own (CIBAUD 0).
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    settings.c_cflag |= characterFlags | CLOCAL | CREAD | RateCode(bitsPerSecond);
    settings.c_ispeed = bitsPerSecond;
    settings.c_ospeed = bitsPerSecond;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace mox::platform::posix
