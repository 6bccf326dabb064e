#include "os/posix/files/DeviceWait.h"

#include <poll.h>

#include <cerrno>

namespace mox::platform::posix {

namespace {

constexpr std::chrono::milliseconds RetryPause{2};

Wait WaitForDevice(int fd, short events, const Deadline& deadline) noexcept {
    for (;;) {
        if (deadline.HasPassed()) return Wait::TimedOut;
        pollfd device{fd, events, 0};
        const int ready = poll(&device, 1, deadline.PollTimeout());
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Wait::Failed;
        if (ready == 0) continue;  // the deadline check above ends the wait
        if (device.revents & POLLNVAL) {
            errno = EBADF;
            return Wait::Failed;
        }
        // Errors and hang-ups show in the call that follows.
        return Wait::Ready;
    }
}

}  // namespace

Wait DeviceWaiter::Until(const Deadline& deadline) noexcept {
    if (!pollSaidReady_) {
        const Wait wait = WaitForDevice(fd_, events_, deadline);
        pollSaidReady_ = wait == Wait::Ready;
        return wait;
    }
    pollSaidReady_ = false;
    if (deadline.HasPassed()) return Wait::TimedOut;
    PauseBeforeRetry(deadline);
    return Wait::Ready;
}

void PauseBeforeRetry(const Deadline& deadline) noexcept {
    poll(nullptr, 0, deadline.PollTimeoutAtMost(RetryPause));
}

}  // namespace mox::platform::posix
