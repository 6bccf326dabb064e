#pragma once
// Requests per minute for each origin (or each address, for requests without one): a bucket of
// that many that refills evenly, so that a burst up to the limit passes and more waits. Any
// thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace mox::bridge {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;
    // Clients followed at once; beyond it, the full buckets are forgotten.
    static constexpr std::size_t MaxClients = 1024;

    explicit RateLimit(std::uint32_t perMinute) : perMinute_(perMinute) {}

    // False when `client` has used up its requests for now.
    bool Take(const std::string& client, Clock::time_point now);

  private:
    struct Bucket {
        double tokens;
        Clock::time_point seen;
    };
    double Refilled(const Bucket& bucket, Clock::time_point now) const;

    std::mutex mutex_;
    double perMinute_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace mox::bridge
