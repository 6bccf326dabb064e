#pragma once
// Signals that land in a wait: the handler is installed without SA_RESTART, so that each one
// interrupts the wait it lands in, as a program's timer signal does.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace mox::test {

class Interrupted {
  public:
    // Signals the calling thread every 2 ms, for at most 5 s.
    Interrupted();
    Interrupted(const Interrupted&) = delete;
    Interrupted& operator=(const Interrupted&) = delete;
    ~Interrupted();

    // The signals handled since the last Interrupted began, during its life and after.
    static int Count() noexcept;

  private:
    pthread_t target_;
    struct sigaction previous_ {};
    std::atomic<bool> stop_ = false;
    std::thread sender_;
};

}  // namespace mox::test
