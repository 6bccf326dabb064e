// PurgeComm and FlushFileBuffers on a terminal's queues, and the per-handle time-out record
// behind GetCommTimeouts and SetCommTimeouts.

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/HandleRecords.h"

namespace mox::platform {

namespace {

using namespace posix;

// PURGE_TXABORT and PURGE_RXABORT end pending overlapped operations, and there never are any.
constexpr Dword PurgeTxAbort = 0x0001;
constexpr Dword PurgeRxAbort = 0x0002;
constexpr Dword KnownPurgeFlags = PurgeTxAbort | PurgeRxAbort | PurgeTxClear | PurgeRxClear;

}  // namespace

Bool PurgeComm(OsHandle file, Dword flags) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if ((flags & ~KnownPurgeFlags) != 0) return FailWith(ErrorInvalidParameter);
    termios settings{};
    if (tcgetattr(*fd, &settings) != 0) return FailWithErrno(errno);
    const bool output = (flags & PurgeTxClear) != 0;
    const bool input = (flags & PurgeRxClear) != 0;
    if (!output && !input) return 1;
    const int queues = output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH;
    return tcflush(*fd, queues) == 0 ? 1 : FailWithErrno(errno);
}

// A terminal waits until its line has sent everything; a file goes to its disk. Pipes, FIFOs and
// other devices hold nothing that a flush could push on.
Bool FlushFileBuffers(OsHandle file) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd) return FailWith(ErrorInvalidHandle);
    if (isatty(*fd) == 1) {
        while (tcdrain(*fd) != 0) {
            if (errno != EINTR) return FailWithErrno(errno);
        }
        return 1;
    }
    if (fsync(*fd) == 0 || errno == EINVAL || errno == EROFS) return 1;
    return FailWithErrno(errno);
}

Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    const std::optional<int> fd = DescriptorOf(file);
    const std::optional<HandleRecord> record = fd ? FindHandleRecord(*fd) : std::nullopt;
    if (!record) return FailWith(ErrorInvalidHandle);
    if (timeouts == nullptr) return FailWith(ErrorInvalidParameter);
    *timeouts = record->timeouts;
    return 1;
}

Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    const std::optional<int> fd = DescriptorOf(file);
    if (!fd || !FindHandleRecord(*fd)) return FailWith(ErrorInvalidHandle);
    if (timeouts == nullptr) return FailWith(ErrorInvalidParameter);
    return SetHandleTimeouts(*fd, *timeouts) ? 1 : FailWith(ErrorInvalidHandle);
}

}  // namespace mox::platform
