#pragma once
// The tests of one binary share the one library of the process, so each test closes what it
// opened; the fixture checks that it did.

#include <gtest/gtest.h>

#include "MoxPrinterDll.h"
#include "tests/support/Timing.h"

namespace mox::test {

class LibraryTest : public ::testing::Test {
  protected:
    void TearDown() override {
        int serialLeftOpen = 0;
        while (CloseCom(0) != 0) ++serialLeftOpen;
        EXPECT_EQ(serialLeftOpen, 0) << "the test left serial ports open";
        EXPECT_EQ(CloseLpt(0), 0) << "the test left its last parallel port open";
    }
};

}  // namespace mox::test
