// USB printers under Wine: the DLL's scan goes through Wine's SetupAPI, which has no USB
// printer or device to offer here, and the calls that need no device answer as on Windows.

#include <cstdint>
#include <vector>

#include "MoxDll.h"
#include "StackProbe.h"

namespace {

// Makes a pointer into one stack word for CallMeasuringStack. Nothing is lost only because the
// program is 32-bit, and what it points to must outlive the call.
std::uint32_t Arg(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

class UsbPortTest : public MoxDllTest {
  protected:
    const MoxApi& usb = api;
};

TEST_F(UsbPortTest, NoPrinterIsFoundWhereNoneIsPresent) {
    EXPECT_EQ(usb.OpenUsb(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(usb.OpenUsbEx(0x1FC9, 0x0001), MOX_USB_NOT_FOUND);
    EXPECT_EQ(usb.OpenUsbEx(0, 0), MOX_USB_NOT_FOUND);
    // Nothing was entered: handle 0 names no device.
    EXPECT_EQ(usb.CloseUsb(0), 0);
}

TEST_F(UsbPortTest, TheOneShotWriteChecksItsIdsFirst) {
    const std::vector<std::uint8_t> data(16, 0x1B);
    const auto length = static_cast<std::uint32_t>(data.size());
    // A trailing blank is enough to refuse an id. The last call shows that the vid_ and pid_
    // prefixes and lower-case digits pass, since it gets as far as the open.
    EXPECT_EQ(usb.usbportwrite("1FC9 ", "0001", length, data.data()), MOX_USB_BAD_VENDOR_ID);
    EXPECT_EQ(usb.usbportwrite("FFFFFFFF", "0001", length, data.data()), MOX_USB_BAD_VENDOR_ID);
    EXPECT_EQ(usb.usbportwrite("1FC9", "0001 ", length, data.data()), MOX_USB_BAD_PRODUCT_ID);
    EXPECT_EQ(usb.usbportwrite("vid_1fc9", "pid_0001", length, data.data()),
              MOX_USB_WRITE_OPEN_FAILED);
}

TEST_F(UsbPortTest, CallsOnAnEmptyTableGiveTheirInvalidHandleResults) {
    std::uint8_t buffer[8] = {};
    // 0x10000 has 0 in its low 16 bits, so a handle cut to 16 bits would look like handle 0.
    for (const std::uint32_t handle : {0u, 1u, 0xFFFFu, 0x10000u}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(usb.WriteUsb(handle, buffer, sizeof buffer), MOX_USB_INVALID_HANDLE);
        EXPECT_EQ(usb.ReadUsb(handle, buffer, sizeof buffer), 0);
        EXPECT_EQ(usb.CloseUsb(handle), 0);
    }
}

TEST_F(UsbPortTest, EachCallRemovesItsOwnArgumentsFromTheStack) {
    std::uint8_t buffer[4] = {};
    struct Case {
        const char* name;
        // In declaration order; the probe pushes them from the last to the first.
        std::vector<std::uint32_t> arguments;
        std::int32_t result;
    };
    const Case cases[] = {
        {"OpenUsb", {}, MOX_USB_NOT_FOUND},
        {"OpenUsbEx", {0x1FC9, 1}, MOX_USB_NOT_FOUND},
        {"WriteUsb", {0xFFFF, Arg(buffer), sizeof buffer}, MOX_USB_INVALID_HANDLE},
        {"ReadUsb", {0xFFFF, Arg(buffer), sizeof buffer}, 0},
        {"CloseUsb", {0xFFFF}, 0},
        {"usbportwrite", {Arg("0"), Arg("1"), sizeof buffer, Arg(buffer)}, MOX_USB_BAD_VENDOR_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const void* function = library->Address(c.name);
        // Stops the test here, since the probe would otherwise call through a null pointer.
        ASSERT_NE(function, nullptr);
        const ProbedCall call = CallMeasuringStack(function, c.arguments);
        // A __cdecl export would leave its words behind: -12 for the three of WriteUsb. OpenUsb
        // has no arguments, so its shift is 0 under either convention.
        EXPECT_EQ(call.stackShift, 0);
        EXPECT_EQ(call.result, c.result);
    }
}

}  // namespace
