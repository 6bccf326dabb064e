// The USB calls end to end on Linux: the library's logic and the POSIX backend, pointed at a
// copy of the sysfs layout in which the printer driver's node is a pseudo-terminal, so that the
// test plays the printer.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "os/Platform.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/Timing.h"
#include "tests/usbfixture/FixtureUsbRoots.h"
#include "tests/usbfixture/SysfsTree.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;
using namespace platform;

const std::string PrinterPath =
    "\\\\?\\usb#vid_0483&pid_5720#SN0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// Every interface path the platform's device-setup calls report for the class.
std::vector<std::string> InterfacePaths(const Guid& interfaceClass) {
    std::vector<std::string> paths;
    const DeviceInfoSet set = SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr,
                                                   DigcfPresent | DigcfDeviceInterface);
    EXPECT_NE(set, InvalidHandleValue);
    if (set == InvalidHandleValue) return paths;
    SpDeviceInterfaceData record{};
    record.cbSize = SpDeviceInterfaceDataSize;
    for (Dword i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, i, &record); ++i) {
        EXPECT_EQ(record.flags, SpintActive);
        Dword size = 0;
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &record, nullptr, 0, &size, nullptr));
        EXPECT_EQ(GetLastError(), ErrorInsufficientBuffer);
        std::vector<std::uint32_t> block((size + 3) / 4);
        auto* detail = reinterpret_cast<SpDeviceInterfaceDetailDataW*>(block.data());
        detail->cbSize = SpDeviceInterfaceDetailDataWSize;
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &record, detail, size, nullptr, nullptr));
        std::string path;
        for (const char16_t* unit = detail->devicePath; *unit != u'\0'; ++unit) {
            path.push_back(static_cast<char>(*unit));
        }
        paths.push_back(path);
    }
    EXPECT_EQ(GetLastError(), ErrorNoMoreItems);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return paths;
}

class UsbPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        terminal.MakePortRaw();
        PointUsbRootsAt(tree.SysfsRoot(), tree.DevicesRoot());
        tree.AddRootHub(1);
    }

    void TearDown() override {
        int leftOpen = 0;
        while (CloseUsb(0) != 0) ++leftOpen;
        EXPECT_EQ(leftOpen, 0) << "the test left USB devices open";
        PointUsbRootsAt("/nonexistent/sys", "/nonexistent/dev");
    }

    // A printer whose interface the kernel's printer driver holds, at /dev/usb/lp0.
    void AddPrinter() {
        PlugInPrinter();
        tree.LinkNode("usb/lp0", terminal.PortPath());
    }

    void PlugInPrinter() {
        tree.AddDevice({"1-1", "0483", "5720", "SN0001", "bus/usb/001/002"});
        tree.AddInterface("1-1", "1-1:1.0", "07", "lp0");
    }

    // A keyboard whose vendor is one of the listed printer vendors.
    void AddKeyboard() {
        tree.AddDevice({"1-2", "0483", "c31c", "KB1", "bus/usb/001/003"});
        tree.AddInterface("1-2", "1-2:1.0", "03");
    }

    SysfsTree tree;
    PseudoTerminal terminal;
};

TEST_F(UsbPrinterTest, DiscoveryGivesThePrinterItsWindowsPath) {
    AddKeyboard();
    AddPrinter();
    EXPECT_EQ(InterfacePaths(GuidDevinterfaceUsbPrint), std::vector<std::string>{PrinterPath});
    EXPECT_EQ(InterfacePaths(GuidDevinterfaceUsbDevice),
              (std::vector<std::string>{
                  "\\\\?\\usb#vid_0483&pid_5720#SN0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
                  "\\\\?\\usb#vid_0483&pid_c31c#KB1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"}));
}

TEST_F(UsbPrinterTest, OpenUsbWritesAndReadsThroughThePrinterNode) {
    AddPrinter();
    ASSERT_EQ(OpenUsb(), 1);

    EXPECT_EQ(WriteUsb(1, "\x1B@hello\n", 8), 8);
    EXPECT_EQ(terminal.ReceiveAllFromPort(8), "\x1B@hello\n");

    terminal.SendToPort("\x12");
    terminal.WaitForPortInput(1);
    char status[4] = {};
    EXPECT_EQ(ReadUsb(1, status, sizeof status), 1);
    EXPECT_EQ(status[0], '\x12');
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbPrinterTest, AReadWithNothingToReadEndsWithinItsBound) {
    AddPrinter();
    ASSERT_EQ(OpenUsb(), 1);
    char buffer[5];
    int32_t result = -1;
    // 20 ms for each of the 5 bytes and 20 ms more.
    const auto waited = DurationOf([&] { result = ReadUsb(1, buffer, sizeof buffer); });
    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2000ms);
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbPrinterTest, OpenUsbExFindsThePrinterByItsIds) {
    AddKeyboard();
    AddPrinter();
    ASSERT_EQ(OpenUsbEx(0x0483, 0x5720), 1);
    EXPECT_EQ(WriteUsb(0, "\x1DV\x01", 3), 3);
    EXPECT_EQ(terminal.ReceiveAllFromPort(3), "\x1DV\x01");
    EXPECT_NE(CloseUsb(0), 0);
}

TEST_F(UsbPrinterTest, UsbPortWriteSendsEveryByte) {
    AddPrinter();
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
    auto received = std::async(
        std::launch::async, [this, &data] { return terminal.ReceiveFromPort(data.size(), 10s); });

    EXPECT_EQ(usbportwrite("vid_0483", "0x5720", static_cast<uint32_t>(data.size()), data.data()),
              0);
    EXPECT_EQ(received.get(), data);
    EXPECT_EQ(CloseUsb(0), 0) << "usbportwrite left its device in the table";
}

TEST_F(UsbPrinterTest, OpenUsbTakesNoDeviceOutsideThePrinterClass) {
    AddKeyboard();
    EXPECT_EQ(OpenUsb(), MOX_USB_NOT_FOUND);
}

TEST_F(UsbPrinterTest, AMatchWithoutAUsableNodeIsNotOpened) {
    // The keyboard's usbfs node is missing from the fixture, so it cannot be opened.
    AddKeyboard();
    EXPECT_EQ(OpenUsbEx(0x0483, 0xC31C), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(usbportwrite("0483", "c31c", 1, "x"), MOX_USB_WRITE_OPEN_FAILED);
}

TEST_F(UsbPrinterTest, ThePrinterIsOpenedForOneHolderOnly) {
    AddPrinter();
    ASSERT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsb(), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(OpenUsbEx(0x0483, 0x5720), MOX_USB_OPEN_FAILED);
    EXPECT_NE(CloseUsb(1), 0);
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbPrinterTest, APathIsLookedUpAfreshAtEveryOpen) {
    AddPrinter();
    const std::u16string path(PrinterPath.begin(), PrinterPath.end());
    tree.Unplug("1-1");
    EXPECT_EQ(CreateFileW(path.c_str(), GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0,
                          NullHandle),
              InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorFileNotFound);

    PlugInPrinter();
    const OsHandle device = CreateFileW(path.c_str(), GenericRead | GenericWrite, 0, nullptr,
                                        OpenExisting, 0, NullHandle);
    ASSERT_NE(device, InvalidHandleValue);
    EXPECT_TRUE(CloseHandle(device));
}

TEST_F(UsbPrinterTest, NoUsbBusIsNoPrinterRatherThanAFailure) {
    std::filesystem::remove_all(tree.SysfsRoot() + "/bus/usb");
    EXPECT_EQ(OpenUsb(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(OpenUsbEx(0x0483, 0x5720), MOX_USB_NOT_FOUND);
}

}  // namespace
}  // namespace mox::test
