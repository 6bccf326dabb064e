// GetCommState and SetCommState as termios: a raw line at the rate, character size, parity and
// stop bits of the DCB, without flow control.

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "core/Platform.h"
#include "core/platform/posix/PosixCustomBaud.h"
#include "core/platform/posix/PosixErrors.h"
#include "core/platform/posix/PosixHandleRecords.h"

namespace mox::platform {

namespace {

using namespace posix;

// Values of fRtsControl: GetCommState reports the handshake value for a line with CRTSCTS, while
// SetCommState raises RTS for RtsControlEnable alone.
constexpr Dword RtsControlDisable = 0;
constexpr Dword RtsControlEnable = 1;
constexpr Dword RtsControlHandshake = 2;

struct StandardRate {
    std::uint32_t bitsPerSecond;
    speed_t speed;
};

// Rates that have a termios code of their own. Any other, such as 250000, is not found here and
// goes through SetBaudRateNumber instead.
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

std::optional<speed_t> StandardSpeed(std::uint32_t bitsPerSecond) noexcept {
    for (const StandardRate& rate : StandardRates) {
        if (rate.bitsPerSecond == bitsPerSecond) return rate.speed;
    }
    return std::nullopt;
}

// termios has no size below five bits, so a byteSize of 4 gives nothing and SetCommState answers
// ErrorInvalidParameter.
std::optional<tcflag_t> CharacterSizeFlags(std::uint8_t byteSize) noexcept {
    switch (byteSize) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> ParityFlags(std::uint8_t parity) noexcept {
    switch (parity) {
        case NoParity:
            return tcflag_t{0};
        case OddParity:
            return PARENB | PARODD;
        case EvenParity:
            return PARENB;
        case MarkParity:
            // CMSPAR makes the parity bit constant, and PARODD then picks its value: 1 with it
            // (mark), 0 without it (space).
            return PARENB | PARODD | CMSPAR;
        case SpaceParity:
            return PARENB | CMSPAR;
        default:
            return std::nullopt;
    }
}

// CSTOPB gives 1.5 stop bits at 5 data bits and 2 otherwise, as the UART decides.
std::optional<tcflag_t> StopBitFlags(std::uint8_t stopBits) noexcept {
    switch (stopBits) {
        case OneStopBit:
            return tcflag_t{0};
        case One5StopBits:
        case TwoStopBits:
            return CSTOPB;
        default:
            return std::nullopt;
    }
}

std::uint8_t ByteSizeOf(tcflag_t cflag) noexcept {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

// The reverse of ParityFlags. PARENB is tested first because PARODD and CMSPAR mean nothing while
// parity is off.
std::uint8_t ParityOf(tcflag_t cflag) noexcept {
    if ((cflag & PARENB) == 0) return NoParity;
    const bool odd = (cflag & PARODD) != 0;
    if ((cflag & CMSPAR) != 0) return odd ? MarkParity : SpaceParity;
    return odd ? OddParity : EvenParity;
}

// Lines without modem control, pseudo-terminals among them, refuse this; they have no line to
// set.
void SetModemLine(int fd, int line, bool on) noexcept {
    // TIOCMBIS and TIOCMBIC touch only the bits given in line, so setting DTR leaves RTS as it was
    // and the other way round.
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

Bool GetCommState(OsHandle file, Dcb* dcb) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if (dcb == nullptr) return FailWith(ErrorInvalidParameter);
    termios line{};
    if (tcgetattr(*fd, &line) != 0) return FailWithErrno(errno);
    std::uint32_t bitsPerSecond = 0;
    // Asked for apart from tcgetattr, whose termios holds a speed code rather than a number and so
    // cannot express a rate like 250000.
    if (!ReadBaudRateNumber(*fd, bitsPerSecond)) return FailWithErrno(errno);

    // Every failure has returned by now, so the caller's Dcb is either left untouched or replaced
    // as a whole.
    Dcb block{};
    block.dcbLength = sizeof(Dcb);
    block.baudRate = bitsPerSecond;
    block.fBinary = 1;
    block.byteSize = ByteSizeOf(line.c_cflag);
    block.parity = ParityOf(line.c_cflag);
    // CSTOPB alone does not tell 1.5 from 2, so a line set with One5StopBits reads back as
    // TwoStopBits.
    block.stopBits = (line.c_cflag & CSTOPB) != 0 ? TwoStopBits : OneStopBit;
    block.fOutX = (line.c_iflag & IXON) != 0;
    block.fInX = (line.c_iflag & IXOFF) != 0;
    block.xonChar = static_cast<char>(line.c_cc[VSTART]);
    block.xoffChar = static_cast<char>(line.c_cc[VSTOP]);
    int modemLines = 0;
    // A failure here is not an error of the call: DTR is then reported as disabled, and so is RTS
    // unless CRTSCTS is set.
    const bool hasModemLines = ioctl(*fd, TIOCMGET, &modemLines) == 0;
    block.fDtrControl =
        hasModemLines && (modemLines & TIOCM_DTR) ? DtrControlEnable : DtrControlDisable;
    if ((line.c_cflag & CRTSCTS) != 0) {
        block.fOutxCtsFlow = 1;
        block.fRtsControl = RtsControlHandshake;
    } else {
        block.fRtsControl =
            hasModemLines && (modemLines & TIOCM_RTS) ? RtsControlEnable : RtsControlDisable;
    }
    *dcb = block;
    return 1;
}

// Always binary and without flow control, whatever fBinary and the flow-control flags hold.
Bool SetCommState(OsHandle file, Dcb* dcb) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if (dcb == nullptr) return FailWith(ErrorInvalidParameter);
    termios line{};
    if (tcgetattr(*fd, &line) != 0) return FailWithErrno(errno);
    // All fields are checked before anything is written, so a DCB with a bad value leaves the port
    // as it was.
    const auto size = CharacterSizeFlags(dcb->byteSize);
    const auto parity = ParityFlags(dcb->parity);
    const auto stopBits = StopBitFlags(dcb->stopBits);
    if (dcb->baudRate == 0 || !size || !parity || !stopBits) {
        return FailWith(ErrorInvalidParameter);
    }

    // Must come before the size flags go in: cfmakeraw itself selects CS8, and unless CSIZE is
    // cleared after it, a CS7 put on top would still read as CS8.
    cfmakeraw(&line);
    line.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // No input rate of its own (CIBAUD 0): input runs at the output rate.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CIBAUD);
    // CLOCAL ignores the carrier line, so a device that never raises it can still be used; CREAD
    // turns the receiver on.
    line.c_cflag |= *size | *parity | *stopBits | CLOCAL | CREAD;
    // A blocking read returns once at least one byte is there, with no timer in the driver.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    const std::optional<speed_t> standardSpeed = StandardSpeed(dcb->baudRate);
    if (standardSpeed && cfsetspeed(&line, *standardSpeed) != 0) return FailWithErrno(errno);
    if (tcsetattr(*fd, TCSANOW, &line) != 0) return FailWithErrno(errno);
    // Has to follow tcsetattr: line still carries the earlier speed when the rate is not a
    // standard one, and applying it afterwards would undo the new rate. SetBaudRateNumber reads
    // the settings just applied and changes only their speed.
    if (!standardSpeed && !SetBaudRateNumber(*fd, dcb->baudRate)) return FailWithErrno(errno);

    // DTR is raised for any value but DtrControlDisable, so a handshake request simply holds it
    // on.
    SetModemLine(*fd, TIOCM_DTR, dcb->fDtrControl != DtrControlDisable);
    SetModemLine(*fd, TIOCM_RTS, dcb->fRtsControl == RtsControlEnable);
    return 1;
}

}  // namespace mox::platform
