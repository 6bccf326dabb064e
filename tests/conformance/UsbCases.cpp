// USB printers where none is attached: the scan finds nothing, at once, and the calls that need a
// device say so.

#include <chrono>
#include <cstdint>
#include <vector>

#include "tests/conformance/ConformanceTest.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;

using UsbPortTest = ConformanceTest;

TEST_F(UsbPortTest, NoPrinterIsFoundWithoutDelay) {
    int32_t result = 0;
    const auto waited = DurationOf([&] { result = api.OpenUsb(); });
    if (result > 0) {
        api.CloseUsb(static_cast<uint32_t>(result));
        GTEST_SKIP() << "a USB printer is attached to this machine";
    }
    EXPECT_EQ(result, MOX_USB_NOT_FOUND);
    EXPECT_LT(waited, 1000ms);

    struct Ids {
        uint32_t vendor, product;
    };
    // FFFF is no vendor's ID; 0 matches no device.
    for (const Ids ids : {Ids{0xFFFF, 0xFFFF}, Ids{0, 0}, Ids{0x1FC9, 0x0001}}) {
        SCOPED_TRACE(ids.vendor);
        EXPECT_LT(DurationOf([&] { result = api.OpenUsbEx(ids.vendor, ids.product); }), 1000ms);
        EXPECT_EQ(result, MOX_USB_NOT_FOUND);
    }
    // Nothing was entered: handle 0 names no device.
    EXPECT_EQ(api.CloseUsb(0), 0);
}

TEST_F(UsbPortTest, CallsOnAnEmptyTableGiveTheirInvalidHandleResults) {
    std::uint8_t buffer[8] = {};
    for (const uint32_t handle : {0u, 1u, 0xFFFFu, 0x10000u}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(api.WriteUsb(handle, buffer, sizeof buffer), MOX_USB_INVALID_HANDLE);
        EXPECT_EQ(api.ReadUsb(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(api.CloseUsb(handle), 0);
    }
}

TEST_F(UsbPortTest, TheOneShotWriteChecksItsIdsBeforeLooking) {
    const std::vector<std::uint8_t> data(16, 0x1B);
    const auto length = static_cast<uint32_t>(data.size());
    EXPECT_EQ(api.usbportwrite("1FC9 ", "0001", length, data.data()), MOX_USB_BAD_VENDOR_ID);
    EXPECT_EQ(api.usbportwrite("FFFFFFFF", "0001", length, data.data()), MOX_USB_BAD_VENDOR_ID);
    EXPECT_EQ(api.usbportwrite("1FC9", "0001 ", length, data.data()), MOX_USB_BAD_PRODUCT_ID);
    EXPECT_EQ(api.usbportwrite("vid_1fc9", "pid_0001", length, data.data()),
              MOX_USB_WRITE_OPEN_FAILED);
    EXPECT_EQ(api.usbportwrite("FFFF", "FFFF", length, data.data()), MOX_USB_WRITE_OPEN_FAILED);
    EXPECT_EQ(api.CloseUsb(0), 0);
}

}  // namespace
}  // namespace mox::conformance
