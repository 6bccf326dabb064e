// The USB calls of the shipped library on this machine's own sysfs, where no printer is
// attached: the scan finds nothing, at once, and the calls that need a device say so.

#include <gtest/gtest.h>

#include <chrono>

#include "MoxPrinterDll.h"
#include "tests/integration/LibraryTest.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

class UsbPortTest : public LibraryTest {};

TEST_F(UsbPortTest, NoPrinterIsFoundWithoutDelay) {
    int32_t result = 0;
    const auto waited = DurationOf([&] { result = OpenUsb(); });
    if (result > 0) {
        CloseUsb(static_cast<uint32_t>(result));
        GTEST_SKIP() << "a USB printer is attached to this machine";
    }
    EXPECT_EQ(result, MOX_USB_NOT_FOUND);
    EXPECT_LT(waited, 1000ms);

    // FFFF is no vendor's ID.
    const auto waitedEx = DurationOf([&] { result = OpenUsbEx(0xFFFF, 0xFFFF); });
    EXPECT_EQ(result, MOX_USB_NOT_FOUND);
    EXPECT_LT(waitedEx, 1000ms);
}

TEST_F(UsbPortTest, CallsWithoutADeviceSaySo) {
    char buffer[4] = {};
    EXPECT_EQ(WriteUsb(1, buffer, sizeof buffer), MOX_USB_INVALID_HANDLE);
    EXPECT_EQ(ReadUsb(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(CloseUsb(0), 0);
    EXPECT_EQ(usbportwrite("FFFF", "FFFF", sizeof buffer, buffer), MOX_USB_WRITE_OPEN_FAILED);
    EXPECT_EQ(usbportwrite("FFFF ", "FFFF", sizeof buffer, buffer), MOX_USB_BAD_VENDOR_ID);
}

}  // namespace
}  // namespace mox::test
