#pragma once
// Waiting for a descriptor to become ready, until a deadline.

#include <chrono>

#include "os/posix/files/Deadline.h"

namespace mox::platform::posix {

enum class Wait { Ready, TimedOut, Failed };

// Alternates real waits and short pauses: a device whose poll says ready while a call on it would
// still block (the parallel printer driver has no poll of its own) is retried after a pause
// rather than polled in a busy loop. errno tells why a wait failed.
class DeviceWaiter {
  public:
    DeviceWaiter(int fd, short events) noexcept : fd_(fd), events_(events) {}

    Wait Until(const Deadline& deadline) noexcept;
    // A call moved bytes: the next wait is a real one again.
    void Progressed() noexcept { pollSaidReady_ = false; }

  private:
    int fd_;
    short events_;
    bool pollSaidReady_ = false;
};

// Sleeps for the retry pause, or until the deadline if that comes first.
void PauseBeforeRetry(const Deadline& deadline) noexcept;

}  // namespace mox::platform::posix
