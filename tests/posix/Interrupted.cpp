/*
 * Counts SIGUSR1 in a handler for the whole process while a helper thread keeps sending that
 * signal to the thread that built the object.
 */
#include "tests/posix/Interrupted.h"

#include <chrono>

namespace mox::test {

namespace {

std::atomic<int> interruptions{0};

}  // namespace

Interrupted::Interrupted() : target_(pthread_self()) {
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++interruptions; };
    sigemptyset(&counting.sa_mask);
    sigaction(SIGUSR1, &counting, &previous_);
    interruptions = 0;
    sender_ = std::thread([this] {
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pthread_kill(target_, SIGUSR1);
            std::this_thread::sleep_for(2ms);
        }
    });
}

Interrupted::~Interrupted() {
    stop_ = true;
    // The sender has to end before the old action returns, because a later SIGUSR1 under the
    // default action would end the process.
    sender_.join();
    sigaction(SIGUSR1, &previous_, nullptr);
}

int Interrupted::Count() noexcept {
    return interruptions;
}

}  // namespace mox::test
