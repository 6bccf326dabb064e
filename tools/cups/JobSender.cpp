#include "cups/JobSender.h"

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

#include "cups/Cancellation.h"
#include "moxprint/Failures.h"
#include "moxprint/JobConfirmation.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/TroubleWait.h"
#include "platform/Sockets.h"

namespace mox::cups {
namespace {

using Clock = std::chrono::steady_clock;
using print::PortKind;

// Read and sent at a time: the whole of the job's memory for its bytes.
constexpr std::size_t PieceBytes = 64 * 1024;
constexpr std::chrono::seconds ConnectRetryPause{1};

std::string PortName(const DeviceUri& device) {
    if (device.address.kind == PortKind::Net)
        return device.host + ":" + std::to_string(device.address.port);
    if (device.address.kind == PortKind::Usb) return "the USB printer";
    return device.address.name;
}

// Watches the stalls for the trouble wait, and for a cancelled job, which ends at the stall.
class StallsWatched final : public print::StallWatcher {
  public:
    StallsWatched(print::PrinterPort& port, print::TroubleWait& trouble, bool waits)
        : port_(port), trouble_(trouble), waits_(waits) {}

    bool Stalled(bool atBoundary, std::chrono::milliseconds stalledFor) override {
        ThrowIfCancelled();
        if (!waits_) return stalledFor < port_.Timeout();
        return trouble_.Stalled(atBoundary, stalledFor);
    }
    void Resumed() override {
        if (waits_) trouble_.Resumed();
    }

  private:
    print::PrinterPort& port_;
    print::TroubleWait& trouble_;
    bool waits_;
};

// The port, tried again until `device.connect` has passed; nothing once it has.
std::unique_ptr<print::PrinterPort> OpenPort(const DeviceUri& device, SpoolerMessages& messages) {
    const auto deadline = Clock::now() + device.connect;
    std::string said;
    for (;;) {
        std::string why;
        try {
            print::PortAddress address = device.address;
            if (address.kind == PortKind::Net) {
                const auto ip = tools::ResolveIpv4(device.host);
                if (!ip) throw print::PrinterFailure("no IPv4 address is known for " + device.host);
                address.ip = *ip;
            }
            auto port = print::PrinterPort::Open(address, device.timeout);
            messages.Lower(ConnectingReason);
            return port;
        } catch (const print::PrinterFailure& failure) {
            why = failure.what();
        }
        if (Clock::now() >= deadline) {
            messages.Lower(ConnectingReason);
            messages.Error("cannot reach the printer at " + PortName(device) + ": " + why);
            return nullptr;
        }
        messages.Raise(ConnectingReason);
        if (why != said)
            messages.Info("the printer at " + PortName(device) + " does not answer (" + why +
                          "); trying again for up to " + std::to_string(device.connect.count()) +
                          " s");
        said = why;
        std::this_thread::sleep_for(ConnectRetryPause);
    }
}

// Every byte of the input from where it stands, piece by piece; stops at the end of a piece once
// the job is cancelled.
std::uint64_t Stream(std::FILE* input, print::PrinterPort& port) {
    std::array<std::uint8_t, PieceBytes> piece;
    std::uint64_t sent = 0;
    for (;;) {
        ThrowIfCancelled();
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), input);
        if (got > 0) {
            // The port writes a piece in smaller ones, each ending between commands where it
            // can: the first one after the request is where the job stops.
            port.WriteAll(std::span(piece.data(), got), [](std::size_t) { ThrowIfCancelled(); });
            sent += got;
        }
        if (got < piece.size()) {
            if (std::ferror(input) && errno == EINTR) {
                std::clearerr(input);
                continue;
            }
            if (std::ferror(input))
                throw print::PrinterFailure("reading the job failed after " + std::to_string(sent) +
                                            " bytes were sent");
            return sent;
        }
    }
}

// What the printer says of the job, asked again while it does not answer, up to the wait: behind
// a job it has not read yet (its paper out), or printing a long one, it cannot answer at once.
BackendStatus Confirmed(const DeviceUri& device, print::PrinterPort& port,
                        print::TroubleWait* trouble, SpoolerMessages& messages) {
    if (device.confirm == Confirm::Off) return BackendOk;
    if (!port.ReadsBack()) {
        messages.Info("sent; a parallel port gives nothing back, so printing is not confirmed");
        return BackendOk;
    }
    messages.Info("asking the printer whether it printed the job");
    const auto deadline = Clock::now() + device.wait;
    for (bool askedAgain = false;; askedAgain = true) {
        try {
            print::ConfirmJob(port, device.confirmTimeout, trouble);
            messages.LowerAll();
            messages.Info("printed");
            return BackendOk;
        } catch (const print::JobOutcome& outcome) {
            const int exit = outcome.ExitStatus();
            if (exit == print::ExitNoAnswer && trouble && Clock::now() < deadline) {
                if (!askedAgain)
                    messages.Info("the printer has not answered yet; asking again for up to " +
                                  std::to_string(device.wait.count()) + " s");
                continue;
            }
            if (exit == print::ExitNoConfirmation && device.confirm == Confirm::Auto) {
                messages.Info(std::string(outcome.what()) +
                              ": it could not confirm, so the job counts as printed once sent");
                return BackendOk;
            }
            messages.Error(
                std::string(outcome.what()) +
                (exit == print::ExitNoConfirmation ? "; confirm=require needs one that does" : ""));
            return StatusForOutcome(exit);
        }
    }
}

}  // namespace

BackendStatus SendJob(const JobRequest& request, SpoolerMessages& messages) {
    const DeviceUri& device = request.device;
    if (device.confirm == Confirm::Require && device.address.kind == PortKind::Lpt) {
        messages.Error(device.address.text +
                       ": confirm=require, but a parallel port gives nothing back to confirm "
                       "with; use confirm=auto or confirm=off");
        return BackendStop;
    }
    messages.Info("connecting to " + PortName(device));
    const auto port = OpenPort(device, messages);
    if (!port) return BackendFailed;

    print::TroubleWait trouble(*port, device.wait, messages);
    const bool waits = device.wait.count() > 0 && port->ReadsBack();
    StallsWatched watched(*port, trouble, waits);
    // Followed command by command even without waiting, so that a cancelled job stops between
    // commands.
    port->WatchStalls(watched);
    try {
        std::uint64_t sent = 0;
        {
            const SendingGuard guard;
            messages.Info("sending the job to " + PortName(device));
            for (int copy = 0; copy < request.copies; ++copy) {
                if (copy > 0 && std::fseek(request.input, 0, SEEK_SET) != 0)
                    throw print::PrinterFailure("cannot read the job's file again for copy " +
                                                std::to_string(copy + 1));
                sent += Stream(request.input, *port);
            }
        }
        ThrowIfCancelled();
        messages.Info("sent " + std::to_string(sent) + " bytes");
        return Confirmed(device, *port, waits ? &trouble : nullptr, messages);
    } catch (const Cancelled&) {
        messages.Info("cancelled: nothing more is sent");
        return CancelledStatus;
    } catch (const print::JobOutcome& outcome) {
        messages.Error(outcome.what());
        return StatusForOutcome(outcome.ExitStatus());
    } catch (const print::PrinterFailure& failure) {
        messages.Error(std::string("the printer or its port failed: ") + failure.what());
        return BackendFailed;
    }
}

}  // namespace mox::cups
