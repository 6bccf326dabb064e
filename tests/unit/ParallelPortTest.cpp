// The parallel calls through their exported entry points, on the recording fake.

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

// Drives the parallel port calls against a fake platform and checks three things: the value
// returned, the platform calls recorded, and the contents of LptPortTable. A test usually opens
// its ports, clears the record with ForgetCalls, scripts a failure if it needs one, makes the
// call, then compares. The handle that OpenLptW returns is a position in the table counted from 1,
// so the tests use the same number for the call and for looking up the entry. The table and the
// fake's record are shared by all steps of a test, so a check on recorded calls has to come before
// the next call that adds to them.
const Functions Unopened = {"CreateFileW"};
const Functions TimeoutsApplied = {"GetCommTimeouts", "SetCommTimeouts"};
// An open that succeeds is the create followed by the two time-out calls. One that fails stops
// after CreateFileW, which is why Unopened is kept apart.
const Functions Opened = Unopened + TimeoutsApplied;
const Functions PurgedWrite = {"PurgeComm", "WriteFile"};
const Functions Closed = {"CloseHandle"};

// Compared byte for byte with what SetCommTimeouts received, so a change to any one of these
// values has to be made here and in the library together.
constexpr CommTimeouts ParallelTimeouts{0, 20, 20, 1, 2000};
// Unread input only: output the caller handed over is never dropped.
constexpr Dword DropInput = PurgeRxClear;
constexpr Dword ReadWrite = GenericRead | GenericWrite;

class ParallelPortTest : public FakePlatformTest {
  protected:
    // A fatal ASSERT needs a function that returns void, so a failed open is only reported here.
    // The test then goes on with the negative result turned into a very large handle.
    static uint32_t OpenPort(const char* name = "LPT1") {
        const int32_t handle = OpenLptW(name);
        EXPECT_GT(handle, 0) << name;
        return static_cast<uint32_t>(handle);
    }

    // The qualification is needed: this member hides the function of the same name in namespace
    // fake, and an unqualified call would find only the one-argument version.
    static OsHandle OsHandleAt(std::uint32_t position) {
        return fake::OsHandleAt(LptPortTable, position);
    }

    static std::string NameAt(std::uint32_t position) {
        return StoredName(LptPortTable.At(position).name);
    }

    // Holds one element per entry, NullHandle for a closed one, so comparing two snapshots shows
    // an added entry as well as a changed one.
    static std::vector<OsHandle> OsHandlesInTable() { return OsHandlesIn(LptPortTable); }

    // Closing keeps the entries, so every position is closed in turn; empty ones answer 0.
    static void CloseAllPorts() {
        // Starts at 1 because handle 0 would name the last entry. The count does not shrink as
        // ports close, so no position is passed over.
        for (std::uint32_t position = 1; position <= LptPortTable.Count(); ++position) {
            // CloseLpt answers 0 for an entry already closed, which would fail the check below, so
            // such entries are skipped.
            if (OsHandleAt(position) != NullHandle) {
                EXPECT_EQ(CloseLpt(position), 1);
            }
        }
    }

    // The time-outs were read from the port and replaced by exactly the parallel record.
    void ExpectTimeoutsApplied(OsHandle port) const {
        // Only the handle is compared for the read, while the write below is compared in full.
        // Each ElementsAre also demands exactly one such call since the record was last cleared.
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("GetCommTimeouts"),
                    ElementsAre(::testing::Field(&RecordArgs::file, port)));
        EXPECT_THAT(fake.ArgsOf<RecordArgs>("SetCommTimeouts"),
                    ElementsAre(RecordArgs{port, BytesOf(ParallelTimeouts)}));
    }
};

// ---- OpenLptW: results, the name opened and the name stored ----

struct UnopenableCase {
    const char* label;
    const char* name;
    // Left empty for the null and the empty name: nothing is scripted there, yet CreateFileW is
    // still reached and the open still has to fail.
    std::optional<Dword> openError;
    // The whole record of the failed open: no time-out call and no CloseHandle may follow the
    // create.
    Functions calls;
};

class OpenLptWFailureTest : public ParallelPortTest,
                            public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(OpenLptWFailureTest, GivesMinusOneAndLeavesTheTableAlone) {
    const UnopenableCase& c = GetParam();
    // Puts one entry in the table first, so that the comparison with the snapshot is not between
    // two empty lists.
    OpenPort("LPT2");
    const std::vector<OsHandle> before = OsHandlesInTable();
    fake.ForgetCalls();
    // The scripted failure is used up by the open under test, so the open of LPT3 further down
    // succeeds.
    if (c.openError) fake.Script("CreateFileW", Fails(*c.openError));

    EXPECT_EQ(OpenLptW(c.name), MOX_LPT_OPEN_FAILED);
    // Has to stand before the open of LPT3, which adds its own calls to the record.
    EXPECT_EQ(fake.Functions(), c.calls);
    EXPECT_EQ(OsHandlesInTable(), before);
    // LPT2 holds position 1, so getting 2 here shows that the failed open used up no position.
    EXPECT_EQ(OpenLptW("LPT3"), 2);
    CloseAllPorts();
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenLptWFailureTest,
    ::testing::Values(UnopenableCase{"Absent", "LPT1", ErrorFileNotFound, Unopened},
                      UnopenableCase{"InUse", "LPT1", ErrorSharingViolation, Unopened},
                      UnopenableCase{"AccessDenied", "LPT1", ErrorAccessDenied, Unopened},
                      UnopenableCase{"NullName", nullptr, std::nullopt, {"CreateFileW"}},
                      UnopenableCase{"EmptyName", "", std::nullopt, Unopened}),
    [](const auto& info) { return std::string(info.param.label); });

struct NameCase {
    const char* label;
    const char* passed;
    // The first ten bytes of the name passed, or all of it when it is shorter.
    const char* stored;
};

class OpenLptWNameTest : public ParallelPortTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OpenLptWNameTest, OpensTheWidenedNameAsItIsAndStoresTenBytes) {
    const NameCase& c = GetParam();
    ASSERT_EQ(OpenLptW(c.passed), 1);

    ExpectNameReadInTheThreadsAnsiCodePage(c.passed);

    // No prefix, whatever the length: the name goes to the platform exactly as widened.
    EXPECT_THAT(
        fake.ArgsOf<CreateFileArgs>("CreateFileW"),
        ElementsAre(CreateFileArgs{c.passed, ReadWrite, 0, nullptr, OpenExisting, 0, NullHandle}));
    EXPECT_EQ(fake.Functions(), Opened);
    // The table holds the very handle that the platform gave out for this open.
    EXPECT_EQ(OsHandleAt(1), fake.LastHandedOut());
    EXPECT_EQ(NameAt(1), c.stored);
    EXPECT_EQ(CloseLpt(1), 1);
}

// The cut counts bytes, not characters. In NonAscii the name has 5 bytes of path, three characters
// of 2 bytes each and 2 more letters, 13 in all. Ten bytes keep the path, two whole characters and
// the first byte of the third, so the stored name ends in a lone 0xC3. CreateFileW still gets the
// whole name.
INSTANTIATE_TEST_SUITE_P(Names, OpenLptWNameTest,
                         ::testing::Values(NameCase{"Short", "LPT1", "LPT1"},
                                           NameCase{"Prefixed", R"(\\.\LPT1)", R"(\\.\LPT1)"},
                                           NameCase{"TenBytes", "LPT1234567", "LPT1234567"},
                                           NameCase{"Long", "LPT12345678901", "LPT1234567"},
                                           NameCase{"DevicePath", "/dev/usb/lp0", "/dev/usb/l"},
                                           NameCase{"NonAscii", "/dev/\xC3\xA9\xC3\xA9\xC3\xA9lp",
                                                    "/dev/\xC3\xA9\xC3\xA9\xC3"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParallelPortTest, HandlesCountUpFromOne) {
    EXPECT_EQ(OpenLptW("LPT1"), 1);
    EXPECT_EQ(OpenLptW("LPT2"), 2);
    EXPECT_NE(OsHandleAt(1), OsHandleAt(2));
    CloseAllPorts();
}

// ---- Both opens: the exact time-out record ----

// How the port answers the two time-out calls.
struct PortBehaviour {
    const char* label;
    // Each pair names a platform function and the outcome scripted for it. An empty list leaves
    // the fake's own answers in place.
    std::vector<std::pair<const char*, Outcome>> scripts;
};

class TimeoutsTest : public ParallelPortTest, public ::testing::WithParamInterface<PortBehaviour> {
  protected:
    void SetUp() override {
        ParallelPortTest::SetUp();
        // Scripted here, before the test body runs, so the outcomes are waiting when the port is
        // opened and the time-out calls follow at once.
        for (const auto& [function, outcome] : GetParam().scripts) fake.Script(function, outcome);
    }
};

TEST_P(TimeoutsTest, OpenLptWSetsTheFixedTimeoutsAndEntersThePort) {
    // Holds for BothCallsFail too: a port whose time-outs can be neither read nor set is still
    // opened and entered, and a failed read does not keep the set call from being made.
    ASSERT_EQ(OpenLptW("LPT1"), 1);
    EXPECT_EQ(fake.Functions(), Opened);
    ExpectTimeoutsApplied(OsHandleAt(1));
    EXPECT_EQ(CloseLpt(1), 1);
}

TEST_P(TimeoutsTest, OpenLptAHandsTheOpenedPortToTheCaller) {
    // Unlike OpenLptW, this call returns the platform's handle itself and not a position in the
    // table.
    const auto port = static_cast<OsHandle>(OpenLptA(R"(\\.\LPT12)"));
    ASSERT_EQ(port, fake.LastHandedOut());
    EXPECT_EQ(fake.Functions(), Functions{"CreateFileA"} + TimeoutsApplied);
    EXPECT_THAT(fake.ArgsOf<CreateFileArgs>("CreateFileA"),
                ElementsAre(CreateFileArgs{R"(\\.\LPT12)", ReadWrite, 0, nullptr, OpenExisting, 0,
                                           NullHandle}));
    ExpectTimeoutsApplied(port);
    // With no entry made, no CloseLpt handle stands for this port, so the test closes it through
    // CloseHandle.
    EXPECT_EQ(LptPortTable.Count(), 0u);
    EXPECT_NE(CloseHandle(port), 0);  // the application's to close
}

// GarbageRead fills the record that was read with 0xFF bytes. As the record set must still equal
// ParallelTimeouts exactly, no field may be carried over from what the port reported.
INSTANTIATE_TEST_SUITE_P(
    Ports, TimeoutsTest,
    ::testing::Values(PortBehaviour{"CurrentTimeoutsRead", {}},
                      PortBehaviour{"GarbageRead", {{"GetCommTimeouts", FillsWith(0xFF)}}},
                      PortBehaviour{"BothCallsFail",
                                    {{"GetCommTimeouts", Fails(ErrorInvalidFunction)},
                                     {"SetCommTimeouts", Fails(ErrorInvalidFunction)}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParallelPortTest, OpenLptALeavesTheTableAsItIs) {
    OpenPort("LPT2");
    const std::vector<OsHandle> before = OsHandlesInTable();

    const auto port = static_cast<OsHandle>(OpenLptA("LPT1"));
    ASSERT_NE(port, InvalidHandleValue);
    EXPECT_EQ(OsHandlesInTable(), before);

    // Scripted for CreateFileA only, so the OpenLptW call at the end of the test is not touched by
    // it.
    fake.Script("CreateFileA", Fails(ErrorFileNotFound));
    fake.ForgetCalls();
    EXPECT_EQ(OpenLptA("LPT3"), MOX_INVALID_OS_HANDLE);
    EXPECT_EQ(OpenLptA(nullptr), MOX_INVALID_OS_HANDLE);
    // Two opens but a single CreateFileA: the first is the scripted failure for LPT3, and the null
    // name is answered without a platform call. OpenLptW differs here, as its null name does reach
    // CreateFileW.
    EXPECT_EQ(fake.Functions(), Functions{"CreateFileA"});
    EXPECT_EQ(OsHandlesInTable(), before);

    // LPT2 is the only entry so far. The port opened through OpenLptA took no position, so the
    // next one is 2.
    EXPECT_EQ(OpenLptW("LPT3"), 2);
    EXPECT_NE(CloseHandle(port), 0);
    CloseAllPorts();
}

// ---- Calls on a closed port (handles that name no port: PortHandleCallsTest) ----

struct HandleCall {
    const char* label;
    // A plain function pointer, which lambdas without captures convert to, so calls with different
    // parameters can share one list.
    int32_t (*call)(uint32_t handle);
};

const HandleCall HandleCalls[] = {
    {"ReadLpt",
     [](uint32_t handle) {
         // The bytes are never looked at. The buffer only gives ReadLpt a valid place to write to.
         char buffer[8];
         return ReadLpt(handle, buffer, sizeof buffer);
     }},
    {"WriteLpt", [](uint32_t handle) { return WriteLpt(handle, "data", 4); }},
    {"CloseLpt", [](uint32_t handle) { return CloseLpt(handle); }},
};

struct UnreachableCase {
    const char* label;
    // All of them are opened as LPT1; each open still gets an entry of its own.
    int openPorts;
    std::vector<uint32_t> closed;  // positions closed before the call
    uint32_t handle;
};

std::string UnreachableCaseName(
    const ::testing::TestParamInfo<std::tuple<HandleCall, UnreachableCase>>& info) {
    // Gives names such as WriteLpt_ClosedFirst. GoogleTest needs them unique and made of letters,
    // digits and underscores.
    const auto& [call, unreachable] = info.param;
    return std::string(call.label) + "_" + unreachable.label;
}

class UnreachablePortTest
    : public ParallelPortTest,
      public ::testing::WithParamInterface<std::tuple<HandleCall, UnreachableCase>> {};

TEST_P(UnreachablePortTest, ReturnsZeroWithoutReachingThePlatform) {
    const auto& [call, unreachable] = GetParam();
    for (int i = 0; i < unreachable.openPorts; ++i) OpenPort();
    for (const uint32_t position : unreachable.closed) ASSERT_EQ(CloseLpt(position), 1);
    // Taken after the closes, so it already holds NullHandle where a port was closed.
    const std::vector<OsHandle> before = OsHandlesInTable();
    fake.ForgetCalls();

    EXPECT_EQ(call.call(unreachable.handle), 0);
    // The returned 0 alone could also come from a transfer of no bytes. The empty record shows
    // that the closed entry was noticed before any platform call, purge included.
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(OsHandlesInTable(), before);
    CloseAllPorts();
}

// In 0x00070001 the low sixteen bits are 1, so it names the closed first entry just as handle 1
// does. With two ports and the second closed, handle 0 still means position 2 and does not fall
// back to the open port at position 1.
INSTANTIATE_TEST_SUITE_P(
    Handles, UnreachablePortTest,
    ::testing::Combine(::testing::ValuesIn(HandleCalls),
                       ::testing::Values(UnreachableCase{"ClosedFirst", 2, {1}, 1},
                                         UnreachableCase{
                                             "ClosedFirstInTheLowBits", 2, {1}, 0x00070001},
                                         UnreachableCase{"ClosedLastByHandle0", 2, {2}, 0})),
    UnreachableCaseName);

// ---- WriteLpt (its purge before every write: PortHandleCallsTest.cpp) ----

struct WriteCase {
    const char* label;
    uint32_t length;
    // The length modulo 65536: 70000 - 65536 = 4464, and 65536 itself gives 0.
    Dword handed;
    // What WriteFile is scripted to do. Without a value the fake takes all the bytes it is handed.
    std::optional<Outcome> outcome;
    // The number of bytes the platform took, even when the write failed: 7 if it failed after 7
    // bytes, 0 if it failed at once.
    int32_t result;
};

class WriteLptTest : public ParallelPortTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteLptTest, HandsTheLowSixteenBitsOfTheLengthToOneWrite) {
    const WriteCase& c = GetParam();
    const uint32_t handle = OpenPort();
    const char data[] = "x";
    if (c.outcome) fake.Script("WriteFile", *c.outcome);
    fake.ForgetCalls();

    // The fake never reads the buffer, so a length beyond it is safe here.
    EXPECT_EQ(WriteLpt(handle, data, c.length), c.result);
    // One purge and one write in every case, also when the length comes to 0. WriteLpt does not
    // split a long buffer, so of 70000 bytes only the first 4464 are sent, and the result tells
    // the caller so.
    EXPECT_EQ(fake.Functions(), PurgedWrite);
    EXPECT_THAT(fake.ArgsOf<PurgeArgs>("PurgeComm"),
                ElementsAre(PurgeArgs{OsHandleAt(1), DropInput}));
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(TransferArgs{OsHandleAt(1), data, c.handed, nullptr}));
    EXPECT_EQ(CloseLpt(handle), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, WriteLptTest,
    ::testing::Values(WriteCase{"Nothing", 0, 0, std::nullopt, 0},
                      WriteCase{"Largest", 65535, 65535, std::nullopt, 65535},
                      WriteCase{"SeventyThousand", 70000, 4464, std::nullopt, 4464},
                      WriteCase{"LowBitsZero", 65536, 0, std::nullopt, 0},
                      WriteCase{"HighBitsIgnored", 0xFFFF0005u, 5, std::nullopt, 5},
                      WriteCase{"ShortWrite", 20, 20, Transfers(10), 10},
                      WriteCase{"FailedWrite", 20, 20, Fails(ErrorGenFailure), 0},
                      WriteCase{"FailedPartWay", 20, 20, FailsAfter(7, ErrorDiskFull), 7}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- CloseLpt: the entry keeps its place ----

TEST_F(ParallelPortTest, CloseEmptiesTheEntryAndMovesNoOther) {
    OpenPort("LPT1");
    OpenPort("LPT2");
    const OsHandle first = OsHandleAt(1);
    const OsHandle second = OsHandleAt(2);
    fake.ForgetCalls();

    EXPECT_EQ(CloseLpt(1), 1);
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"), ElementsAre(CloseArgs{first}));
    // The closed entry stays as an empty place. Removing it would move LPT2 to position 1 and make
    // the caller's handle 2 name something else.
    EXPECT_EQ(OsHandlesInTable(), (std::vector<OsHandle>{NullHandle, second}));
    EXPECT_EQ(NameAt(1), "LPT1");

    fake.ForgetCalls();
    EXPECT_EQ(WriteLpt(2, "ab", 2), 2);
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(::testing::Field(&TransferArgs::file, second)));

    // Position 1 is empty by now but is not taken again: while the table has room, an open adds a
    // new entry at the end.
    EXPECT_EQ(OpenLptW("LPT3"), 3);
    // Handle 0 means the last entry, here position 3.
    EXPECT_EQ(CloseLpt(0), 1);
    EXPECT_EQ(OsHandlesInTable(), (std::vector<OsHandle>{NullHandle, second, NullHandle}));

    // Handle 0 still names the last entry, now closed, not the last open one.
    fake.ForgetCalls();
    EXPECT_EQ(CloseLpt(0), 0);
    EXPECT_EQ(WriteLpt(0, "ab", 2), 0);
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(CloseLpt(2), 1);
}

TEST_F(ParallelPortTest, FailedCloseStillEmptiesTheEntry) {
    const uint32_t handle = OpenPort();
    fake.Script("CloseHandle", Fails(ErrorInvalidHandle));
    EXPECT_EQ(CloseLpt(handle), 0);
    // The entry is emptied although the platform reported a failure, so the second CloseLpt finds
    // nothing to close and CloseHandle is not called twice for one handle.
    EXPECT_EQ(OsHandlesInTable(), std::vector<OsHandle>{NullHandle});

    fake.ForgetCalls();
    EXPECT_EQ(CloseLpt(handle), 0);
    EXPECT_TRUE(fake.Calls().empty());
}

// ---- Lptportwrite (its pieces, short writes and failed pieces: OneShotWriterTest.cpp) ----

class LptPortWriteTest : public ParallelPortTest {
  protected:
    static int32_t WriteOnce(const std::vector<std::uint8_t>& data, const char* name = "LPT1") {
        return Lptportwrite(name, static_cast<uint32_t>(data.size()), data.data());
    }

    // The one-shot port was closed, and its entry stays behind, empty, under the name given.
    void ExpectEmptyEntryLeft(std::uint32_t position, const char* name) const {
        // Expects exactly one CloseHandle on record, so a test that closed other ports earlier has
        // to clear the record first.
        EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                    ElementsAre(CloseArgs{fake.LastHandedOut()}));
        // Fatal, so the lookups below are not made for a position the table does not have. It
        // leaves only this helper, and the calling test runs on.
        ASSERT_EQ(LptPortTable.Count(), position);
        EXPECT_EQ(OsHandleAt(position), NullHandle);
        EXPECT_EQ(NameAt(position), name);
    }
};

// The one-shot port opens like any other, and its name is stored cut to ten bytes.
TEST_F(LptPortWriteTest, OpensItsPortWithTheTimeoutsAndLeavesItsEntryUnderTheNameGiven) {
    const std::vector<std::uint8_t> data(10, 0x1B);
    EXPECT_EQ(WriteOnce(data, "LPT1234567890"), 0);
    // Ten bytes fit in one piece, so there is a single purge and write between open and close.
    EXPECT_EQ(fake.Functions(), Opened + PurgedWrite + Closed);
    ExpectTimeoutsApplied(fake.LastHandedOut());
    ExpectEmptyEntryLeft(1, "LPT1234567");
}

TEST_F(LptPortWriteTest, MissingDataFailsWithoutReachingThePlatform) {
    // The data pointer is checked before the port is opened, so there is nothing to close and no
    // entry is left behind.
    EXPECT_EQ(Lptportwrite("LPT1", 5, nullptr), MOX_LPT_WRITE_FAILED);
    EXPECT_EQ(fake.Functions(), Functions{});
    EXPECT_EQ(LptPortTable.Count(), 0u);
}

TEST_F(LptPortWriteTest, UnopenablePortGivesMinusOneAndNoEntry) {
    OpenPort("LPT2");
    const std::vector<OsHandle> before = OsHandlesInTable();
    fake.ForgetCalls();

    fake.Script("CreateFileW", Fails(ErrorFileNotFound));
    const std::vector<std::uint8_t> data(10, 0x20);
    EXPECT_EQ(WriteOnce(data), MOX_LPT_OPEN_FAILED);
    // The script was used up by the call before. This one fails because of the null name, and
    // still reaches CreateFileW.
    EXPECT_EQ(Lptportwrite(nullptr, 10, data.data()), MOX_LPT_OPEN_FAILED);

    EXPECT_EQ(fake.Functions(), Unopened + Functions{"CreateFileW"});
    EXPECT_EQ(OsHandlesInTable(), before);
    CloseAllPorts();
}

TEST_F(LptPortWriteTest, WritesToItsOwnPortAndLeavesTheApplicationsAlone) {
    OpenPort("LPT1");
    OpenPort("LPT2");
    const std::vector<OsHandle> held = OsHandlesInTable();
    fake.ForgetCalls();

    const std::vector<std::uint8_t> data(10, 0x30);
    EXPECT_EQ(WriteOnce(data, "LPT3"), 0);
    // The one-shot write opened a port of its own instead of using one that the application
    // already holds.
    EXPECT_THAT(held, ::testing::Not(::testing::Contains(fake.LastHandedOut())));
    ExpectPiecesWritten(fake, fake.LastHandedOut(), data, {{0, 10}});
    ExpectEmptyEntryLeft(3, "LPT3");
    EXPECT_EQ(OsHandlesInTable(), (std::vector<OsHandle>{held[0], held[1], NullHandle}));
    // The entry left at position 3 is closed but stays occupied while the table has room, so the
    // new port gets 4.
    EXPECT_EQ(OpenLptW("LPT4"), 4);
    CloseAllPorts();
}

// ---- A full table ----

// A program that opens and closes a port for every receipt fills the table with closed entries:
// an open then takes the first closed one, and only a table of open ports refuses.
TEST_F(ParallelPortTest, FullTableReusesClosedEntriesAndStillTakesTheOneShotWrite) {
    // Made-up open entries, but for two closed ones; the fixture drops them without closing.
    constexpr OsHandle NeverHandedOut = 0x7FFF0000;
    // One owner shared by all the made-up entries, as a single handle value is enough to make an
    // entry count as open.
    const SharedHandle madeUp = OwnerOf(NeverHandedOut);
    for (std::uint32_t i = 1; i <= LptPortTable.MaxEntries; ++i) {
        const SharedHandle held = i == 300 || i == 400 ? nullptr : madeUp;
        ASSERT_NE(LptPortTable.AppendEntry({MakeDeviceNameField("OLD"), held}), 0u);
    }

    // The lowest closed position is reused first: 300, then 400.
    EXPECT_EQ(OpenLptW("LPT1"), 300);
    const OsHandle first = fake.LastHandedOut();
    EXPECT_EQ(OpenLptW("LPT2"), 400);
    const OsHandle second = fake.LastHandedOut();
    EXPECT_EQ(LptPortTable.Count(), 65535u);
    EXPECT_EQ(StoredName(LptPortTable.At(300).name), "LPT1");
    EXPECT_EQ(fake::OsHandleAt(LptPortTable, 300), first);
    EXPECT_EQ(fake::OsHandleAt(LptPortTable, 400), second);
    // Handle 0 still names the last entry.
    EXPECT_EQ(fake::OsHandleAt(LptPortTable, 65535), NeverHandedOut);

    fake.ForgetCalls();
    EXPECT_EQ(OpenLptW("LPT3"), MOX_LPT_OPEN_FAILED);
    // The port is opened and given its time-outs before the table turns out to be full, so the
    // failed call has to close it again, or the handle would be lost.
    EXPECT_EQ(fake.Functions(), Opened + Closed);
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                ElementsAre(CloseArgs{fake.LastHandedOut()}));

    fake.ForgetCalls();
    // 70000 bytes make two pieces, 65535 and 70000 - 65535 = 4465, each with its own purge. The
    // write succeeds even though no entry is free, since its port can do without one.
    const std::vector<std::uint8_t> data(70000, 0x40);
    EXPECT_EQ(Lptportwrite("LPT1", static_cast<uint32_t>(data.size()), data.data()), 0);
    EXPECT_EQ(fake.Functions(), Opened + Repeated(PurgedWrite, 2) + Closed);
    ExpectTimeoutsApplied(fake.LastHandedOut());
    EXPECT_THAT(
        fake.ArgsOf<TransferArgs>("WriteFile"),
        ElementsAre(TransferArgs{fake.LastHandedOut(), data.data(), 65535, nullptr},
                    TransferArgs{fake.LastHandedOut(), data.data() + 65535, 4465, nullptr}));
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"),
                ElementsAre(CloseArgs{fake.LastHandedOut()}));
    EXPECT_EQ(LptPortTable.Count(), 65535u);

    // Only these two entries hold handles from the fake. CloseAllPorts would also try to close the
    // made-up ones.
    EXPECT_EQ(CloseLpt(300), 1);
    EXPECT_EQ(CloseLpt(400), 1);
}

}  // namespace
}  // namespace mox
