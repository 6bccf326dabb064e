// The printers offered to the spooler, on a made-up /dev and /sys/class/tty.

#include "cups/DeviceList.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mox::cups {
namespace {

namespace fs = std::filesystem;
using tools::UsbInterface;

class DeviceListTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("cups-devices-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        places_ = {root_ / "dev", root_ / "sys"};
        fs::create_directories(places_.dev / "usb");
        fs::create_directories(places_.ttyClass);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Device(const std::string& name) { std::ofstream(places_.dev / name).put('\0'); }
    void Uart(const std::string& name, const std::string& type) {
        fs::create_directories(places_.ttyClass / name);
        std::ofstream(places_.ttyClass / name / "type") << type << "\n";
    }

    fs::path root_;
    DevicePlaces places_;
};

TEST_F(DeviceListTest, OffersTheNetworkAndTheDevicesPresent) {
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyS1", "ttyS2", "lp0", "usb/lp1",
                             "ttyUSB", "lpx", "tty1", "usb/hiddev0"})
        Device(name);
    Uart("ttyS0", "4");  // a 16550A
    Uart("ttyS1", "0");  // no UART behind it
    // ttyS2 says nothing of a UART: not offered either.
    const std::vector<UsbInterface> usb = {
        {UsbInterface::Kind::Printer, 0x0416, 0x5011, "/sys/bus/usb/devices/1-1:1.0"},
        {UsbInterface::Kind::Device, 0x046D, 0xC52B, "/sys/bus/usb/devices/1-2"},
        // A second interface of the same printer: one entry.
        {UsbInterface::Kind::Printer, 0x0416, 0x5011, "/sys/bus/usb/devices/1-1:1.1"},
        {UsbInterface::Kind::Printer, 0x1FC9, 0x2016, "/sys/bus/usb/devices/1-3:1.0"},
    };
    const std::string dev = places_.dev.string();
    const std::string model = " \"ESC/POS receipt printer\" ";
    const std::vector<std::string> want = {
        "network moxprint" + model + "\"ESC/POS printer on the network (moxprint://HOST[:PORT])\"",
        "direct moxprint:usb/0416:5011" + model + "\"USB receipt printer 0416:5011\" \"\" \"\"",
        "direct moxprint:usb/1FC9:2016" + model + "\"USB receipt printer 1FC9:2016\" \"\" \"\"",
        "serial moxprint:" + dev + "/ttyUSB0?baud=9600&format=8N1" + model +
            "\"Serial receipt printer on " + dev + "/ttyUSB0\" \"\" \"\"",
        "serial moxprint:" + dev + "/ttyACM1?baud=9600&format=8N1" + model +
            "\"Serial receipt printer on " + dev + "/ttyACM1\" \"\" \"\"",
        "serial moxprint:" + dev + "/ttyS0?baud=9600&format=8N1" + model +
            "\"Serial receipt printer on " + dev + "/ttyS0\" \"\" \"\"",
        "direct moxprint:" + dev + "/lp0" + model + "\"Parallel receipt printer on " + dev +
            "/lp0\" \"\" \"\"",
        "direct moxprint:" + dev + "/usb/lp1" + model + "\"Parallel receipt printer on " + dev +
            "/usb/lp1\" \"\" \"\"",
    };
    EXPECT_EQ(DiscoveryLines(places_, usb), want);
}

TEST_F(DeviceListTest, OffersTheNetworkWhereNoDeviceIs) {
    fs::remove_all(places_.dev);
    const std::vector<std::string> lines = DiscoveryLines(places_, {});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("network moxprint ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace mox::cups
