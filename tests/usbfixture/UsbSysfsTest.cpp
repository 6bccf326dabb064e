// The POSIX backend's view of USB devices, read from a copy of the sysfs layout: which devices
// and interfaces it finds, and in which order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/posix/usb/UsbSysfs.h"
#include "tests/usbfixture/SysfsTree.h"

namespace mox::test {
namespace {

using namespace platform::posix;

// A failed listing is recorded but does not stop the test, so callers check the size, fatally,
// before they index the result.
std::vector<UsbDeviceEntry> ListedDevices(const SysfsTree& tree) {
    std::vector<UsbDeviceEntry> devices;
    EXPECT_TRUE(ListUsbDevices(tree.SysfsRoot(), devices));
    return devices;
}

std::vector<std::string> NamesOf(const std::vector<UsbDeviceEntry>& devices) {
    std::vector<std::string> names;
    for (const UsbDeviceEntry& device : devices) names.push_back(device.name);
    return names;
}

class UsbSysfsTest : public ::testing::Test {
  protected:
    SysfsTree tree;
};

TEST_F(UsbSysfsTest, ReadsEachDeviceWithItsInterfaces) {
    // The root hub shares the tree with the printer, yet one device is expected below: hubs of
    // this kind must stay out of the list.
    tree.AddRootHub(1);
    tree.AddDevice({"1-1", "0483", "5720", "SN0001", "bus/usb/001/002"});
    tree.AddInterface("1-1", "1-1:1.0", "07", "lp0");
    tree.AddInterface("1-1", "1-1:1.1", "ff");

    const std::vector<UsbDeviceEntry> devices = ListedDevices(tree);
    ASSERT_EQ(devices.size(), 1u);
    const UsbDeviceEntry& printer = devices[0];
    EXPECT_EQ(printer.name, "1-1");
    // The ids are hexadecimal text without a prefix: "0483" must give 0x0483, which is 1155, and
    // not 483.
    EXPECT_EQ(printer.vendorId, 0x0483);
    EXPECT_EQ(printer.productId, 0x5720);
    EXPECT_EQ(printer.usbfsNode, "bus/usb/001/002");
    ASSERT_EQ(printer.interfaces.size(), 2u);
    EXPECT_EQ(printer.interfaces[0].name, "1-1:1.0");
    EXPECT_EQ(printer.interfaces[0].interfaceClass, 7);
    EXPECT_EQ(printer.interfaces[0].printerNode, "lp0");
    EXPECT_EQ(printer.interfaces[1].interfaceClass, 0xFF);
    EXPECT_EQ(printer.interfaces[1].printerNode, std::nullopt);
    // Addresses are compared, so the result must point into the device's own vector and not at a
    // copy.
    EXPECT_EQ(printer.PrinterInterface(), &printer.interfaces[0]);
}

TEST_F(UsbSysfsTest, OrdersByBusThenPortNumbers) {
    // Added out of order on purpose. Port numbers compare as numbers, so 1-2 precedes 1-10 and
    // 1-2.4 precedes 1-2.10, where plain text order would reverse both pairs; a device also comes
    // before those on the ports below it.
    for (const char* name : {"2-1", "1-10", "1-2", "1-2.3", "1-2.10", "1-2.4"}) {
        tree.AddDevice({name, "1234", "0001", std::nullopt, ""});
    }
    tree.AddRootHub(1);
    EXPECT_EQ(NamesOf(ListedDevices(tree)),
              (std::vector<std::string>{"1-2", "1-2.3", "1-2.4", "1-2.10", "1-10", "2-1"}));
}

TEST_F(UsbSysfsTest, NoUsbBusIsNoDevice) {
    // A missing bus directory, or a missing root as further down, counts as a successful listing
    // of nothing and not as an error.
    std::filesystem::remove_all(tree.SysfsRoot() + "/bus/usb");
    EXPECT_TRUE(ListedDevices(tree).empty());
    std::vector<UsbDeviceEntry> devices;
    EXPECT_TRUE(ListUsbDevices("/nonexistent", devices));
    EXPECT_TRUE(devices.empty());
}

}  // namespace
}  // namespace mox::test
