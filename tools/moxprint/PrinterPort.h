#pragma once
// An open printer port of any kind, through the library's exports: opened on construction,
// closed (and for a network port the sockets layer stopped) on destruction.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "moxprint/CommandBoundaries.h"

#include "moxprint/PortAddress.h"
#include "moxprint/PortHandles.h"

namespace mox::print {

// Told, about once a second, while the printer takes nothing.
class StallWatcher {
  public:
    virtual ~StallWatcher() = default;
    // `atBoundary`: the bytes sent so far end between whole commands, so a status request may
    // go now. True to go on waiting; false gives the write up as a failure. May throw
    // JobOutcome to end the job.
    virtual bool Stalled(bool atBoundary, std::chrono::milliseconds stalledFor) = 0;
    // The printer takes bytes again after Stalled was called.
    virtual void Resumed() = 0;
};

class PrinterPort {
  public:
    // Throws PrinterFailure with the open call's result. `timeout` bounds the network connect
    // and every wait for a busy printer.
    static std::unique_ptr<PrinterPort> Open(const PortAddress& address,
                                             std::chrono::milliseconds timeout);
    virtual ~PrinterPort() = default;

    PortKind Kind() const { return kind_; }
    // Runs `call` with the port's handle, which no other port's close moves meanwhile.
    template <class LibraryCall>
    auto Call(LibraryCall&& call) const {
        const auto still = PortHandles::HoldStill(kind_);
        return call(handle_);
    }
    // Only to tell ports apart: the handle may move as soon as it is returned.
    std::uint32_t Handle() const { return handle_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }
    // A parallel port gives nothing back where its device does not.
    bool ReadsBack() const { return kind_ != PortKind::Lpt; }

    // From now on the bytes sent are followed command by command, pieces end between commands
    // where they can, and `watcher` (which must outlive the port's writes) decides how long a
    // printer that takes nothing is waited for, instead of the time-out alone.
    void WatchStalls(StallWatcher& watcher);

    // Writes every byte, in pieces, reporting the count written so far after each; throws
    // PrinterFailure with the write call's result.
    void WriteAll(std::span<const std::uint8_t> bytes,
                  const std::function<void(std::size_t)>& progress = {});
    // Up to buffer.size() bytes, waiting at most `wait` for the first; 0 when none came.
    std::size_t ReadWithin(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait);

    // Calls `send` again while a network printer takes nothing, up to the time-out or as the
    // stall watcher decides; returns the last result. `sends` is what the call sends, as far
    // as the tool can tell (a text's characters beyond ASCII as one byte each).
    std::int32_t RetryWhileBusy(std::span<const std::uint8_t> sends,
                                const std::function<std::int32_t()>& send);

  protected:
    // Opened while the kind was held still (Open holds it).
    PrinterPort(PortKind kind, std::uint32_t handle, std::chrono::milliseconds timeout)
        : kind_(kind), handle_(handle), timeout_(timeout) {
        PortHandles::Follow(kind_, handle_);
    }
    // For the destructors: closes through `close`, moving the other ports' handles with it.
    void Close(const std::function<void(std::uint32_t)>& close) {
        PortHandles::Close(kind_, handle_, close);
    }

    struct WriteResult {
        std::int32_t code;
        // Bytes taken, when the write succeeded.
        std::optional<std::uint32_t> taken;
        // A printer that took nothing for now and may take more later.
        bool busy = false;
    };
    virtual WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) = 0;
    // Bytes read; 0 for none.
    virtual std::uint32_t ReadSome(std::uint8_t* buffer, std::uint32_t count) = 0;
    virtual const char* WriteCall() const = 0;

  private:
    // Whether to go on waiting for a printer that has taken nothing since `lastProgress`;
    // `stallChecks` counts the watcher's calls in this stall.
    bool KeepWaiting(std::chrono::steady_clock::time_point lastProgress, int& stallChecks);
    void Progressed(int& stallChecks);

    PortKind kind_;
    std::uint32_t handle_;
    std::chrono::milliseconds timeout_;
    StallWatcher* watcher_ = nullptr;
    std::optional<CommandBoundaries> boundaries_;
    std::uint64_t sent_ = 0;  // while watched
};

}  // namespace mox::print
