// Opening and closing devices the way CreateFile and CloseHandle do on Windows.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/files/DeviceNames.h"
#include "os/posix/files/DeviceOpen.h"
#include "os/posix/usb/UsbOpen.h"
#include "os/posix/usb/UsbRoots.h"

namespace mox::platform {

namespace {

using namespace posix;

// Windows tells a missing folder ("path not found") from a missing file in an existing folder.
Dword OpenError(int error, const std::string& path) {
    if (error != ENOENT) return Win32ErrorFromErrno(error);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return ErrorFileNotFound;
    struct stat folder {};
    const bool folderExists = stat(path.substr(0, slash).c_str(), &folder) == 0;
    return folderExists && S_ISDIR(folder.st_mode) ? ErrorFileNotFound : ErrorPathNotFound;
}

bool MoveAboveStandardStreams(UniqueFd& fd) noexcept {
    if (fd.Get() >= LowestHandle) return true;
    const int moved = fcntl(fd.Get(), F_DUPFD_CLOEXEC, LowestHandle);
    if (moved < 0) return false;
    fd.Reset(moved);
    return true;
}

bool ClearNonBlocking(int fd) noexcept {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Share mode 0 keeps every other open of the device out: flock stops other opens through this
// backend, TIOCEXCL other openers of a terminal that are not root.
OsHandle OpenDevice(std::string_view name, Dword shareMode, Dword creationDisposition,
                    bool blocking) {
    if (creationDisposition != OpenExisting) return FailOpen(ErrorInvalidParameter);
    if (name.empty()) return FailOpen(ErrorPathNotFound);
    const std::string path = DevicePathForName(name);

    Dword error = ErrorSuccess;
    UniqueFd fd = OpenDeviceNode(path, shareMode, error);
    if (!fd.IsOpen()) return FailOpen(error);
    if (blocking && !ClearNonBlocking(fd.Get())) return FailOpen(Win32ErrorFromErrno(errno));

    HandleRecord record;
    if (shareMode == 0) {
        // TIOCEXCL takes a terminal for this open and tells it from anything else at once.
        record.exclusiveTerminal = ioctl(fd.Get(), TIOCEXCL) == 0;
        record.terminal = record.exclusiveTerminal || (errno != ENOTTY && isatty(fd.Get()) == 1);
    } else {
        record.terminal = isatty(fd.Get()) == 1;
    }
    if (!record.terminal) {
        struct stat opened {};
        record.pipe = fstat(fd.Get(), &opened) == 0 && S_ISFIFO(opened.st_mode);
    }
    const bool exclusive = record.exclusiveTerminal;
    if (!StartHandleRecord(fd.Get(), std::move(record))) {
        // A pseudo-terminal would stay exclusive after the close.
        if (exclusive) ioctl(fd.Get(), TIOCNXCL);
        return FailOpen(ErrorNotEnoughMemory);
    }
    return fd.Release();
}

OsHandle OpenDeviceOrReport(std::string_view name, Dword shareMode, Dword creationDisposition,
                            bool blocking) noexcept {
    try {
        return OpenDevice(name, shareMode, creationDisposition, blocking);
    } catch (const std::bad_alloc&) {
        return FailOpen(ErrorNotEnoughMemory);
    }
}

// Linux file names are UTF-8. Empty when the name does not convert exactly; the last error then
// says why.
std::string Utf8Name(const char16_t* name) {
    std::optional<std::string> utf8 = NarrowToCodePage(CpUtf8, name, Unconvertible::Fail);
    return utf8 ? std::move(*utf8) : std::string{};
}

}  // namespace

namespace posix {

OsHandle FailOpen(Dword error) noexcept {
    SetLastError(error);
    return InvalidHandleValue;
}

// Non-blocking, so that opening a modem line does not wait for its carrier. A FIFO is opened for
// writing only: opened for reading too, the library would be its own reader, and bytes written
// once the printer's end has gone would be taken and go nowhere. Without a reader the open
// fails, and a write after the reader has gone fails.
UniqueFd OpenDeviceNode(const std::string& path, Dword shareMode, Dword& error) {
    struct stat node {};
    const bool fifo = stat(path.c_str(), &node) == 0 && S_ISFIFO(node.st_mode);
    const int access = fifo ? O_WRONLY : O_RDWR;
    UniqueFd fd{open(path.c_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)};
    if (!fd.IsOpen()) {
        error = OpenError(errno, path);
        return fd;
    }
    if (!MoveAboveStandardStreams(fd) ||
        (shareMode == 0 && flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)) {
        error = Win32ErrorFromErrno(errno);
        fd.Reset(-1);
    }
    return fd;
}

}  // namespace posix

// Every caller asks for reading and writing, so both are always granted; without security
// attributes, flags or templates on Linux, those arguments have nothing to say.
OsHandle CreateFileW(const char16_t* fileName, Dword /*desiredAccess*/, Dword shareMode,
                     void* /*securityAttributes*/, Dword creationDisposition,
                     Dword /*flagsAndAttributes*/, OsHandle /*templateFile*/) {
    if (fileName == nullptr) return FailOpen(ErrorPathNotFound);
    try {
        const std::string name = Utf8Name(fileName);
        if (name.empty() && *fileName != u'\0') return InvalidHandleValue;
        if (const auto usbNode = UsbNodeKindOf(name, SystemUsbRoots())) {
            return OpenUsbNode(name, *usbNode, shareMode, creationDisposition);
        }
        return OpenDeviceOrReport(name, shareMode, creationDisposition, false);
    } catch (const std::bad_alloc&) {
        return FailOpen(ErrorNotEnoughMemory);
    }
}

// The handle goes to the application, which does its own blocking I/O on it.
OsHandle CreateFileA(const char* fileName, Dword /*desiredAccess*/, Dword shareMode,
                     void* /*securityAttributes*/, Dword creationDisposition,
                     Dword /*flagsAndAttributes*/, OsHandle /*templateFile*/) {
    if (fileName == nullptr) return FailOpen(ErrorPathNotFound);
    return OpenDeviceOrReport(fileName, shareMode, creationDisposition, true);
}

Bool CloseHandle(OsHandle object) {
    const std::optional<int> descriptor = DescriptorOf(object);
    if (!descriptor) return FailWith(ErrorInvalidHandle);
    const int fd = *descriptor;
    std::optional<HandleRecord> record = TakeHandleRecord(fd);
    if (record && record->exclusiveTerminal) {
        // A pseudo-terminal outlives its slave's descriptors and would stay exclusive.
        ioctl(fd, TIOCNXCL);
    }
    // A USB device is released before its descriptor goes.
    record.reset();
    // The descriptor is gone after close() even when it reports EINTR.
    if (close(fd) != 0 && errno != EINTR) return FailWithErrno(errno);
    return 1;
}

}  // namespace mox::platform
