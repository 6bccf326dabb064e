#include "bridge/RateLimit.h"

#include <gtest/gtest.h>

namespace mox::bridge {
namespace {

using namespace std::chrono_literals;

int Taken(RateLimit& limit, const std::string& client, int tries, RateLimit::Clock::time_point at) {
    int taken = 0;
    for (int i = 0; i < tries; ++i) taken += limit.Take(client, at) ? 1 : 0;
    return taken;
}

TEST(RateLimitTest, ABurstUpToTheLimitPassesAndTheRestWaits) {
    RateLimit limit(60);
    const RateLimit::Clock::time_point start{};
    EXPECT_EQ(Taken(limit, "a", 100, start), 60);
    // One a second comes back.
    EXPECT_EQ(Taken(limit, "a", 5, start + 500ms), 0);
    EXPECT_EQ(Taken(limit, "a", 5, start + 1s), 1);
    EXPECT_EQ(Taken(limit, "a", 5, start + 4s), 3);
    // Never more than the limit, however long it rested.
    EXPECT_EQ(Taken(limit, "a", 100, start + 1h), 60);
}

TEST(RateLimitTest, EachClientHasItsOwn) {
    RateLimit limit(3);
    const RateLimit::Clock::time_point start{};
    EXPECT_EQ(Taken(limit, "http://a.example", 5, start), 3);
    EXPECT_EQ(Taken(limit, "http://b.example", 5, start), 3);
}

TEST(RateLimitTest, ManyClientsAreForgottenOnceTheirBucketsRefill) {
    RateLimit limit(2);
    const RateLimit::Clock::time_point start{};
    for (std::size_t i = 0; i < RateLimit::MaxClients; ++i)
        ASSERT_TRUE(limit.Take("client" + std::to_string(i), start));
    // The table is full of busy clients: a new one waits.
    EXPECT_FALSE(limit.Take("newcomer", start));
    // A minute on, the old ones are full again and make room.
    EXPECT_TRUE(limit.Take("newcomer", start + 1min));
}

}  // namespace
}  // namespace mox::bridge
