/*
 * Turns SIGTERM into an immediate exit, or into a flag for ThrowIfCancelled while a SendingGuard
 * lives.
 */
#include "cups/Cancellation.h"

#include <csignal>
#include <cstdlib>

namespace mox::cups {
namespace {

volatile std::sig_atomic_t cancelled = 0;
volatile std::sig_atomic_t sending = 0;
volatile std::sig_atomic_t cancelledStatus = 1;

extern "C" void NoteCancellation(int) {
    cancelled = 1;
    if (sending == 0) std::_Exit(cancelledStatus);
}

}  // namespace

void HandleCancellation(int status) {
    // Set before the handler is installed, so that an early signal already finds the right status.
    cancelledStatus = status;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, NoteCancellation);
}

SendingGuard::SendingGuard() {
    sending = 1;
}

SendingGuard::~SendingGuard() {
    sending = 0;
}

void ThrowIfCancelled() {
    if (cancelled != 0) throw Cancelled();
}

}  // namespace mox::cups
