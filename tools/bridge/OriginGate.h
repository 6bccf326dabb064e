#pragma once
// Which web origins may use the bridge: those of the configuration, and those a person pairs by
// typing the code the bridge shows into the page. Any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mox::bridge {

enum class Pairing { Accepted, WrongCode, NoCode };

class OriginGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds CodeLifetime{120};
    static constexpr int TriesPerCode = 5;
    // Pairings asked for at once; the oldest is dropped for a new one.
    static constexpr std::size_t PendingCodes = 32;

    // `codes` makes each six-digit code; random unless a test gives its own.
    explicit OriginGate(std::vector<std::string> allowed,
                        std::function<std::uint32_t()> codes = {});

    bool Allowed(const std::string& origin) const;
    std::vector<std::string> AllowedOrigins() const;

    // A new code for the origin, "482913", replacing any it had.
    std::string RequestPairing(const std::string& origin, Clock::time_point now);
    // Accepted adds the origin. A wrong code uses up one of its tries; the last, or an expired
    // code, leaves the origin without a code.
    Pairing Pair(const std::string& origin, const std::string& code, Clock::time_point now);

  private:
    struct Pending {
        std::string code;
        Clock::time_point expires;
        int triesLeft;
    };
    mutable std::mutex mutex_;
    std::vector<std::string> allowed_;
    std::map<std::string, Pending> pending_;
    std::function<std::uint32_t()> codes_;
};

}  // namespace mox::bridge
