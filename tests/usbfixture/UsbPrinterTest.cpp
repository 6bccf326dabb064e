// The USB calls end to end on Linux: the library's logic and the POSIX backend, pointed at a
// copy of the sysfs layout in which the printer driver's node is a pseudo-terminal, so that the
// test plays the printer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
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

// What the listing gives for an interface, its path narrowed for reading.
struct Listed {
    std::string path;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    // True only if the interface is active and neither default nor removed, so one comparison
    // checks all three flags.
    bool exactlyActive;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& listed, std::ostream* out) {
    *out << '{' << listed.path << ' ' << std::hex << listed.vendorId.value_or(0) << ':'
         << listed.productId.value_or(0) << std::dec << (listed.exactlyActive ? " active" : "")
         << '}';
}

// A failed listing is recorded as a test failure and then gives an empty list, so an expected
// empty list still cannot hide an error.
std::vector<Listed> ListedInterfaces(UsbInterfaceClass interfaceClass, std::size_t maxCount = 20) {
    const auto interfaces = ListUsbInterfaces(interfaceClass, maxCount);
    EXPECT_TRUE(interfaces) << "error " << GetLastError();
    std::vector<Listed> listed;
    for (const UsbInterface& interface : interfaces.value_or(std::vector<UsbInterface>{})) {
        // Each UTF-16 unit is cut to one char, which keeps ASCII paths intact.
        listed.push_back({std::string(interface.path.begin(), interface.path.end()),
                          interface.vendorId, interface.productId,
                          interface.active && !interface.isDefault && !interface.removed});
    }
    return listed;
}

OsHandle OpenPath(const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    // No sharing, and only a file that exists: a missing node must give an error instead of being
    // created.
    return CreateFileW(wide.c_str(), GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0,
                       NullHandle);
}

class UsbPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without raw mode the terminal would alter the stream, for instance by turning a newline
        // into two characters, and the byte comparisons would fail.
        terminal.MakePortRaw();
        PointUsbRootsAt(tree.SysfsRoot(), tree.DevicesRoot());
        // The root hub is present in every test, yet no listing is expected to contain it.
        tree.AddRootHub(1);
    }

    void TearDown() override {
        // Handle 0 closes the last entry and gives 0 once none is left, so the loop both counts
        // and clears what a test forgot, and the next test starts with an empty table.
        int leftOpen = 0;
        while (CloseUsb(0) != 0) ++leftOpen;
        EXPECT_EQ(leftOpen, 0) << "the test left USB devices open";
        // The roots outlive the fixture, whose tree is deleted after this, so they must not go on
        // pointing at it.
        PointUsbRootsAt("/nonexistent/sys", "/nonexistent/dev");
    }

    // A printer whose interface the kernel's printer driver holds, at /dev/usb/lp0.
    void AddPrinter() {
        // The order does not matter to the fixture: sysfs only names lp0, and the link below makes
        // that name lead to the terminal.
        PlugInPrinter();
        tree.LinkNode("usb/lp0", terminal.PortPath());
    }

    void PlugInPrinter() {
        tree.AddDevice({"1-1", "0483", "5720", "SN0001", "bus/usb/001/002"});
        tree.AddInterface("1-1", "1-1:1.0", "07", "lp0");
    }

    // A keyboard whose vendor is one of the listed printer vendors.
    void AddKeyboard() {
        // Neither this device nor its interface gets a node in the device folder, so it can be
        // listed but not opened.
        tree.AddDevice({"1-2", "0483", "c31c", "KB1", "bus/usb/001/003"});
        tree.AddInterface("1-2", "1-2:1.0", "03");
    }

    SysfsTree tree;
    PseudoTerminal terminal;
};

// ---- The listing ----

TEST_F(UsbPrinterTest, ThePrinterClassListsOnlyDevicesWithAPrinterInterface) {
    // Added before the printer although its name sorts after it, so the expected order below
    // cannot come from the order of adding.
    AddKeyboard();
    AddPrinter();
    const std::string printerNode = tree.DevicesRoot() + "/usb/lp0";
    EXPECT_EQ(ListedInterfaces(UsbInterfaceClass::Printer),
              (std::vector<Listed>{{printerNode, 0x0483, 0x5720, true}}));
    // In sysfs order, as the bus-port names sort.
    EXPECT_EQ(
        ListedInterfaces(UsbInterfaceClass::Device),
        (std::vector<Listed>{{printerNode, 0x0483, 0x5720, true},
                             {tree.DevicesRoot() + "/bus/usb/001/003", 0x0483, 0xC31C, true}}));
}

struct NodeCase {
    const char* label;
    // The interface's class, and the node name its printer driver gave it, if any.
    const char* interfaceClass;
    std::optional<std::string> printerNode;
    // May be true only where printerNode is set, since the test then takes its value unchecked.
    bool nodePresent;
    std::string usbfsNode;
    // Below the device-node folder; empty for no path.
    std::string listedBelowDevices;
};

class UsbNodeTest : public UsbPrinterTest, public ::testing::WithParamInterface<NodeCase> {};

// A driver's node counts only if it exists in the device folder. The usbfs path is given without
// such a check, as these cases never create that node, and a device with neither is still listed,
// with an empty path.
TEST_P(UsbNodeTest, GivesThePrinterDriversNodeElseTheUsbfsNode) {
    tree.AddDevice({"1-4", "1fc9", "2016", std::nullopt, GetParam().usbfsNode});
    tree.AddInterface("1-4", "1-4:1.0", GetParam().interfaceClass, GetParam().printerNode);
    // The listing needs the name to exist and never opens it, so any target will do.
    if (GetParam().nodePresent) tree.LinkNode("usb/" + *GetParam().printerNode, "/dev/null");
    const std::string listed = GetParam().listedBelowDevices.empty()
                                   ? std::string{}
                                   : tree.DevicesRoot() + "/" + GetParam().listedBelowDevices;
    EXPECT_EQ(ListedInterfaces(UsbInterfaceClass::Device),
              (std::vector<Listed>{{listed, 0x1FC9, 0x2016, true}}));
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, UsbNodeTest,
    ::testing::Values(
        NodeCase{"DriverNode", "07", "lp3", true, "bus/usb/001/009", "usb/lp3"},
        NodeCase{"DriverNodeMissing", "07", "lp3", false, "bus/usb/001/009", "bus/usb/001/009"},
        NodeCase{"NoDriver", "07", std::nullopt, false, "bus/usb/001/009", "bus/usb/001/009"},
        NodeCase{"NotAPrinter", "ff", std::nullopt, false, "bus/usb/002/004", "bus/usb/002/004"},
        NodeCase{"NoNodeAtAll", "07", std::nullopt, false, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UsbPrinterTest, TheListingStopsAtItsBound) {
    for (const char* name : {"1-1", "1-2", "1-3"}) {
        // No interface is added, so these devices show that the Device class needs none.
        tree.AddDevice({name, "1fc9", "0001", std::nullopt, ""});
    }
    EXPECT_EQ(ListedInterfaces(UsbInterfaceClass::Device, 2).size(), 2u);
    EXPECT_TRUE(ListedInterfaces(UsbInterfaceClass::Device, 0).empty());
}

TEST_F(UsbPrinterTest, NoUsbBusIsAnEmptyList) {
    // Removes the bus folder altogether, which is different from a bus with no devices: the
    // listing must still succeed.
    std::filesystem::remove_all(tree.SysfsRoot() + "/bus/usb");
    EXPECT_TRUE(ListedInterfaces(UsbInterfaceClass::Printer).empty());
    EXPECT_TRUE(ListedInterfaces(UsbInterfaceClass::Device).empty());
}

// ---- Opening and the calls ----

TEST_F(UsbPrinterTest, OpenUsbWritesAndReadsThroughThePrinterNode) {
    AddPrinter();
    ASSERT_EQ(OpenUsb(), 1);

    EXPECT_EQ(WriteUsb(1, "\x1B@hello\n", 8), 8);
    EXPECT_EQ(terminal.ReceiveAllFromPort(8), "\x1B@hello\n");

    terminal.SendToPort("\x12");
    // Bytes cross the pseudo-terminal with a delay, so the read starts only once the byte has
    // arrived.
    terminal.WaitForPortInput(1);
    char status[4] = {};
    // Four bytes are asked for and one is there: the read returns what it has instead of failing.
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
    // The bound comes to 120 ms. The lower limit leaves some room for timers, and the upper one
    // only rules out a hang on a slow machine.
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2000ms);
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbPrinterTest, OpenUsbExFindsThePrinterByItsIds) {
    AddKeyboard();
    AddPrinter();
    ASSERT_EQ(OpenUsbEx(0x0483, 0x5720), 1);
    // Handle 0 names the last entry, here the only one.
    EXPECT_EQ(WriteUsb(0, "\x1DV\x01", 3), 3);
    EXPECT_EQ(terminal.ReceiveAllFromPort(3), "\x1DV\x01");
    EXPECT_NE(CloseUsb(0), 0);
}

TEST_F(UsbPrinterTest, UsbPortWriteSendsEveryByte) {
    AddPrinter();
    std::string data(200000, '\0');
    // The second term shifts the pattern by one for each block of 256 bytes: byte 0 is 0 and byte
    // 256 is 1. A lost or swapped block thus shows, which a plain repeat every 256 bytes would
    // hide.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
    // The reader has to run alongside the write, because a terminal buffers far less than 200000
    // bytes and the writer would otherwise wait for room.
    auto received = std::async(
        std::launch::async, [this, &data] { return terminal.ReceiveFromPort(data.size(), 10s); });

    EXPECT_EQ(usbportwrite("vid_0483", "0x5720", static_cast<uint32_t>(data.size()), data.data()),
              0);
    // Waits for the reader to finish before comparing.
    EXPECT_EQ(received.get(), data);
    EXPECT_EQ(CloseUsb(0), 0) << "usbportwrite left its device in the table";
}

TEST_F(UsbPrinterTest, OpenUsbTakesNoDeviceOutsideThePrinterClass) {
    AddKeyboard();
    // The keyboard shares a listed vendor ID, so only its interface class keeps it out. It is
    // passed over rather than tried, hence not found instead of a failed open.
    EXPECT_EQ(OpenUsb(), MOX_USB_NOT_FOUND);
}

TEST_F(UsbPrinterTest, AMatchWithoutAUsableNodeIsNotOpened) {
    // The keyboard's usbfs node is missing from the fixture, so it cannot be opened.
    AddKeyboard();
    // The IDs do match a listed device, so the code differs from the one for no match at all.
    EXPECT_EQ(OpenUsbEx(0x0483, 0xC31C), MOX_USB_OPEN_FAILED);
    EXPECT_EQ(usbportwrite("0483", "c31c", 1, "x"), MOX_USB_WRITE_OPEN_FAILED);
}

TEST_F(UsbPrinterTest, ThePrinterIsOpenedForOneHolderOnly) {
    AddPrinter();
    ASSERT_EQ(OpenUsb(), 1);
    EXPECT_EQ(OpenUsb(), MOX_USB_OPEN_FAILED);
    // Finding the printer by its IDs leads to the same node, so this open is refused as well.
    EXPECT_EQ(OpenUsbEx(0x0483, 0x5720), MOX_USB_OPEN_FAILED);
    EXPECT_NE(CloseUsb(1), 0);
    // The close both frees the node and empties the table, so the new entry is again number 1.
    EXPECT_EQ(OpenUsb(), 1);
    EXPECT_NE(CloseUsb(1), 0);
}

TEST_F(UsbPrinterTest, TheListedPathOpensAsItIsAndOnlyWhileItsNodeIsThere) {
    AddPrinter();
    const std::vector<Listed> listed = ListedInterfaces(UsbInterfaceClass::Printer);
    ASSERT_EQ(listed.size(), 1u);
    const OsHandle device = OpenPath(listed[0].path);
    ASSERT_NE(device, InvalidHandleValue) << "error " << GetLastError();
    Dword written = 0;
    EXPECT_TRUE(WriteFile(device, "\x1B@", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(terminal.ReceiveAllFromPort(2), "\x1B@");
    EXPECT_TRUE(CloseHandle(device));

    // This deletes the link only. The terminal behind it lives on, so the failure comes from the
    // missing name.
    std::filesystem::remove(listed[0].path);
    EXPECT_EQ(OpenPath(listed[0].path), InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}

TEST_F(UsbPrinterTest, NoUsbBusIsNoPrinterRatherThanAFailure) {
    std::filesystem::remove_all(tree.SysfsRoot() + "/bus/usb");
    // Without a bus the answer is the same as for a bus without a match, not an error code of the
    // listing.
    EXPECT_EQ(OpenUsb(), MOX_USB_NOT_FOUND);
    EXPECT_EQ(OpenUsbEx(0x0483, 0x5720), MOX_USB_NOT_FOUND);
}

}  // namespace
}  // namespace mox::test
