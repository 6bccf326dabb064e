#pragma once
// The base of every unit test that reaches the platform: each test starts with a fresh fake and
// empty port tables, and fails if it leaves a handle open, closes one twice, uses one it does not
// hold, or scripts an outcome that never comes.

#include <gtest/gtest.h>

#include "tests/fake/FakePlatform.h"

namespace mox::fake {

class FakePlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Entries still in a table are dropped without a close, so a port the test forgot to close
    // shows up as a handle never closed; entries the test made up itself just disappear.
    void TearDown() override;

    FakePlatform& fake = Fake();
};

// The device name was widened, however often, from the caller's bytes in the thread's ANSI code
// page, refusing characters it cannot convert: how many calls and what room they take are the
// library's own business.
void ExpectNameReadInTheThreadsAnsiCodePage(const char* name);

// Empties all four port tables, closing nothing.
void DropAllPortEntries();

}  // namespace mox::fake
