// PurgeComm on a terminal's queues, and the per-handle time-out record behind
// GetCommTimeouts and SetCommTimeouts.

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <optional>

#include "core/Platform.h"
#include "core/platform/posix/PosixErrors.h"
#include "core/platform/posix/PosixHandleRecords.h"

namespace mox::platform {

namespace {

using namespace posix;

// PURGE_TXABORT and PURGE_RXABORT end pending overlapped operations, and there never are any.
constexpr Dword PurgeTxAbort = 0x0001;
constexpr Dword PurgeRxAbort = 0x0002;
constexpr Dword KnownPurgeFlags = PurgeTxAbort | PurgeRxAbort | PurgeTxClear | PurgeRxClear;

HandleRecord* RecordOf(OsHandle handle) noexcept {
    const std::optional<int> fd = DescriptorOf(handle);
    return fd ? FindHandleRecord(*fd) : nullptr;
}

// Only output the driver still queues is dropped. A pseudo-terminal queues none: what was written
// is already input of the other side, and a flush would take from it bytes a serial line would
// have delivered.
bool HasQueuedOutput(int fd) noexcept {
    int queued = 0;
    return ioctl(fd, TIOCOUTQ, &queued) != 0 || queued > 0;
}

}  // namespace

Bool PurgeComm(OsHandle file, Dword flags) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if ((flags & ~KnownPurgeFlags) != 0) return FailWith(ErrorInvalidParameter);
    termios settings{};
    if (tcgetattr(*fd, &settings) != 0) return FailWithErrno(errno);
    const bool output = (flags & PurgeTxClear) != 0 && HasQueuedOutput(*fd);
    const bool input = (flags & PurgeRxClear) != 0;
    if (!output && !input) return 1;
    const int queues = output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH;
    return tcflush(*fd, queues) == 0 ? 1 : FailWithErrno(errno);
}

Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    const HandleRecord* record = RecordOf(file);
    if (record == nullptr) return FailWith(ErrorInvalidHandle);
    if (timeouts == nullptr) return FailWith(ErrorInvalidParameter);
    *timeouts = record->timeouts;
    return 1;
}

Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    HandleRecord* record = RecordOf(file);
    if (record == nullptr) return FailWith(ErrorInvalidHandle);
    if (timeouts == nullptr) return FailWith(ErrorInvalidParameter);
    record->timeouts = *timeouts;
    return 1;
}

}  // namespace mox::platform
