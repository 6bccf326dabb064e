/*
 * Checks how the text that names a printer port is read, for the net, com, lpt and usb kinds. Good
 * texts are compared with every field of the resulting PortAddress, including the defaults of
 * parts left out or belonging to another kind. Bad texts must throw UsageError with a message that
 * names the mistake and also tells what to type.
 */
#include "moxprint/PortAddress.h"

#include <gtest/gtest.h>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

struct Parsed {
    const char* text;
    PortKind kind;
    std::string name;
    std::uint32_t ip, port, baud, byteSize, parity, stopBits;
    // IDs have 16 bits, so -1 cannot be mistaken for a real one.
    int vendorId, productId;  // -1 for none
};

class ParsePortTest : public testing::TestWithParam<Parsed> {};

TEST_P(ParsePortTest, ReadsEveryPart) {
    const Parsed& want = GetParam();
    const PortAddress got = ParsePortAddress(want.text);
    EXPECT_EQ(got.kind, want.kind);
    // The text is kept as typed, so NET: stays in capitals although the kind is recognised in
    // either case.
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.ip, want.ip);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.baudRate, want.baud);
    EXPECT_EQ(got.byteSize, want.byteSize);
    EXPECT_EQ(got.parity, want.parity);
    EXPECT_EQ(got.stopBits, want.stopBits);
    EXPECT_EQ(got.vendorId ? int{*got.vendorId} : -1, want.vendorId);
    EXPECT_EQ(got.productId ? int{*got.productId} : -1, want.productId);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParsePortTest,
    testing::Values(
        Parsed{"net:192.168.1.100", PortKind::Net, "", 0xC0A80164, 9100, 9600, 8, 0, 0, -1, -1},
        Parsed{"NET:10.0.0.2:9101", PortKind::Net, "", 0x0A000002, 9101, 9600, 8, 0, 0, -1, -1},
        Parsed{"com:COM3", PortKind::Com, "COM3", 0, 9100, 9600, 8, 0, 0, -1, -1},
        Parsed{"com:/dev/ttyUSB0:19200", PortKind::Com, "/dev/ttyUSB0", 0, 9100, 19200, 8, 0, 0, -1,
               -1},
        Parsed{"com:COM1:115200:7E2", PortKind::Com, "COM1", 0, 9100, 115200, 7, 2, 2, -1, -1},
        Parsed{"com:\\\\.\\COM12:9600:8n1.5", PortKind::Com, "\\\\.\\COM12", 0, 9100, 9600, 8, 0, 1,
               -1, -1},
        Parsed{"lpt:LPT1", PortKind::Lpt, "LPT1", 0, 9100, 9600, 8, 0, 0, -1, -1},
        Parsed{"lpt:/dev/usb/lp0", PortKind::Lpt, "/dev/usb/lp0", 0, 9100, 9600, 8, 0, 0, -1, -1},
        Parsed{"usb", PortKind::Usb, "", 0, 9100, 9600, 8, 0, 0, -1, -1},
        Parsed{"usb:0416:5011", PortKind::Usb, "", 0, 9100, 9600, 8, 0, 0, 0x0416, 0x5011},
        Parsed{"usb:0x1fc9:1", PortKind::Usb, "", 0, 9100, 9600, 8, 0, 0, 0x1FC9, 0x0001}));

struct Refused {
    const char* text;
    const char* message;
};

class RefusedPortTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedPortTest, SaysWhatToTypeInstead) {
    try {
        ParsePortAddress(GetParam().text);
        FAIL() << GetParam().text << " was taken";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
        // Holds for every refusal in the table, so a new message needs the word "type" followed by
        // a space as well.
        EXPECT_NE(std::string(error.what()).find("type "), std::string::npos) << error.what();
    }
}

// Without a colon the whole text is taken as the kind, which is why a bare address is reported as
// an unknown one. 12345 is refused because five hex digits exceed 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, RefusedPortTest,
    testing::Values(Refused{"serial:COM1", "unknown port kind 'serial'"},
                    Refused{"192.168.1.100", "unknown port kind '192.168.1.100'"},
                    Refused{"net:", "give the printer's address"},
                    Refused{"net:10.0.0.1:70000", "the port must be a number from 1 to 65535"},
                    Refused{"net:no-such-host.invalid", "no IPv4 address is known"},
                    Refused{"com:", "give the port's name"},
                    Refused{"com:COM1:fast", "neither a baud rate nor a frame like 8N1"},
                    Refused{"lpt:", "give the port's name"},
                    Refused{"usb:0416", "give both IDs or neither"},
                    Refused{"usb:12345:1", "is not a 16-bit hex ID"}));

}  // namespace
}  // namespace mox::print
