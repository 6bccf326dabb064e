#pragma once
// The fixture of every shared case: the binary under test with its exports found by name, and a
// check after the test that it closed every port it opened.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/conformance/Platform.h"
#include "tests/support/Timing.h"

namespace mox::conformance {

class ConformanceTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    MoxApi api;

  private:
    std::unique_ptr<LoadedBinary> binary_;
};

// Skips the case, with the platform's reason, where it cannot show what the case needs.
#define MOX_SKIP_UNLESS_SHOWN(need)                                   \
    do {                                                              \
        if (const char* why = ::mox::conformance::CannotShow(need)) { \
            GTEST_SKIP() << "not shown on this platform: " << why;    \
        }                                                             \
    } while (false)

// Every byte value, then a pseudo-random run, so that control characters (XON, XOFF, CR, LF,
// NUL) come through in any order.
std::string TestBytes(std::size_t count);

// count bytes the port wrote, and any that follow them at once.
std::string ReceiveAll(const PortPair& pair, std::size_t count);

using mox::test::DurationOf;

}  // namespace mox::conformance
