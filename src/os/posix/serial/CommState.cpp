// GetCommState and SetCommState as termios: a raw line at the rate, character size, parity and
// stop bits of the DCB, without flow control; each reads or writes the line in one ioctl.

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/serial/Termios2.h"

namespace mox::platform {

namespace {

using namespace posix;

constexpr Dword RtsControlDisable = 0;
constexpr Dword RtsControlEnable = 1;
constexpr Dword RtsControlHandshake = 2;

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

std::uint8_t ParityOf(tcflag_t cflag) noexcept {
    if ((cflag & PARENB) == 0) return NoParity;
    const bool odd = (cflag & PARODD) != 0;
    if ((cflag & CMSPAR) != 0) return odd ? MarkParity : SpaceParity;
    return odd ? OddParity : EvenParity;
}

// Lines without modem control, pseudo-terminals among them, refuse these ioctls. The first
// refusal is noted in the descriptor's record, and none is tried on it again.
bool ModemLinesCall(int fd, unsigned long request, int* lines) noexcept {
    const std::optional<HandleRecord> record = FindHandleRecord(fd);
    if (record && record->withoutModemLines) return false;
    if (ioctl(fd, request, lines) == 0) return true;
    if (record && (errno == ENOTTY || errno == EINVAL)) MarkWithoutModemLines(fd);
    return false;
}

void SetModemLine(int fd, int line, bool on) noexcept {
    ModemLinesCall(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

Bool GetCommState(OsHandle file, Dcb* dcb) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if (dcb == nullptr) return FailWith(ErrorInvalidParameter);
    TerminalLine line;
    if (!ReadTerminalLine(*fd, line)) return FailWithErrno(errno);

    Dcb block{};
    block.dcbLength = sizeof(Dcb);
    block.baudRate = line.bitsPerSecond;
    block.fBinary = 1;
    block.byteSize = ByteSizeOf(line.controlFlags);
    block.parity = ParityOf(line.controlFlags);
    block.stopBits = (line.controlFlags & CSTOPB) != 0 ? TwoStopBits : OneStopBit;
    block.fOutX = (line.inputFlags & IXON) != 0;
    block.fInX = (line.inputFlags & IXOFF) != 0;
    block.xonChar = static_cast<char>(line.startCharacter);
    block.xoffChar = static_cast<char>(line.stopCharacter);
    int modemLines = 0;
    const bool hasModemLines = ModemLinesCall(*fd, TIOCMGET, &modemLines);
    block.fDtrControl =
        hasModemLines && (modemLines & TIOCM_DTR) ? DtrControlEnable : DtrControlDisable;
    if ((line.controlFlags & CRTSCTS) != 0) {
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
    const auto size = CharacterSizeFlags(dcb->byteSize);
    const auto parity = ParityFlags(dcb->parity);
    const auto stopBits = StopBitFlags(dcb->stopBits);
    if (dcb->baudRate == 0 || !size || !parity || !stopBits) {
        return FailWith(ErrorInvalidParameter);
    }
    if (!SetRawTerminalLine(*fd, *size | *parity | *stopBits, dcb->baudRate)) {
        return FailWithErrno(errno);
    }

    SetModemLine(*fd, TIOCM_DTR, dcb->fDtrControl != DtrControlDisable);
    SetModemLine(*fd, TIOCM_RTS, dcb->fRtsControl == RtsControlEnable);
    return 1;
}

}  // namespace mox::platform
