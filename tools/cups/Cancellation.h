#pragma once
// The spooler cancels a job with SIGTERM. Outside sending, the backend ends at once: nothing is
// half sent, and ending closes the port. While bytes go, the request is only noted, so that the
// sender stops at the end of the piece under way, between commands where it can, and the printer
// takes the next job without reading it as the rest of a command.

#include <stdexcept>

namespace mox::cups {

// Thrown where the sender notices the request.
class Cancelled : public std::runtime_error {
  public:
    Cancelled() : std::runtime_error("the job was cancelled") {}
};

// Installs the SIGTERM handler, with `status` the exit status of a backend cancelled outside
// sending, and ignores SIGPIPE: a printer that hangs up is a failed write, not the end.
void HandleCancellation(int status);

// While one lives, SIGTERM is noted instead of ending the backend.
class SendingGuard {
  public:
    SendingGuard();
    // A request noted meanwhile is still there for ThrowIfCancelled.
    ~SendingGuard();
    SendingGuard(const SendingGuard&) = delete;
    SendingGuard& operator=(const SendingGuard&) = delete;
};

// Throws Cancelled once SIGTERM came.
void ThrowIfCancelled();

}  // namespace mox::cups
