/*
 * Checks which web origins may use the bridge and how a new one gets in through a short pairing
 * code. RequestPairing makes a code for one origin and Pair redeems it, after which Allowed
 * accepts that origin. Codes come from a counter and the time is passed in, so each code and each
 * expiry is predictable without waiting.
 */
#include "bridge/OriginGate.h"

#include <gtest/gtest.h>

namespace mox::bridge {
namespace {

using namespace std::chrono_literals;
constexpr const char* Page = "http://till.example:8080";

class OriginGateTest : public testing::Test {
  protected:
    // The counter gets its value only after the gate is built, so the gate's constructor must not
    // draw a code. The first code is 482913, the next 482914.
    OriginGate gate{{"http://localhost:8000"}, [this] { return nextCode++; }};
    std::uint32_t nextCode = 482913;
    OriginGate::Clock::time_point now{};
};

// The whole origin has to match: another port or another scheme on the same host is a different
// origin.
TEST_F(OriginGateTest, OnlyTheConfiguredOriginsAreAllowedAtFirst) {
    EXPECT_TRUE(gate.Allowed("http://localhost:8000"));
    EXPECT_FALSE(gate.Allowed("http://localhost:8001"));
    EXPECT_FALSE(gate.Allowed("https://localhost:8000"));
    EXPECT_FALSE(gate.Allowed(""));
}

TEST_F(OriginGateTest, TheRightCodePairsItsOwnOriginOnce) {
    const std::string code = gate.RequestPairing(Page, now);
    EXPECT_EQ(code, "482913");
    // A code belongs to the origin that asked for it, and a try from elsewhere does not use it up:
    // the next line still succeeds.
    EXPECT_EQ(gate.Pair("http://other.example", code, now), Pairing::NoCode);
    EXPECT_EQ(gate.Pair(Page, code, now + 119s), Pairing::Accepted);
    EXPECT_TRUE(gate.Allowed(Page));
    EXPECT_EQ(gate.AllowedOrigins(), (std::vector<std::string>{"http://localhost:8000", Page}));
    EXPECT_EQ(gate.Pair(Page, code, now), Pairing::NoCode);
}

TEST_F(OriginGateTest, CodesAreSixDigitsWithLeadingZeros) {
    nextCode = 42;
    EXPECT_EQ(gate.RequestPairing(Page, now), "000042");
}

TEST_F(OriginGateTest, AnExpiredCodePairsNothing) {
    const std::string code = gate.RequestPairing(Page, now);
    // The end of the lifetime already counts as expired.
    EXPECT_EQ(gate.Pair(Page, code, now + OriginGate::CodeLifetime), Pairing::NoCode);
    EXPECT_FALSE(gate.Allowed(Page));
}

TEST_F(OriginGateTest, WrongCodesUseUpTheTries) {
    const std::string code = gate.RequestPairing(Page, now);
    // The last permitted wrong try is still answered WrongCode. After it the code is gone, so even
    // the right one gives NoCode.
    for (int i = 0; i < OriginGate::TriesPerCode; ++i)
        EXPECT_EQ(gate.Pair(Page, "000000", now), Pairing::WrongCode) << i;
    EXPECT_EQ(gate.Pair(Page, code, now), Pairing::NoCode);
    EXPECT_FALSE(gate.Allowed(Page));
}

TEST_F(OriginGateTest, ANewRequestReplacesTheOldCode) {
    const std::string first = gate.RequestPairing(Page, now);
    const std::string second = gate.RequestPairing(Page, now);
    ASSERT_NE(first, second);
    // WrongCode and not NoCode, because a code is still pending for this page, just a newer one.
    EXPECT_EQ(gate.Pair(Page, first, now), Pairing::WrongCode);
    EXPECT_EQ(gate.Pair(Page, second, now), Pairing::Accepted);
}

// With page0 there is one request more than the gate holds, so exactly the oldest is dropped.
// Page0 drew 482913 and page1 482914, and page1, now the oldest, must still be there.
TEST_F(OriginGateTest, PendingCodesAreBoundedByDroppingTheOldest) {
    const std::string oldest = gate.RequestPairing("http://page0.example", now);
    for (std::size_t i = 1; i <= OriginGate::PendingCodes; ++i)
        gate.RequestPairing("http://page" + std::to_string(i) + ".example", now + 1s * i);
    EXPECT_EQ(gate.Pair("http://page0.example", oldest, now), Pairing::NoCode);
    EXPECT_EQ(gate.Pair("http://page1.example", "482914", now), Pairing::Accepted);
}

}  // namespace
}  // namespace mox::bridge
