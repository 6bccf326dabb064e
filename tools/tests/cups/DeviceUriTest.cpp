// The backend's device URIs and their options: what each form opens, and what a wrong one says.

#include "cups/DeviceUri.h"

#include <gtest/gtest.h>

namespace mox::cups {
namespace {

using print::PortKind;

struct Parsed {
    const char* uri;
    PortKind kind;
    std::string host;
    std::uint16_t port;
    std::string name;
    std::uint32_t baud, byteSize, parity, stopBits;
    int vendorId, productId;  // -1 for none
};

class DeviceUriTest : public testing::TestWithParam<Parsed> {};

TEST_P(DeviceUriTest, OpensWhatTheFormSays) {
    const Parsed& want = GetParam();
    const DeviceUri got = ParseDeviceUri(want.uri);
    EXPECT_EQ(got.address.kind, want.kind);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.address.port, want.port);
    EXPECT_EQ(got.address.name, want.name);
    EXPECT_EQ(got.address.baudRate, want.baud);
    EXPECT_EQ(got.address.byteSize, want.byteSize);
    EXPECT_EQ(got.address.parity, want.parity);
    EXPECT_EQ(got.address.stopBits, want.stopBits);
    EXPECT_EQ(got.address.vendorId ? int{*got.address.vendorId} : -1, want.vendorId);
    EXPECT_EQ(got.address.productId ? int{*got.address.productId} : -1, want.productId);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DeviceUriTest,
    testing::Values(Parsed{"moxprint://192.168.1.50", PortKind::Net, "192.168.1.50", 9100, "", 9600,
                           8, 0, 0, -1, -1},
                    Parsed{"moxprint://kitchen.local:9101/", PortKind::Net, "kitchen.local", 9101,
                           "", 9600, 8, 0, 0, -1, -1},
                    Parsed{"moxprint://10.0.0.2?confirm=off", PortKind::Net, "10.0.0.2", 9100, "",
                           9600, 8, 0, 0, -1, -1},
                    Parsed{"moxprint:/dev/ttyUSB0?baud=19200&format=7E2", PortKind::Com, "", 9100,
                           "/dev/ttyUSB0", 19200, 7, 2, 2, -1, -1},
                    Parsed{"moxprint:///dev/ttyS1?format=8o1.5", PortKind::Com, "", 9100,
                           "/dev/ttyS1", 9600, 8, 1, 1, -1, -1},
                    Parsed{"moxprint:/dev/serial/by-id/usb-Printer%20X-if00", PortKind::Com, "",
                           9100, "/dev/serial/by-id/usb-Printer X-if00", 9600, 8, 0, 0, -1, -1},
                    Parsed{"moxprint:/dev/usb/lp0", PortKind::Lpt, "", 9100, "/dev/usb/lp0", 9600,
                           8, 0, 0, -1, -1},
                    Parsed{"moxprint:/dev/parport0", PortKind::Lpt, "", 9100, "/dev/parport0", 9600,
                           8, 0, 0, -1, -1},
                    Parsed{"moxprint:usb", PortKind::Usb, "", 9100, "", 9600, 8, 0, 0, -1, -1},
                    Parsed{"moxprint:usb/0416:5011?wait=10", PortKind::Usb, "", 9100, "", 9600, 8,
                           0, 0, 0x0416, 0x5011}));

TEST(DeviceUriTest, ReadsTheJobOptions) {
    const DeviceUri plain = ParseDeviceUri("moxprint://printer");
    EXPECT_EQ(plain.confirm, Confirm::Auto);
    EXPECT_EQ(plain.wait, std::chrono::seconds(300));
    EXPECT_EQ(plain.connect, std::chrono::seconds(30));
    EXPECT_EQ(plain.timeout, std::chrono::seconds(3));
    EXPECT_EQ(plain.confirmTimeout, std::chrono::seconds(10));

    const DeviceUri set = ParseDeviceUri(
        "moxprint://printer?confirm=require&wait=0&connect=5&timeout=7&confirm-timeout=60");
    EXPECT_EQ(set.confirm, Confirm::Require);
    EXPECT_EQ(set.wait, std::chrono::seconds(0));
    EXPECT_EQ(set.connect, std::chrono::seconds(5));
    EXPECT_EQ(set.timeout, std::chrono::seconds(7));
    EXPECT_EQ(set.confirmTimeout, std::chrono::seconds(60));
    EXPECT_EQ(ParseDeviceUri("moxprint:usb?confirm=off").confirm, Confirm::Off);
}

struct Refused {
    const char* uri;
    const char* message;
};

class RefusedUriTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedUriTest, SaysWhatIsWrong) {
    try {
        ParseDeviceUri(GetParam().uri);
        FAIL() << GetParam().uri << " was taken";
    } catch (const UriError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, RefusedUriTest,
    testing::Values(
        Refused{"socket://10.0.0.1", "'socket://10.0.0.1' is no moxprint: URI"},
        Refused{"moxprint://10.0.0.1?colour=red", "unknown option 'colour'"},
        Refused{"moxprint://10.0.0.1?wait=soon", "wait=soon must be a whole number of seconds"},
        Refused{"moxprint://10.0.0.1?wait=-1", "from 0 to 86400"},
        Refused{"moxprint://10.0.0.1?timeout=0", "timeout=0 must be a whole number"},
        Refused{"moxprint://10.0.0.1?confirm=yes", "confirm=yes must be auto, require or off"},
        Refused{"moxprint://10.0.0.1?wait=1&wait=2", "option 'wait' is given twice"},
        Refused{"moxprint://10.0.0.1?wait", "option 'wait' is not NAME=VALUE"},
        Refused{"moxprint://10.0.0.1?baud=9600", "baud= is for serial ports only"},
        Refused{"moxprint:/dev/lp0?format=8N1", "format= is for serial ports only"},
        Refused{"moxprint:/dev/ttyS0?format=9N1", "format=9N1 must be data bits, parity"},
        Refused{"moxprint:/dev/ttyS0?baud=0", "baud=0 is no baud rate"},
        Refused{"moxprint://10.0.0.1:0", "the port must be a number from 1 to 65535"},
        Refused{"moxprint://10.0.0.1:print", "the port must be a number"},
        Refused{"moxprint://10.0.0.1/queue", "a network printer's URI has no path"},
        Refused{"moxprint://:9100", "give the printer's host name or address"},
        Refused{"moxprint://[::1]", "only IPv4 addresses and host names"},
        Refused{"moxprint://admin@10.0.0.1", "takes no user name"},
        Refused{"moxprint:usb/0416", "'0416' is not VID:PID in hex"},
        Refused{"moxprint:usb/0416:50111", "is not VID:PID in hex"},
        Refused{"moxprint:ttyS0", "give moxprint://HOST[:PORT], moxprint:/dev/NAME"},
        Refused{"moxprint:/dev/tty%4", "'%' must be followed by two hex digits"},
        Refused{"moxprint://10.0.0.1#top", "has no '#'"}));

}  // namespace
}  // namespace mox::cups
