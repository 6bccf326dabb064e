/*
 * Keeps a token bucket for each client and refills it from the time since its last request, so no
 * timer is needed.
 */
#include "bridge/RateLimit.h"

#include <algorithm>

namespace mox::bridge {

double RateLimit::Refilled(const Bucket& bucket, Clock::time_point now) const {
    // Elapsed time is in minutes: at 60 per minute, half a second adds 0.5 token.
    const std::chrono::duration<double, std::ratio<60>> elapsed = now - bucket.seen;
    return std::min(perMinute_, bucket.tokens + elapsed.count() * perMinute_);
}

bool RateLimit::Take(const std::string& client, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    if (buckets_.size() >= MaxClients && !buckets_.contains(client)) {
        // A full bucket can go without loss, since a returning client starts with a full one.
        std::erase_if(buckets_,
                      [&](const auto& entry) { return Refilled(entry.second, now) >= perMinute_; });
        // Every one is busy: a new client waits for room rather than growing the table.
        if (buckets_.size() >= MaxClients) return false;
    }
    auto [found, added] = buckets_.try_emplace(client, Bucket{perMinute_, now});
    Bucket& bucket = found->second;
    bucket.tokens = Refilled(bucket, now);
    bucket.seen = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace mox::bridge
