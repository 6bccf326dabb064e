#pragma once
// The end of a wait, on the platform's millisecond tick; safe across the tick's wrap, for waits
// shorter than the 49.7 days it takes.

#include <algorithm>
#include <cstdint>

#include "os/Platform.h"

namespace mox {

class ReplyDeadline {
  public:
    static ReplyDeadline In(std::uint32_t ms) {
        return ReplyDeadline{platform::GetTickCount(), ms};
    }

    std::uint32_t LeftMs() const {
        const std::uint32_t passed = platform::GetTickCount() - start_;
        return passed >= total_ ? 0 : total_ - passed;
    }
    bool HasPassed() const { return LeftMs() == 0; }
    // This deadline, or ms from now when that comes earlier.
    ReplyDeadline AtMostIn(std::uint32_t ms) const {
        return ReplyDeadline{platform::GetTickCount(), std::min(ms, LeftMs())};
    }

  private:
    ReplyDeadline(std::uint32_t start, std::uint32_t total) : start_(start), total_(total) {}
    std::uint32_t start_;
    std::uint32_t total_;
};

}  // namespace mox
