// ReadFile and WriteFile with the per-handle time-outs of a Windows communications device,
// around poll; on a USB device reached through libusb, as bulk transfers.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/files/Deadline.h"
#include "os/posix/files/DeviceWait.h"

namespace mox::platform {

namespace {

using namespace posix;
constexpr Dword MaxDword = 0xFFFFFFFFu;

// Makes the descriptor non-blocking for the length of one call, so that a blocking handle given
// to the application gets the same time-outs.
class NonBlockingForCall {
  public:
    explicit NonBlockingForCall(int fd) noexcept : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
        if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) {
            changed_ = fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) == 0;
        }
    }
    NonBlockingForCall(const NonBlockingForCall&) = delete;
    NonBlockingForCall& operator=(const NonBlockingForCall&) = delete;
    ~NonBlockingForCall() {
        if (changed_) fcntl(fd_, F_SETFL, flags_);
    }

    bool IsValid() const noexcept { return flags_ >= 0; }

  private:
    int fd_;
    int flags_;
    bool changed_ = false;
};

CommTimeouts TimeoutsOf(const std::optional<HandleRecord>& record) noexcept {
    return record ? record->timeouts : CommTimeouts{};
}

bool IsTerminal(int fd, const std::optional<HandleRecord>& record) noexcept {
    return record ? record->terminal : isatty(fd) == 1;
}

// How a read ends, from the time-outs as Windows reads them.
struct ReadLimits {
    Deadline total;
    // Longest pause after a byte before the read ends; none when 0.
    Dword interval;
    // The read ends with the first bytes that arrive.
    bool endAtFirstBytes;
};

ReadLimits LimitsFor(const CommTimeouts& t, Dword count) noexcept {
    if (t.readIntervalTimeout == MaxDword) {
        // Return at once with what is there.
        if (t.readTotalTimeoutMultiplier == 0 && t.readTotalTimeoutConstant == 0) {
            return {Deadline::In(0), 0, true};
        }
        // Wait up to the constant for the first bytes, then return with them.
        if (t.readTotalTimeoutMultiplier == MaxDword && t.readTotalTimeoutConstant != 0 &&
            t.readTotalTimeoutConstant != MaxDword) {
            return {Deadline::In(t.readTotalTimeoutConstant), 0, true};
        }
    }
    return {Deadline::ForTotal(t.readTotalTimeoutMultiplier, t.readTotalTimeoutConstant, count),
            t.readIntervalTimeout, false};
}

// Windows' synchronous write to a serial port ends when the bytes have left, within the write
// time-out, and counts only those; Linux returns once they are queued. Waits for the queue to
// empty, so that a stalled line reports a short write after its time-out as on Windows: at the
// deadline the bytes still queued are dropped and the count of those that left is returned.
std::size_t DrainOutput(int fd, bool terminal, std::size_t written,
                        const Deadline& deadline) noexcept {
    if (!terminal) return written;
    for (;;) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return written;
        if (deadline.HasPassed()) {
            tcflush(fd, TCOFLUSH);
            return written - std::min(written, static_cast<std::size_t>(queued));
        }
        PauseBeforeRetry(deadline);
    }
}

// Bytes moved, and the errno of the failure that ended the transfer (0 when none did).
struct Transfer {
    std::size_t count;
    int error;
};

bool WouldBlock(int error) noexcept {
    return error == EAGAIN || error == EWOULDBLOCK;
}

Transfer ReadWithin(int fd, unsigned char* bytes, Dword wanted, const ReadLimits& limits) noexcept {
    std::size_t got = 0;
    DeviceWaiter waiter{fd, POLLIN};
    std::optional<Deadline> pauseEnd;
    while (got < wanted) {
        const ssize_t n = read(fd, bytes + got, wanted - got);
        if (n == 0) break;  // end of file
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            waiter.Progressed();
            if (limits.endAtFirstBytes) break;
            if (limits.interval != 0) pauseEnd = Deadline::In(limits.interval);
            continue;
        }
        if (errno == EINTR) continue;
        if (!WouldBlock(errno)) return {got, errno};
        const Wait wait = waiter.Until(pauseEnd ? limits.total.EarlierOf(*pauseEnd) : limits.total);
        if (wait == Wait::TimedOut) break;
        if (wait == Wait::Failed) return {got, errno};
    }
    return {got, 0};
}

// A write to a FIFO whose reader has gone fails with EPIPE and raises SIGPIPE, which would end the
// process. The library may not change how the process handles signals, so SIGPIPE is blocked in
// the writing thread for the call, and one the call raised is taken before it is unblocked.
class BrokenPipeSignalHeld {
  public:
    BrokenPipeSignalHeld() noexcept {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        wasPending_ = IsPending();
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
    }
    BrokenPipeSignalHeld(const BrokenPipeSignalHeld&) = delete;
    BrokenPipeSignalHeld& operator=(const BrokenPipeSignalHeld&) = delete;
    ~BrokenPipeSignalHeld() {
        if (!blocked_) return;
        const int savedErrno = errno;
        if (!wasPending_ && IsPending()) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = savedErrno;
    }

  private:
    static bool IsPending() noexcept {
        sigset_t pending;
        return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t pipe_{};
    sigset_t previous_{};
    bool wasPending_ = false;
    bool blocked_ = false;
};

Transfer WriteWithin(int fd, bool terminal, const unsigned char* bytes, Dword count,
                     const Deadline& deadline) noexcept {
    std::size_t done = 0;
    DeviceWaiter waiter{fd, POLLOUT};
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            waiter.Progressed();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !WouldBlock(errno)) return {done, errno};
        const Wait wait = waiter.Until(deadline);
        if (wait == Wait::TimedOut) break;
        if (wait == Wait::Failed) return {done, errno};
    }
    return {DrainOutput(fd, terminal, done, deadline), 0};
}

// Checks what both calls check; the descriptor, or nothing with the last error set.
std::optional<int> TransferDescriptor(OsHandle handle, const void* buffer, Dword count,
                                      void* overlapped) noexcept {
    const std::optional<int> fd = DescriptorOf(handle);
    if (!fd) {
        SetLastError(ErrorInvalidHandle);
        return std::nullopt;
    }
    if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
        SetLastError(ErrorInvalidParameter);
        return std::nullopt;
    }
    return fd;
}

Bool Report(const Transfer& transfer, Dword* transferred) noexcept {
    if (transferred != nullptr) *transferred = static_cast<Dword>(transfer.count);
    return transfer.error == 0 ? 1 : FailWithErrno(transfer.error);
}

}  // namespace

Bool ReadFile(OsHandle file, void* buffer, Dword bytesToRead, Dword* bytesRead, void* overlapped) {
    if (bytesRead != nullptr) *bytesRead = 0;
    const std::optional<int> fd = TransferDescriptor(file, buffer, bytesToRead, overlapped);
    if (!fd) return 0;
    const std::optional<HandleRecord> record = FindHandleRecord(*fd);
    if (record && record->usb) {
        return ReadUsbBulk(*record->usb, buffer, bytesToRead, bytesRead, record->timeouts);
    }
    const NonBlockingForCall nonBlocking{*fd};
    if (!nonBlocking.IsValid()) return FailWith(ErrorInvalidHandle);
    const ReadLimits limits = LimitsFor(TimeoutsOf(record), bytesToRead);
    return Report(ReadWithin(*fd, static_cast<unsigned char*>(buffer), bytesToRead, limits),
                  bytesRead);
}

Bool WriteFile(OsHandle file, const void* buffer, Dword bytesToWrite, Dword* bytesWritten,
               void* overlapped) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    const std::optional<int> fd = TransferDescriptor(file, buffer, bytesToWrite, overlapped);
    if (!fd) return 0;
    const std::optional<HandleRecord> record = FindHandleRecord(*fd);
    if (record && record->usb) {
        return WriteUsbBulk(*record->usb, buffer, bytesToWrite, bytesWritten, record->timeouts);
    }
    const NonBlockingForCall nonBlocking{*fd};
    if (!nonBlocking.IsValid()) return FailWith(ErrorInvalidHandle);
    const CommTimeouts timeouts = TimeoutsOf(record);
    std::optional<BrokenPipeSignalHeld> brokenPipe;
    if (record && record->pipe) brokenPipe.emplace();
    const Deadline deadline = Deadline::ForTotal(timeouts.writeTotalTimeoutMultiplier,
                                                 timeouts.writeTotalTimeoutConstant, bytesToWrite);
    return Report(WriteWithin(*fd, IsTerminal(*fd, record),
                              static_cast<const unsigned char*>(buffer), bytesToWrite, deadline),
                  bytesWritten);
}

}  // namespace mox::platform
