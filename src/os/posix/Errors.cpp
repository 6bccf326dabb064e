#include "os/posix/Errors.h"

#include <cerrno>

namespace mox::platform {

namespace {

thread_local Dword lastError = ErrorSuccess;

}  // namespace

Dword GetLastError() {
    return lastError;
}

namespace posix {

Dword Win32ErrorFromErrno(int error) noexcept {
    switch (error) {
        case 0:
            return ErrorSuccess;
        case ENOENT:
            return ErrorFileNotFound;
        case ENOTDIR:
        case ELOOP:
            return ErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return ErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ErrorAccessDenied;
        case EBADF:
            return ErrorInvalidHandle;
        case ENOMEM:
            return ErrorNotEnoughMemory;
        case EROFS:
            return ErrorWriteProtect;
        // A lock or an exclusive terminal held by another open.
        case EWOULDBLOCK:
        case EBUSY:
        case ETXTBSY:
            return ErrorSharingViolation;
        case EEXIST:
            return ErrorFileExists;
        case EINVAL:
        case EFAULT:
            return ErrorInvalidParameter;
        case EPIPE:
            return ErrorBrokenPipe;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorDiskFull;
        case ENAMETOOLONG:
            return ErrorFilenameTooLong;
        case EILSEQ:
            return ErrorNoUnicodeTranslation;
        case ENXIO:
        case ENODEV:
            return ErrorDeviceNotConnected;
        case ETIMEDOUT:
            return ErrorTimeout;
        // Terminal calls on something that is no terminal.
        case ENOTTY:
        case EOPNOTSUPP:
            return ErrorInvalidFunction;
        default:
            return ErrorGenFailure;
    }
}

void SetLastError(Dword error) noexcept {
    lastError = error;
}

Bool FailWith(Dword error) noexcept {
    SetLastError(error);
    return 0;
}

Bool FailWithErrno(int error) noexcept {
    return FailWith(Win32ErrorFromErrno(error));
}

}  // namespace posix

}  // namespace mox::platform
