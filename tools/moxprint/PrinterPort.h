#pragma once
// An open printer port of any kind, through the library's exports: opened on construction,
// closed (and for a network port the sockets layer stopped) on destruction.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "moxprint/PortAddress.h"

namespace mox::print {

class PrinterPort {
  public:
    // Throws PrinterFailure with the open call's result. `timeout` bounds the network connect
    // and every wait for a busy printer.
    static std::unique_ptr<PrinterPort> Open(const PortAddress& address,
                                             std::chrono::milliseconds timeout);
    virtual ~PrinterPort() = default;

    PortKind Kind() const { return kind_; }
    std::uint32_t Handle() const { return handle_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }

    // Writes every byte, in pieces, reporting the count written so far after each; throws
    // PrinterFailure with the write call's result.
    void WriteAll(std::span<const std::uint8_t> bytes,
                  const std::function<void(std::size_t)>& progress = {});
    // Up to buffer.size() bytes, waiting at most `wait` for the first; 0 when none came.
    std::size_t ReadWithin(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait);

    // Calls `send` again while a network printer takes nothing, up to the time-out; returns
    // the last result.
    std::int32_t RetryWhileBusy(const std::function<std::int32_t()>& send) const;

  protected:
    PrinterPort(PortKind kind, std::uint32_t handle, std::chrono::milliseconds timeout)
        : kind_(kind), handle_(handle), timeout_(timeout) {}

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
    PortKind kind_;
    std::uint32_t handle_;
    std::chrono::milliseconds timeout_;
};

}  // namespace mox::print
