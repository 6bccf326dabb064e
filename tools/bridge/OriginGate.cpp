/*
 * Keeps the list of allowed origins and the codes waiting to be typed in, both under one mutex.
 * RequestPairing stores a code for an origin, and Pair moves that origin to the allowed list when
 * the right code comes back in time. Callers pass in the time, so expiry follows their clock
 * reading.
 */
#include "bridge/OriginGate.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace mox::bridge {

OriginGate::OriginGate(std::vector<std::string> allowed, std::function<std::uint32_t()> codes)
    : allowed_(std::move(allowed)), codes_(std::move(codes)) {
    if (!codes_) {
        codes_ = [] {
            std::random_device random;
            return std::uniform_int_distribution<std::uint32_t>(0, 999999)(random);
        };
    }
}

bool OriginGate::Allowed(const std::string& origin) const {
    const std::lock_guard lock(mutex_);
    return std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

std::vector<std::string> OriginGate::AllowedOrigins() const {
    const std::lock_guard lock(mutex_);
    return allowed_;
}

std::string OriginGate::RequestPairing(const std::string& origin, Clock::time_point now) {
    char code[8];
    // The remainder keeps any generator within six digits, and zeros fill the front: 42 becomes
    // "000042".
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(codes_() % 1000000));
    const std::lock_guard lock(mutex_);
    std::erase_if(pending_, [now](const auto& entry) { return entry.second.expires <= now; });
    // An origin that has a code already just gets it replaced, so nobody else's is dropped.
    // Lifetimes are equal, so the earliest expiry is the oldest request.
    if (pending_.size() >= PendingCodes && !pending_.contains(origin)) {
        const auto oldest = std::min_element(
            pending_.begin(), pending_.end(),
            [](const auto& a, const auto& b) { return a.second.expires < b.second.expires; });
        pending_.erase(oldest);
    }
    pending_[origin] = {code, now + CodeLifetime, TriesPerCode};
    return code;
}

Pairing OriginGate::Pair(const std::string& origin, const std::string& code,
                         Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const auto found = pending_.find(origin);
    if (found == pending_.end()) return Pairing::NoCode;
    if (found->second.expires <= now) {
        pending_.erase(found);
        return Pairing::NoCode;
    }
    if (found->second.code != code) {
        // The fifth wrong code removes the entry but still answers WrongCode; the next try gets
        // NoCode.
        if (--found->second.triesLeft <= 0) pending_.erase(found);
        return Pairing::WrongCode;
    }
    pending_.erase(found);
    if (std::find(allowed_.begin(), allowed_.end(), origin) == allowed_.end())
        allowed_.push_back(origin);
    return Pairing::Accepted;
}

}  // namespace mox::bridge
