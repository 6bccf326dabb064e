// The POSIX backend's view of USB devices, read from a copy of the sysfs layout: which devices
// and interfaces it finds, in which order, and the device paths it gives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/posix/usb/UsbPaths.h"
#include "os/posix/usb/UsbSysfs.h"
#include "tests/usbfixture/SysfsTree.h"

namespace mox::test {
namespace {

using namespace platform::posix;

const std::string PrinterSuffix = "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
const std::string DeviceSuffix = "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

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
    tree.AddRootHub(1);
    tree.AddDevice({"1-1", "0483", "5720", "SN0001", "bus/usb/001/002"});
    tree.AddInterface("1-1", "1-1:1.0", "07", "lp0");
    tree.AddInterface("1-1", "1-1:1.1", "ff");

    const std::vector<UsbDeviceEntry> devices = ListedDevices(tree);
    ASSERT_EQ(devices.size(), 1u);
    const UsbDeviceEntry& printer = devices[0];
    EXPECT_EQ(printer.name, "1-1");
    EXPECT_EQ(printer.vendorId, 0x0483);
    EXPECT_EQ(printer.productId, 0x5720);
    EXPECT_EQ(printer.serial, "SN0001");
    EXPECT_EQ(printer.usbfsNode, "bus/usb/001/002");
    ASSERT_EQ(printer.interfaces.size(), 2u);
    EXPECT_EQ(printer.interfaces[0].name, "1-1:1.0");
    EXPECT_EQ(printer.interfaces[0].interfaceClass, 7);
    EXPECT_EQ(printer.interfaces[0].printerNode, "lp0");
    EXPECT_EQ(printer.interfaces[1].interfaceClass, 0xFF);
    EXPECT_EQ(printer.interfaces[1].printerNode, std::nullopt);
    EXPECT_EQ(printer.PrinterInterface(), &printer.interfaces[0]);
}

TEST_F(UsbSysfsTest, OrdersByBusThenPortNumbers) {
    for (const char* name : {"2-1", "1-10", "1-2", "1-2.3", "1-2.10", "1-2.4"}) {
        tree.AddDevice({name, "1234", "0001", std::nullopt, ""});
    }
    tree.AddRootHub(1);
    EXPECT_EQ(NamesOf(ListedDevices(tree)),
              (std::vector<std::string>{"1-2", "1-2.3", "1-2.4", "1-2.10", "1-10", "2-1"}));
}

TEST_F(UsbSysfsTest, NoUsbBusIsNoDevice) {
    std::filesystem::remove_all(tree.SysfsRoot() + "/bus/usb");
    EXPECT_TRUE(ListedDevices(tree).empty());
    std::vector<UsbDeviceEntry> devices;
    EXPECT_TRUE(ListUsbDevices("/nonexistent", devices));
    EXPECT_TRUE(devices.empty());
}

TEST_F(UsbSysfsTest, ThePrinterClassListsOnlyDevicesWithAPrinterInterface) {
    tree.AddDevice({"1-1", "046d", "c31c", "KB1", ""});
    tree.AddInterface("1-1", "1-1:1.0", "03");
    tree.AddDevice({"1-2", "0483", "5720", "SN0001", ""});
    tree.AddInterface("1-2", "1-2:1.0", "07");
    const std::vector<UsbDeviceEntry> devices = ListedDevices(tree);

    EXPECT_EQ(UsbInterfacePaths(devices, UsbInterfaceKind::Printer),
              std::vector<std::string>{"\\\\?\\usb#vid_0483&pid_5720#SN0001" + PrinterSuffix});
    EXPECT_EQ(UsbInterfacePaths(devices, UsbInterfaceKind::Device),
              (std::vector<std::string>{"\\\\?\\usb#vid_046d&pid_c31c#KB1" + DeviceSuffix,
                                        "\\\\?\\usb#vid_0483&pid_5720#SN0001" + DeviceSuffix}));
}

struct InstanceCase {
    const char* label;
    std::optional<std::string> serial;
    // A second device of the same IDs, with this serial.
    std::optional<std::string> twinSerial;
    std::string instance;
};

class UsbInstanceTest : public UsbSysfsTest, public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(UsbInstanceTest, IsTheSerialWhereItCanServeElseTheBusPortName) {
    tree.AddDevice({"3-1.4", "1fc9", "2016", GetParam().serial, ""});
    if (GetParam().twinSerial) tree.AddDevice({"3-2", "1fc9", "2016", GetParam().twinSerial, ""});
    const std::vector<std::string> paths =
        UsbInterfacePaths(ListedDevices(tree), UsbInterfaceKind::Device);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], "\\\\?\\usb#vid_1fc9&pid_2016#" + GetParam().instance + DeviceSuffix);
}

INSTANTIATE_TEST_SUITE_P(
    Serials, UsbInstanceTest,
    ::testing::Values(InstanceCase{"Serial", "A1b2C3", std::nullopt, "A1b2C3"},
                      InstanceCase{"NoSerial", std::nullopt, std::nullopt, "3-1.4"},
                      InstanceCase{"EmptySerial", "", std::nullopt, "3-1.4"},
                      InstanceCase{"SerialWithSeparator", "AB#12", std::nullopt, "3-1.4"},
                      InstanceCase{"SerialWithBlank", "AB 12", std::nullopt, "3-1.4"},
                      InstanceCase{"SharedSerial", "123456", "123456", "3-1.4"},
                      InstanceCase{"DifferentSerials", "123456", "654321", "123456"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UsbSysfsTest, APathNamesItsDeviceInAnyLetterCase) {
    tree.AddDevice({"1-1", "046d", "c31c", "KB1", ""});
    tree.AddDevice({"1-2", "0483", "5720", "SN0001", ""});
    tree.AddInterface("1-2", "1-2:1.0", "07");
    const std::vector<UsbDeviceEntry> devices = ListedDevices(tree);

    const auto printer =
        FindUsbInterface("\\\\?\\USB#VID_0483&PID_5720#SN0001" + PrinterSuffix, devices);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->device->name, "1-2");
    EXPECT_EQ(printer->kind, UsbInterfaceKind::Printer);
    const auto keyboard =
        FindUsbInterface("\\\\?\\usb#vid_046d&pid_c31c#KB1" + DeviceSuffix, devices);
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->device->name, "1-1");
    EXPECT_EQ(keyboard->kind, UsbInterfaceKind::Device);
    // No printer interface, another serial, another class: not present.
    EXPECT_FALSE(FindUsbInterface("\\\\?\\usb#vid_046d&pid_c31c#KB1" + PrinterSuffix, devices));
    EXPECT_FALSE(FindUsbInterface("\\\\?\\usb#vid_0483&pid_5720#SN0002" + PrinterSuffix, devices));
    EXPECT_FALSE(FindUsbInterface("\\\\?\\usb#vid_0483&pid_5720#SN0001#{0}", devices));
}

}  // namespace
}  // namespace mox::test
