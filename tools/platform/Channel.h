#pragma once
// Where the virtual printer's bytes come from and its answers go: a TCP connection or the
// printer's side of a pseudo-terminal.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mox::tools {

struct ReadResult {
    enum class Outcome { Data, Idle, Closed, Failed } outcome;
    std::size_t count = 0;
};

class Channel {
  public:
    virtual ~Channel() = default;
    // Waits at most `idle` for bytes.
    virtual ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds idle) = 0;
    // False when the channel failed, or the far end took none of the bytes for `wait` (a
    // pseudo-terminal drops its unread bytes then instead).
    virtual bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) = 0;
};

}  // namespace mox::tools
