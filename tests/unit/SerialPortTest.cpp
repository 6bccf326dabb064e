// The serial calls through their exported entry points, on the recording fake.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/fake/Utf8.h"
#include "tests/unit/Pieces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;

const Functions Unopened = {"CreateFileW"};
const Functions Rejected =
    Unopened + Functions{"GetCommTimeouts", "SetCommTimeouts", "GetCommState", "CloseHandle"};
const Functions SettingsApplied = {"GetCommTimeouts", "SetCommTimeouts", "GetCommState",
                                   "SetCommState"};
const Functions Opened = Unopened + SettingsApplied;
const Functions PurgedWrite = {"PurgeComm", "WriteFile"};
// The one-shot port sends what it holds before it is closed.
const Functions FlushedAndClosed = {"FlushFileBuffers", "CloseHandle"};

constexpr CommTimeouts SerialTimeouts{0, 2, 20, 0, 0};
// Unread input only: output the caller handed over is never dropped.
constexpr Dword DropInput = PurgeRxClear;
constexpr Dword ReadWrite = GenericRead | GenericWrite;

// An all-zero block with only the five settings the library gives values.
Dcb LineSettings(Dword baudRate, std::uint32_t dtrControl, std::uint8_t byteSize,
                 std::uint8_t parity, std::uint8_t stopBits) {
    Dcb block{};
    block.baudRate = baudRate;
    block.fDtrControl = dtrControl;
    block.byteSize = byteSize;
    block.parity = parity;
    block.stopBits = stopBits;
    return block;
}

class SerialPortTest : public FakePlatformTest {
  protected:
    static uint32_t OpenPort(const char* name = "COM3") {
        const int32_t handle = OpenComW(name, 9600, NoParity, 8, DtrControlEnable, OneStopBit);
        EXPECT_GT(handle, 0) << name;
        return static_cast<uint32_t>(handle);
    }

    static OsHandle OsHandleAt(std::uint32_t position) {
        return fake::OsHandleAt(ComPortTable, position);
    }

    static std::string NameAt(std::uint32_t position) {
        return StoredName(ComPortTable.At(position).name);
    }

    static std::vector<OsHandle> OsHandlesInTable() { return OsHandlesIn(ComPortTable); }

    static std::vector<std::string> NamesInTable() {
        std::vector<std::string> names;
        for (std::uint32_t position = 1; position <= ComPortTable.Count(); ++position) {
            names.push_back(NameAt(position));
        }
        return names;
    }

    static void CloseAllPorts() {
        while (ComPortTable.Count() != 0) ASSERT_NE(CloseCom(0), 0);
    }

    // Both settings pairs went to the port, and what was set is exactly what is expected.
    void ExpectSettingsApplied(OsHandle port, const Dcb& expected) const {
        const auto onPort = ::testing::Field(&RecordArgs::file, port);
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("GetCommTimeouts"), ElementsAre(onPort));
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("SetCommTimeouts"),
                    ElementsAre(RecordArgs{port, BytesOf(SerialTimeouts)}));
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("GetCommState"), ElementsAre(onPort));
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("SetCommState"),
                    ElementsAre(RecordArgs{port, BytesOf(expected)}));
    }
};

// ---- OpenComW: results and the order of its tests ----

struct OpenCase {
    const char* label;
    const char* name;
    std::optional<Dword> openError;
    std::uint32_t parity, byteSize, dtrControl, stopBits;
    int32_t result;
    Functions calls;
};

class OpenComWResultTest : public SerialPortTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenComWResultTest, ReturnsTheFirstFailureOrTheNewHandle) {
    const OpenCase& c = GetParam();
    if (c.openError) fake.Script("CreateFileW", Fails(*c.openError));

    EXPECT_EQ(OpenComW(c.name, 4800, c.parity, c.byteSize, c.dtrControl, c.stopBits), c.result);
    EXPECT_EQ(fake.Functions(), c.calls);
    if (c.result < 0) {
        EXPECT_EQ(ComPortTable.Count(), 0u);
        EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                    ::testing::Each(CloseArgs{fake.LastHandedOut()}));
        return;
    }
    ASSERT_EQ(ComPortTable.Count(), 1u);
    EXPECT_EQ(OsHandleAt(1), fake.LastHandedOut());
    ExpectSettingsApplied(OsHandleAt(1), LineSettings(4800, c.dtrControl & 0xFF, c.byteSize & 0xFF,
                                                      c.parity & 0xFF, c.stopBits & 0xFF));
    EXPECT_NE(CloseCom(static_cast<uint32_t>(c.result)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OpenComWResultTest,
    ::testing::Values(
        OpenCase{"UnopenableWithBadSettings", "COM3", ErrorFileNotFound, 9, 3, 3, 3, -1, Unopened},
        OpenCase{"UnopenableWithGoodSettings", "COM3", ErrorAccessDenied, 0, 8, 1, 0, -1, Unopened},
        OpenCase{"NullName", nullptr, std::nullopt, 0, 8, 1, 0, -1, {"CreateFileW"}},
        OpenCase{"EmptyName", "", std::nullopt, 0, 8, 1, 0, -1, Unopened},
        OpenCase{"ByteSizeTestedFirst", "COM3", std::nullopt, 9, 3, 3, 3, -12, Rejected},
        OpenCase{"ByteSizeNine", "COM3", std::nullopt, 0, 9, 0, 0, -12, Rejected},
        OpenCase{"ByteSizeLowBitsZero", "COM3", std::nullopt, 0, 0x100, 0, 0, -12, Rejected},
        OpenCase{"ParityBeforeDtr", "COM3", std::nullopt, 5, 8, 3, 3, -13, Rejected},
        OpenCase{"ParityLowBitsFive", "COM3", std::nullopt, 0x105, 8, 0, 0, -13, Rejected},
        OpenCase{"DtrBeforeStopBits", "COM3", std::nullopt, 0, 8, 3, 3, -14, Rejected},
        OpenCase{"StopBits", "COM3", std::nullopt, 0, 8, 0, 3, -15, Rejected},
        OpenCase{"LowestByteSizeHighestRest", "COM3", std::nullopt, 4, 4, 2, 2, 1, Opened},
        OpenCase{"OnlyLowBitsCount", "COM3", std::nullopt, 0xAB02, 0x108, 0x7701, 0x80000001u, 1,
                 Opened}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SerialPortTest, HandlesCountUpFromOne) {
    EXPECT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), 1);
    EXPECT_EQ(OpenComW("COM4", 9600, 0, 8, 1, 0), 2);
    EXPECT_NE(OsHandleAt(1), OsHandleAt(2));
    CloseAllPorts();
}

// ---- OpenComW: the name opened and the name stored ----

struct NameCase {
    const char* passed;
    const char* opened;
    const char* stored;
};

class OpenComWNameTest : public SerialPortTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OpenComWNameTest, OpensThePrefixedNameAndStoresTheOneGiven) {
    const NameCase& c = GetParam();
    ASSERT_EQ(OpenComW(c.passed, 9600, 0, 8, 1, 0), 1);

    ExpectNameReadInTheThreadsAnsiCodePage(c.passed);

    EXPECT_THAT(
        fake.ArgsOf<CreateFileArgs>("CreateFileW"),
        ElementsAre(CreateFileArgs{c.opened, ReadWrite, 0, nullptr, OpenExisting, 0, NullHandle}));
    EXPECT_EQ(NameAt(1), c.stored);
    EXPECT_NE(CloseCom(1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenComWNameTest,
    ::testing::Values(NameCase{"COM3", "COM3", "COM3"}, NameCase{"COM9", "COM9", "COM9"},
                      NameCase{"COM10", R"(\\.\COM10)", "COM10"},
                      NameCase{"COM12", R"(\\.\COM12)", "COM12"},
                      NameCase{R"(\\.\COM12)", R"(\\.\COM12)", R"(\\.\COM12)"},
                      NameCase{R"(\\.\COM3)", R"(\\.\COM3)", R"(\\.\COM3)"},
                      NameCase{"COM1234567890", R"(\\.\COM1234567890)", "COM1234567"},
                      NameCase{"/dev/tty\xC3\xA9", "\\\\.\\/dev/tty\xC3\xA9", "/dev/tty\xC3\xA9"}));

// ---- Both opens: the exact time-out and line-settings records ----

// How the port answers the calls that read and apply its settings.
struct PortBehaviour {
    const char* label;
    std::vector<std::pair<const char*, Outcome>> scripts;
};

class SettingsTest : public SerialPortTest, public ::testing::WithParamInterface<PortBehaviour> {
  protected:
    void SetUp() override {
        SerialPortTest::SetUp();
        for (const auto& [function, outcome] : GetParam().scripts) fake.Script(function, outcome);
    }
};

TEST_P(SettingsTest, OpenComWSetsExactlyTheGivenSettings) {
    ASSERT_EQ(OpenComW("COM3", 19200, EvenParity, 7, DtrControlHandshake, TwoStopBits), 1);
    EXPECT_EQ(fake.Functions(), Opened);
    ExpectSettingsApplied(OsHandleAt(1),
                          LineSettings(19200, DtrControlHandshake, 7, EvenParity, TwoStopBits));
    EXPECT_NE(CloseCom(1), 0);
}

TEST_P(SettingsTest, OpenComASetsEightNoneOneWithDtrOn) {
    const auto port = static_cast<OsHandle>(OpenComA("COM12", 115200));
    ASSERT_EQ(port, fake.LastHandedOut());
    EXPECT_EQ(fake.Functions(), Functions{"CreateFileA"} + SettingsApplied);
    EXPECT_THAT(
        fake.ArgsOf<CreateFileArgs>("CreateFileA"),
        ElementsAre(CreateFileArgs{"COM12", ReadWrite, 0, nullptr, OpenExisting, 0, NullHandle}));
    ExpectSettingsApplied(port, LineSettings(115200, DtrControlEnable, 8, NoParity, OneStopBit));
    EXPECT_EQ(ComPortTable.Count(), 0u);
    EXPECT_NE(CloseHandle(port), 0);  // the application's to close
}

INSTANTIATE_TEST_SUITE_P(Ports, SettingsTest,
                         ::testing::Values(PortBehaviour{"CurrentSettingsRead", {}},
                                           PortBehaviour{"GarbageRead",
                                                         {{"GetCommTimeouts", FillsWith(0xFF)},
                                                          {"GetCommState", FillsWith(0xA5)}}},
                                           PortBehaviour{
                                               "EverySettingsCallFails",
                                               {{"GetCommTimeouts", Fails(ErrorGenFailure)},
                                                {"SetCommTimeouts", Fails(ErrorInvalidParameter)},
                                                {"GetCommState", Fails(ErrorGenFailure)},
                                                {"SetCommState", Fails(ErrorInvalidParameter)}}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SerialPortTest, OpenComAWithoutAPortGivesTheInvalidHandle) {
    fake.Script("CreateFileA", Fails(ErrorFileNotFound));
    EXPECT_EQ(OpenComA("COM3", 9600), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(OpenComA(nullptr, 9600), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(fake.Functions(), Functions{"CreateFileA"});
}

// ---- WriteCom (its purge before every write: PortHandleCallsTest.cpp) ----

struct WriteCase {
    const char* label;
    uint32_t count;
    std::optional<Outcome> outcome;
    int32_t result;
};

class WriteComTest : public SerialPortTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteComTest, HandsTheWholeCountToOneWrite) {
    const uint32_t handle = OpenPort();
    const char data[] = "x";
    if (GetParam().outcome) fake.Script("WriteFile", *GetParam().outcome);
    fake.ForgetCalls();

    // The fake never reads the buffer, so a count beyond it is safe here.
    EXPECT_EQ(WriteCom(handle, data, GetParam().count), GetParam().result);
    EXPECT_EQ(fake.Functions(), PurgedWrite);
    EXPECT_THAT(fake.ArgsOf<PurgeArgs>("PurgeComm"),
                ElementsAre(PurgeArgs{OsHandleAt(1), DropInput}));
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(TransferArgs{OsHandleAt(1), data, GetParam().count, nullptr}));
    EXPECT_NE(CloseCom(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WriteComTest,
    ::testing::Values(WriteCase{"NothingStillPurges", 0, std::nullopt, 0},
                      WriteCase{"AllThirtyTwoBits", 0x00010005, std::nullopt, 0x00010005},
                      WriteCase{"ShortWrite", 20, Transfers(10), 10},
                      WriteCase{"FailedWrite", 20, Fails(ErrorGenFailure), 0},
                      WriteCase{"FailedPartWay", 20, FailsAfter(7, ErrorGenFailure), 7}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SerialPortTest, WriteComWithoutDataWritesNothing) {
    const uint32_t handle = OpenPort();
    fake.ForgetCalls();
    EXPECT_EQ(WriteCom(handle, nullptr, 5), 0);
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_NE(CloseCom(handle), 0);
}

// ---- CloseCom ----

struct CloseCase {
    uint32_t handle;
    std::uint32_t removedPosition;
    std::vector<std::string> left;
};

class CloseComTest : public SerialPortTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseComTest, RemovesTheEntryAndClosesItsHandle) {
    for (const char* name : {"COM1", "COM2", "COM3"}) OpenPort(name);
    const OsHandle port = OsHandleAt(GetParam().removedPosition);
    fake.ForgetCalls();

    EXPECT_EQ(CloseCom(GetParam().handle), 1);
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"), ElementsAre(CloseArgs{port}));
    EXPECT_EQ(fake.Functions(), Functions{"CloseHandle"});
    EXPECT_EQ(NamesInTable(), GetParam().left);
    CloseAllPorts();
}

INSTANTIATE_TEST_SUITE_P(Removals, CloseComTest,
                         ::testing::Values(CloseCase{1, 1, {"COM2", "COM3"}},
                                           CloseCase{2, 2, {"COM1", "COM3"}},
                                           CloseCase{0, 3, {"COM1", "COM2"}},
                                           CloseCase{0x00010001, 1, {"COM2", "COM3"}}));

TEST_F(SerialPortTest, CloseComRemovesTheEntryEvenWhenTheCloseFails) {
    OpenPort("COM1");
    OpenPort("COM2");
    fake.Script("CloseHandle", Fails(ErrorGenFailure));
    EXPECT_EQ(CloseCom(1), 0);
    EXPECT_EQ(NamesInTable(), std::vector<std::string>{"COM2"});
    CloseAllPorts();
}

// ---- comportwrite (its pieces, short writes and failed pieces: OneShotWriterTest.cpp) ----

class ComPortWriteTest : public SerialPortTest {
  protected:
    static int32_t WriteOnce(const std::vector<std::uint8_t>& data, const char* name = "COM5",
                             std::uint32_t byteSize = 8, std::uint32_t parity = NoParity,
                             std::uint32_t dtrControl = DtrControlEnable,
                             std::uint32_t stopBits = OneStopBit) {
        return comportwrite(name, 38400, parity, byteSize, dtrControl, stopBits,
                            static_cast<uint32_t>(data.size()), data.data());
    }
};

struct OneShotOpenCase {
    const char* label;
    std::optional<Dword> openError;
    std::uint32_t byteSize, parity, dtrControl, stopBits;
    int32_t result;
};

class ComPortWriteOpenTest : public ComPortWriteTest,
                             public ::testing::WithParamInterface<OneShotOpenCase> {};

TEST_P(ComPortWriteOpenTest, ReturnsTheOpenFailureAndWritesNothing) {
    const OneShotOpenCase& c = GetParam();
    if (c.openError) fake.Script("CreateFileW", Fails(*c.openError));
    const std::vector<std::uint8_t> data(10, 0x20);
    EXPECT_EQ(WriteOnce(data, "COM5", c.byteSize, c.parity, c.dtrControl, c.stopBits), c.result);
    EXPECT_EQ(fake.Functions(), c.openError ? Unopened : Rejected);
    EXPECT_EQ(ComPortTable.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, ComPortWriteOpenTest,
    ::testing::Values(OneShotOpenCase{"Unopenable", ErrorFileNotFound, 8, 0, 1, 0, -1},
                      OneShotOpenCase{"ByteSize", std::nullopt, 3, 0, 1, 0, -12},
                      OneShotOpenCase{"Parity", std::nullopt, 8, 5, 1, 0, -13},
                      OneShotOpenCase{"Dtr", std::nullopt, 8, 0, 3, 0, -14},
                      OneShotOpenCase{"StopBits", std::nullopt, 8, 0, 1, 3, -15}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ComPortWriteTest, LeavesTheApplicationsPortsAlone) {
    OpenPort("COM1");
    OpenPort("COM2");
    const std::vector<OsHandle> held = OsHandlesInTable();
    fake.ForgetCalls();

    const std::vector<std::uint8_t> data(10, 0x30);
    EXPECT_EQ(WriteOnce(data, "COM7"), 0);
    ExpectPiecesWritten(fake, fake.LastHandedOut(), data, {{0, 10}});
    EXPECT_THAT(held, ::testing::Not(::testing::Contains(fake.LastHandedOut())));
    EXPECT_EQ(NamesInTable(), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(OsHandlesInTable(), held);
    CloseAllPorts();
}

TEST_F(ComPortWriteTest, NoDataFailsBeforeOpening) {
    EXPECT_EQ(comportwrite("COM5", 9600, 0, 8, 1, 0, 5, nullptr), MOX_COM_WRITE_FAILED);
    EXPECT_TRUE(fake.Calls().empty());
}

// ---- A full table ----

TEST_F(SerialPortTest, OpenThatWouldMakeThe65536thEntryClosesWhatItOpened) {
    // Made-up entries: the fixture drops them without closing anything.
    const SharedHandle madeUp = OwnerOf(OsHandle{0x7FFF0000});
    for (std::uint32_t i = 0; i < ComPortTable.MaxEntries; ++i) {
        ASSERT_NE(ComPortTable.AppendEntry({MakeDeviceNameField("DUMMY"), madeUp}), 0u);
    }

    EXPECT_EQ(OpenComW("COM3", 9600, 0, 8, 1, 0), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(fake.Functions(), Opened + Functions{"CloseHandle"});
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                ElementsAre(CloseArgs{fake.LastHandedOut()}));
    EXPECT_EQ(ComPortTable.Count(), 65535u);

    const std::vector<std::uint8_t> data(10, 0x40);
    EXPECT_EQ(comportwrite("COM3", 9600, 0, 8, 1, 0, 10, data.data()), MOX_COM_OPEN_FAILED);
    EXPECT_EQ(fake.CountOf("WriteFile"), 0u);
}

}  // namespace
}  // namespace mox
