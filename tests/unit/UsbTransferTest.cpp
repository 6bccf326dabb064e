// WriteUsb, ReadUsb, CloseUsb and usbportwrite on the recording fake, with ParseHexId, which
// reads the IDs of the one-shot write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/unit/Pieces.h"
#include "tests/unit/UsbInterfaces.h"
#include "usb/HexId.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;

// Its IDs are 1FC9:0001, so the texts "1FC9" and "1" or "0001" name it in the usbportwrite tests
// below.
const UsbInterface Printer = UsbInterfaceWith(0x1FC9, 1);

class UsbTransferTest : public FakePlatformTest {
  protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        // Added to the Device class alone, which is enough for OpenUsbEx and usbportwrite to find
        // the printer by its IDs.
        AddDeviceInterface(Printer);
    }

    // Each call appends one more entry to UsbPortTable, even for a device that is already open, so
    // a test that calls it must empty the table again with CloseAllDevices.
    static uint32_t OpenPrinter() {
        const int32_t handle = OpenUsbEx(0x1FC9, 1);
        EXPECT_GT(handle, 0);
        return static_cast<uint32_t>(handle);
    }

    // Positions count from 1, as the handles do.
    static OsHandle OsHandleAt(std::uint32_t position) {
        return fake::OsHandleAt(UsbPortTable, position);
    }

    static std::vector<OsHandle> OsHandlesInTable() { return OsHandlesIn(UsbPortTable); }

    // Handle 0 names the last entry, so the table empties from its end. The assertion leaves the
    // loop when a close reports 0, which keeps a failing CloseUsb from repeating it endlessly.
    static void CloseAllDevices() {
        while (UsbPortTable.Count() != 0) ASSERT_NE(CloseUsb(0), 0);
    }
};

// ---- Handles that name no device ----

struct HandleCall {
    const char* label;
    // A plain function pointer suffices because the lambdas below capture nothing; each one
    // reduces its call to the handle alone.
    int32_t (*call)(uint32_t handle);
    // Differs by call: WriteUsb has a code of its own for this, while ReadUsb and CloseUsb answer
    // 0.
    int32_t invalidResult;
};

const HandleCall HandleCalls[] = {
    {"WriteUsb", [](uint32_t handle) { return WriteUsb(handle, "data", 4); },
     MOX_USB_INVALID_HANDLE},
    {"ReadUsb",
     [](uint32_t handle) {
         char buffer[8];
         return ReadUsb(handle, buffer, sizeof buffer);
     },
     0},
    {"CloseUsb", [](uint32_t handle) { return CloseUsb(handle); }, 0},
};

class UsbEmptyEntryTest : public UsbTransferTest,
                          public ::testing::WithParamInterface<HandleCall> {};

TEST_P(UsbEmptyEntryTest, AnEntryWithoutAHandleIsLeftAlone) {
    // Made up: no open makes such an entry, and the fixture drops it without a close.
    ASSERT_EQ(UsbPortTable.AppendEntry({0, 0, {}, nullptr}), 1u);
    // Handle 1 is in range and names the entry just appended, so it is the entry's null OS handle,
    // not a bad position, that makes the call refuse.
    EXPECT_EQ(GetParam().call(1), GetParam().invalidResult);
    EXPECT_TRUE(fake.Calls().empty());
    // This matters most for CloseUsb, which must not drop the entry either.
    EXPECT_EQ(UsbPortTable.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Calls, UsbEmptyEntryTest, ::testing::ValuesIn(HandleCalls),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- WriteUsb ----

struct CountCase {
    uint32_t count;
    // The count WriteFile must get, which is also what WriteUsb returns when all of it is written.
    Dword asked;
};

class WriteUsbCountTest : public UsbTransferTest,
                          public ::testing::WithParamInterface<CountCase> {};

TEST_P(WriteUsbCountTest, HandsOnTheLowSixteenBitsOfTheCount) {
    const uint32_t handle = OpenPrinter();
    // 65536 bytes cover the largest count that can reach WriteFile, 65535, so even the case that
    // passes 0xFFFF0003 stays within the buffer.
    const std::vector<char> data(0x10000, 'x');
    fake.ForgetCalls();
    EXPECT_EQ(WriteUsb(handle, data.data(), GetParam().count),
              static_cast<int32_t>(GetParam().asked));
    // The data pointer must be the caller's own, which shows that the bytes are handed on without
    // a copy.
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(TransferArgs{OsHandleAt(1), data.data(), GetParam().asked, nullptr}));
    EXPECT_EQ(fake.Functions(), Functions{"WriteFile"});
    CloseAllDevices();
}

// 70000 is 0x11170, whose low sixteen bits are 0x1170, or 4464. 65536 leaves 0, and WriteFile is
// still called, with nothing to write.
INSTANTIATE_TEST_SUITE_P(Counts, WriteUsbCountTest,
                         ::testing::Values(CountCase{0, 0}, CountCase{100, 100},
                                           CountCase{65535, 65535}, CountCase{65536, 0},
                                           CountCase{70000, 4464}, CountCase{0xFFFF0003u, 3}));

TEST_F(UsbTransferTest, WriteUsbReportsAShortWriteAndTheErrorOfAFailedOne) {
    const uint32_t handle = OpenPrinter();
    // Scripted outcomes are used up in order, one for each call: the first write moves 7 of the 12
    // bytes and the second fails.
    fake.Script("WriteFile", Transfers(7));
    fake.Script("WriteFile", Fails(ErrorDeviceNotConnected));
    fake.ForgetCalls();

    EXPECT_EQ(WriteUsb(handle, "receipt text", 12), 7);
    EXPECT_EQ(WriteUsb(handle, "receipt text", 12), static_cast<int32_t>(ErrorDeviceNotConnected));
    // GetLastError is asked once, after the failed write only; a short write counts as a success.
    EXPECT_EQ(fake.Functions(), (Functions{"WriteFile", "WriteFile", "GetLastError"}));
    CloseAllDevices();
}

TEST_F(UsbTransferTest, WriteUsbReachesTheEntryTheHandleNames) {
    OpenPrinter();
    OpenPrinter();
    const char data[] = "ab";
    fake.ForgetCalls();
    EXPECT_EQ(WriteUsb(0, data, 1), 1);
    // Only the low sixteen bits of a handle choose the entry: 0x00070001 names entry 1. The 0
    // above names the last entry, here the second.
    EXPECT_EQ(WriteUsb(0x00070001, data, 2), 2);
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(TransferArgs{OsHandleAt(2), data, 1, nullptr},
                            TransferArgs{OsHandleAt(1), data, 2, nullptr}));
    CloseAllDevices();
}

// ---- CloseUsb ----

struct CloseCase {
    uint32_t handle;
    // Counted from 1 in the table as it stood before the close, as are leftPositions.
    std::uint32_t removedPosition;
    std::vector<std::uint32_t> leftPositions;
};

class CloseUsbTest : public UsbTransferTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseUsbTest, RemovesTheEntryAndLaterOnesMoveDown) {
    for (int i = 0; i < 3; ++i) OpenPrinter();
    // Taken before the close, since positions shift afterwards and the cases refer to the old
    // ones.
    const std::vector<OsHandle> before = OsHandlesInTable();
    fake.ForgetCalls();

    EXPECT_EQ(CloseUsb(GetParam().handle), 1);
    // Exactly one OS handle is closed, that of the removed entry; position 1 is index 0 of the
    // snapshot.
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                ElementsAre(CloseArgs{before[GetParam().removedPosition - 1]}));
    std::vector<OsHandle> left;
    for (const std::uint32_t position : GetParam().leftPositions) {
        left.push_back(before[position - 1]);
    }
    EXPECT_EQ(OsHandlesInTable(), left);
    // The highest handle no longer names anything; 0 names the new last entry.
    fake.ForgetCalls();
    // Two entries are left of three, so 3 is out of range, whichever entry was removed.
    EXPECT_EQ(WriteUsb(3, "x", 1), MOX_USB_INVALID_HANDLE);
    EXPECT_EQ(WriteUsb(0, "x", 1), 1);
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(::testing::Field(&TransferArgs::file, left.back())));
    CloseAllDevices();
}

// The first two cases remove the first and the middle entry by position. Handle 0 removes the
// third, being the last, and 0x00010001 is cut to 1.
INSTANTIATE_TEST_SUITE_P(Removals, CloseUsbTest,
                         ::testing::Values(CloseCase{1, 1, {2, 3}}, CloseCase{2, 2, {1, 3}},
                                           CloseCase{0, 3, {1, 2}},
                                           CloseCase{0x00010001, 1, {2, 3}}));

TEST_F(UsbTransferTest, CloseUsbRemovesTheEntryEvenWhenTheCloseFails) {
    OpenPrinter();
    OpenPrinter();
    // Read before the close, because this entry then moves down to position 1.
    const OsHandle second = OsHandleAt(2);
    fake.Script("CloseHandle", Fails(ErrorGenFailure));
    // The result passes on the failed CloseHandle, though the entry is gone. A 0 from CloseUsb
    // therefore does not prove that the table is unchanged.
    EXPECT_EQ(CloseUsb(1), 0);
    EXPECT_EQ(OsHandlesInTable(), std::vector<OsHandle>{second});
    CloseAllDevices();
}

// ---- ParseHexId ----

struct HexIdCase {
    std::string text;
    std::int32_t value;
};

class ParseHexIdTest : public ::testing::TestWithParam<HexIdCase> {};

// The value comes from the unbroken run of hex digits at the very end, so a prefix is skipped but
// anything after the digits makes the result 0.
TEST_P(ParseHexIdTest, ReadsTheHexDigitsThatEndTheText) {
    EXPECT_EQ(ParseHexId(GetParam().text.c_str()), GetParam().value);
}

// In "vid_1fc9" the underscore ends the run, so the d before it does not count. Nine digits keep
// their low 32 bits: "100001FC9" gives 0x1FC9. After 96 spaces only four more characters are read,
// up to the hundredth, so the final 5 is ignored. The byte 0xC1 has the low seven bits of 'A' but
// is no hex digit. Its literal is split because the escape would otherwise take in the 2 as well.
INSTANTIATE_TEST_SUITE_P(Texts, ParseHexIdTest,
                         ::testing::Values(HexIdCase{"1FC9", 0x1FC9}, HexIdCase{"1fc9", 0x1FC9},
                                           HexIdCase{"0x1FC9", 0x1FC9}, HexIdCase{"0X1fc9", 0x1FC9},
                                           HexIdCase{"vid_1fc9", 0x1FC9}, HexIdCase{"pid_0001", 1},
                                           HexIdCase{"1FC9 ", 0}, HexIdCase{"1FC9h", 0},
                                           HexIdCase{"12 34", 0x34}, HexIdCase{"11FC9", 0x11FC9},
                                           HexIdCase{"100001FC9", 0x1FC9},
                                           HexIdCase{"FFFFFFFF", -1}, HexIdCase{"", 0},
                                           HexIdCase{std::string(96, ' ') + "1FC95", 0x1FC9},
                                           HexIdCase{"1234", 0x1234},
                                           HexIdCase{"80000000", INT32_MIN}, HexIdCase{"1FC9\n", 0},
                                           HexIdCase{"\xC1"
                                                     "2",
                                                     2},
                                           HexIdCase{"12\xC1", 0}));

TEST(ParseHexIdNull, IsWorthZero) {
    EXPECT_EQ(ParseHexId(nullptr), 0);
}

// ---- usbportwrite (its pieces, short writes and failed pieces: OneShotWriterTest.cpp) ----

const Functions Scan = {"ListUsbInterfaces", "CreateFileW"};

// The parentheses matter: they ask for count copies of the name. Tests join the result to Scan to
// spell out the whole expected call order.
Functions Writes(std::size_t count) {
    return Functions(count, "WriteFile");
}

class UsbPortWriteTest : public UsbTransferTest {
  protected:
    static int32_t WriteOnce(const char* vidText, const char* pidText,
                             const std::vector<std::uint8_t>& data) {
        return usbportwrite(vidText, pidText, static_cast<uint32_t>(data.size()), data.data());
    }
};

TEST_F(UsbPortWriteTest, MissingDataFailsWithoutReachingThePlatform) {
    const uint32_t handle = OpenPrinter();
    fake.ForgetCalls();
    // The error code is WriteUsb's own answer to the null pointer, as the empty call list below
    // confirms.
    EXPECT_EQ(WriteUsb(handle, nullptr, 4), static_cast<int32_t>(ErrorInvalidParameter));
    // Both IDs name the listed printer, so only the missing data can be the cause, and it is
    // noticed before the scan.
    EXPECT_EQ(usbportwrite("1FC9", "1", 4, nullptr), MOX_USB_WRITE_FAILED);
    EXPECT_EQ(usbportwrite("0", "1", 4, nullptr), MOX_USB_BAD_VENDOR_ID) << "the IDs come first";
    EXPECT_EQ(fake.Functions(), Functions{});
    CloseAllDevices();
}

struct IdTextCase {
    const char* vidText;
    const char* pidText;
    int32_t result;
};

class UsbPortWriteIdTest : public UsbPortWriteTest,
                           public ::testing::WithParamInterface<IdTextCase> {};

TEST_P(UsbPortWriteIdTest, RejectsAnIdWorthNothingBeforeAnyPlatformCall) {
    const std::vector<std::uint8_t> data(10, 0x1B);
    EXPECT_EQ(WriteOnce(GetParam().vidText, GetParam().pidText, data), GetParam().result);
    EXPECT_TRUE(fake.Calls().empty());
}

// An ID must come out above zero as a signed 32-bit value. "FFFFFFFF" is -1 and "80000000" is the
// lowest value, so both are refused, while "1FC9 ", "pid_" and a null text are worth 0.
INSTANTIATE_TEST_SUITE_P(Texts, UsbPortWriteIdTest,
                         ::testing::Values(IdTextCase{"1FC9 ", "0001", MOX_USB_BAD_VENDOR_ID},
                                           IdTextCase{"FFFFFFFF", "0001", MOX_USB_BAD_VENDOR_ID},
                                           IdTextCase{"0", "0001", MOX_USB_BAD_VENDOR_ID},
                                           IdTextCase{nullptr, "0001", MOX_USB_BAD_VENDOR_ID},
                                           IdTextCase{"1FC9", "0001 ", MOX_USB_BAD_PRODUCT_ID},
                                           IdTextCase{"1FC9", "pid_", MOX_USB_BAD_PRODUCT_ID},
                                           IdTextCase{"1FC9", "80000000", MOX_USB_BAD_PRODUCT_ID},
                                           // The vendor text is read first.
                                           IdTextCase{"xyz", "xyz", MOX_USB_BAD_VENDOR_ID}));

struct IdsCase {
    const char* vidText;
    const char* pidText;
    int32_t result;
};

class UsbPortWriteIdsTest : public UsbPortWriteTest,
                            public ::testing::WithParamInterface<IdsCase> {};

// An ID too wide for sixteen bits does not stop the write. "11FC9" is cut to 0x1FC9 and "10001" to
// 0x0001, the printer is found and written to, and only the result tells of the cut.
TEST_P(UsbPortWriteIdsTest, WritesToTheDeviceTheLowSixteenBitsName) {
    const std::vector<std::uint8_t> data(10, 0x1B);
    EXPECT_EQ(WriteOnce(GetParam().vidText, GetParam().pidText, data), GetParam().result);
    EXPECT_EQ(fake.Functions(), Scan + Writes(1) + Functions{"CloseHandle"});
    EXPECT_EQ(fake.ArgsOf<CreateFileArgs>("CreateFileW")[0].name, NameOf(Printer));
    ExpectPiecesWritten(fake, fake.LastHandedOut(), data, {{0, 10}});
    // The one-shot write leaves no entry behind for the caller to close.
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Texts, UsbPortWriteIdsTest,
                         ::testing::Values(IdsCase{"1FC9", "0001", 0},
                                           IdsCase{"vid_1fc9", "pid_0001", 0},
                                           IdsCase{"0x1fc9", "1", 0},
                                           IdsCase{"11FC9", "0001", MOX_USB_ID_CUT_TO_16_BITS},
                                           IdsCase{"1FC9", "10001", MOX_USB_ID_CUT_TO_16_BITS}));

TEST_F(UsbPortWriteTest, AFailedWriteOutranksAnIdCutToSixteenBits) {
    fake.Script("WriteFile", Fails(ErrorGenFailure));
    const std::vector<std::uint8_t> data(10, 0x55);
    EXPECT_EQ(WriteOnce("11FC9", "1", data), MOX_USB_WRITE_FAILED);
    // The device is closed after the failure too, and no GetLastError follows, since the result is
    // a fixed code.
    EXPECT_EQ(fake.Functions(), Scan + Writes(1) + Functions{"CloseHandle"});
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_F(UsbPortWriteTest, ADeviceNotFoundOrNotOpenedIsMinusFourWithNothingLeftOpen) {
    const std::vector<std::uint8_t> data(10, 0x1B);
    EXPECT_EQ(WriteOnce("ABCD", "1", data), MOX_USB_WRITE_OPEN_FAILED);
    // Checked here because the next call does reach CreateFileW: with no matching interface there
    // is nothing to open.
    EXPECT_EQ(fake.CountOf("CreateFileW"), 0u);

    fake.Script("CreateFileW", Fails(ErrorAccessDenied));
    EXPECT_EQ(WriteOnce("1FC9", "1", data), MOX_USB_WRITE_OPEN_FAILED);

    // A listing that fails gives the same code as a device that is absent or refuses to open.
    fake.Script("ListUsbInterfaces", Fails(ErrorGenFailure));
    EXPECT_EQ(WriteOnce("1FC9", "1", data), MOX_USB_WRITE_OPEN_FAILED);
    EXPECT_EQ(fake.CountOf("WriteFile"), 0u);
    EXPECT_EQ(UsbPortTable.Count(), 0u);
}

TEST_F(UsbPortWriteTest, LeavesTheApplicationsDevicesAlone) {
    OpenPrinter();
    // The application already holds the very device that the one-shot call is about to write to.
    const std::vector<OsHandle> held = OsHandlesInTable();
    fake.ForgetCalls();

    const std::vector<std::uint8_t> data(10, 0x30);
    EXPECT_EQ(WriteOnce("1FC9", "1", data), 0);
    // The last handle given out is that of the one-shot's own open, so the bytes did not go
    // through the handle in the table.
    ExpectPiecesWritten(fake, fake.LastHandedOut(), data, {{0, 10}});
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                ElementsAre(CloseArgs{fake.LastHandedOut()}));
    EXPECT_EQ(OsHandlesInTable(), held);
    CloseAllDevices();
}

}  // namespace
}  // namespace mox
