#pragma once
// The end of a wait as Windows computes it from a time-out, in the form poll takes.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>

#include "os/Platform.h"

namespace mox::platform::posix {

class Deadline {
  public:
    using Clock = std::chrono::steady_clock;
    using Milliseconds = std::chrono::milliseconds;

    static Deadline Never() noexcept { return Deadline{std::nullopt}; }
    static Deadline In(std::uint64_t milliseconds) noexcept {
        // Longer waits than this (decades) would overflow the clock.
        constexpr std::uint64_t longest = std::uint64_t{1} << 40;
        return Deadline{Clock::now() + Milliseconds{std::min(milliseconds, longest)}};
    }
    // multiplier x count + constant, as Windows computes a total time-out; none when both are 0.
    static Deadline ForTotal(Dword multiplier, Dword constant, Dword count) noexcept {
        if (multiplier == 0 && constant == 0) return Never();
        return In(std::uint64_t{multiplier} * count + constant);
    }

    Deadline EarlierOf(const Deadline& other) const noexcept {
        if (!end_) return other;
        if (!other.end_) return *this;
        return Deadline{std::min(*end_, *other.end_)};
    }
    bool HasPassed() const noexcept { return end_ && Clock::now() >= *end_; }
    // What poll takes: -1 for no limit, else the rest rounded up to whole milliseconds.
    int PollTimeout() const noexcept {
        return end_ ? PollTimeoutAtMost(Milliseconds{INT_MAX}) : -1;
    }
    int PollTimeoutAtMost(Milliseconds longest) const noexcept {
        if (!end_) return static_cast<int>(longest.count());
        const auto left = std::chrono::ceil<Milliseconds>(*end_ - Clock::now());
        return static_cast<int>(std::clamp(left, Milliseconds{0}, longest).count());
    }

  private:
    explicit Deadline(std::optional<Clock::time_point> end) noexcept : end_(end) {}
    std::optional<Clock::time_point> end_;
};

}  // namespace mox::platform::posix
