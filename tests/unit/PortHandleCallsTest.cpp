// The read, write and close calls that the serial, parallel and USB ports share in shape: handles
// that name no port, writes that hand the caller's buffer on in place, and reads that ask the
// platform for the low 16 bits of their count.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/unit/UsbInterfaces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;

// Runs one set of tests over the serial, parallel and USB calls by reaching them through a table
// of function pointers. A test prepares the fake, opens a port, clears the recorded calls, makes
// the call under test, compares the record and the port table, and closes what is left. Preparing
// has to come before opening, because the USB open needs a device interface to find. Where the
// transports differ, in the result of a write to no port and in the calls one write makes, the
// difference is held as data, so the test bodies need no branches for it.
struct Transport {
    const char* name;
    void (*prepare)();  // what the fake needs before the first open
    int32_t (*open)();
    int32_t (*read)(uint32_t handle, void* buffer, uint32_t count);
    int32_t (*write)(uint32_t handle, const void* data, uint32_t count);
    int32_t (*close)(uint32_t handle);
    // USB answers a write with its own invalid-handle code where the other two answer 0. Reads and
    // closes give 0 for all three.
    int32_t writeToNoPort;
    // A function and not a stored list, so each call reads the table as it is at that moment.
    std::vector<OsHandle> (*osHandles)();
    // The calls of one write: serial and parallel ports drop unread input right before it.
    Functions eachWrite;
};

// The USB row registers an interface with the same two numbers that its open asks for, so they
// have to be changed together.
const Transport Transports[] = {
    {"Serial",
     [] {},
     [] { return OpenComW("COM3", 9600, 0, 8, 1, 0); },
     ReadCom,
     WriteCom,
     CloseCom,
     0,
     [] { return OsHandlesIn(ComPortTable); },
     {"PurgeComm", "WriteFile"}},
    {"Parallel",
     [] {},
     [] { return OpenLptW("LPT1"); },
     ReadLpt,
     WriteLpt,
     CloseLpt,
     0,
     [] { return OsHandlesIn(LptPortTable); },
     {"PurgeComm", "WriteFile"}},
    {"Usb",
     [] { AddDeviceInterface(UsbInterfaceWith(0x1FC9, 1)); },
     [] { return OpenUsbEx(0x1FC9, 1); },
     ReadUsb,
     WriteUsb,
     CloseUsb,
     MOX_USB_INVALID_HANDLE,
     [] { return OsHandlesIn(UsbPortTable); },
     {"WriteFile"}},
};

std::string NameOf(const Transport& transport) {
    return transport.name;
}

class PortHandleCallsTest : public FakePlatformTest {
  protected:
    // Reports a failed open without stopping the test, since a function that returns a value
    // cannot use a fatal ASSERT.
    static uint32_t Open(const Transport& transport) {
        const int32_t handle = transport.open();
        EXPECT_GT(handle, 0) << transport.name;
        return static_cast<uint32_t>(handle);
    }

    // The newest port still open, until none is: a parallel close keeps its entry, the others
    // remove theirs.
    static void CloseAll(const Transport& transport) {
        for (;;) {
            // Read again on every round, because a close may have removed an entry.
            const std::vector<OsHandle> handles = transport.osHandles();
            const auto open = std::find_if(handles.rbegin(), handles.rend(),
                                           [](OsHandle h) { return h != NullHandle; });
            if (open == handles.rend()) return;
            // Turns the reverse iterator into a position counted from 1. With handles {A,
            // NullHandle} the search stops at A, one step before rend, which gives 1. Working from
            // the back means that removing an entry moves none of those still to be closed.
            const auto position = static_cast<uint32_t>(handles.rend() - open);
            // Fatal, because a failed close that left its entry in place would make this loop find
            // the same port for ever.
            ASSERT_NE(transport.close(position), 0) << transport.name;
        }
    }
};

// ---- Handles that name no port ----

enum class Call { Read, Write, Close };

struct InvalidHandle {
    int openPorts;
    uint32_t handle;
};

std::string InvalidHandleCaseName(
    const ::testing::TestParamInfo<std::tuple<Transport, Call, InvalidHandle>>& info) {
    const auto& [transport, call, invalid] = info.param;
    // Indexed by the value of Call, so the order here must match the enum. A name comes out as
    // SerialRead_2Ports_Handle327683, where 327683 is 0x00050003.
    const char* calls[] = {"Read", "Write", "Close"};
    return NameOf(transport) + calls[static_cast<int>(call)] + "_" +
           std::to_string(invalid.openPorts) + "Ports_Handle" + std::to_string(invalid.handle);
}

class InvalidHandleTest
    : public PortHandleCallsTest,
      public ::testing::WithParamInterface<std::tuple<Transport, Call, InvalidHandle>> {};

TEST_P(InvalidHandleTest, GivesTheCallsOwnResultWithoutReachingThePlatform) {
    const auto& [transport, call, invalid] = GetParam();
    transport.prepare();
    for (int i = 0; i < invalid.openPorts; ++i) Open(transport);
    // Taken with the ports already open, so the comparison shows that a wrong handle closed or
    // changed none of them.
    const std::vector<OsHandle> before = transport.osHandles();
    fake.ForgetCalls();

    char buffer[8];
    switch (call) {
        case Call::Read:
            EXPECT_EQ(transport.read(invalid.handle, buffer, 8), 0);
            break;
        case Call::Write:
            EXPECT_EQ(transport.write(invalid.handle, "data", 4), transport.writeToNoPort);
            break;
        case Call::Close:
            EXPECT_EQ(transport.close(invalid.handle), 0);
            break;
    }
    // Also rules out a purge: the handle is refused before a serial or parallel write drops unread
    // input.
    EXPECT_EQ(fake.Functions(), Functions{});
    EXPECT_EQ(transport.osHandles(), before);
    CloseAll(transport);
}

// Handle 0 stands for the last port, so it is invalid only while the table is empty, and 65536 has
// the same low sixteen bits. The other cases point one past the last port: 2 with one port open, 3
// with two. 0x00050003 has 3 in its low sixteen bits.
INSTANTIATE_TEST_SUITE_P(
    Handles, InvalidHandleTest,
    ::testing::Combine(::testing::ValuesIn(Transports),
                       ::testing::Values(Call::Read, Call::Write, Call::Close),
                       ::testing::Values(InvalidHandle{0, 0}, InvalidHandle{0, 1},
                                         InvalidHandle{0, 65536}, InvalidHandle{1, 2},
                                         InvalidHandle{2, 3}, InvalidHandle{2, 0x00050003})),
    InvalidHandleCaseName);

// ---- Writes ----

class WriteInPlaceTest : public PortHandleCallsTest,
                         public ::testing::WithParamInterface<Transport> {};

TEST_P(WriteInPlaceTest, EveryWriteHandsTheCallersBytesOnAfterItsPurge) {
    const Transport& transport = GetParam();
    transport.prepare();
    const uint32_t handle = Open(transport);
    // The port just opened is the only entry, so it is the first.
    const OsHandle port = transport.osHandles().at(0);
    const char data[] = "receipt";
    fake.ForgetCalls();

    EXPECT_EQ(transport.write(handle, data, 5), 5);
    // Handle 0 names the last port, here the same one. Starting at data + 1 shows that the
    // caller's pointer is passed on as given and not moved back to the start of the buffer.
    EXPECT_EQ(transport.write(0, data + 1, 3), 3);
    // This is the check that demands the purges and their order. The Each below also holds for an
    // empty list, which is what lets USB pass it without any purge.
    EXPECT_EQ(fake.Functions(), Repeated(transport.eachWrite, 2));
    // Unread input only: output the caller handed over is never dropped.
    EXPECT_THAT(fake.ArgsOf<PurgeArgs>("PurgeComm"),
                ::testing::Each(PurgeArgs{port, PurgeRxClear}));
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                ElementsAre(TransferArgs{port, data, 5, nullptr},
                            TransferArgs{port, data + 1, 3, nullptr}));
    CloseAll(transport);
}

INSTANTIATE_TEST_SUITE_P(Transports, WriteInPlaceTest, ::testing::ValuesIn(Transports),
                         [](const auto& info) { return NameOf(info.param); });

// ---- Reads ----

struct ReadCase {
    uint32_t count;
    // The low sixteen bits of count: 65536 + 100 asks for 100, and 65536 asks for 0.
    Dword asked;
};

std::string ReadCaseName(const ::testing::TestParamInfo<std::tuple<Transport, ReadCase>>& info) {
    const auto& [transport, c] = info.param;
    return NameOf(transport) + "_" + std::to_string(c.count);
}

class ReadCountTest : public PortHandleCallsTest,
                      public ::testing::WithParamInterface<std::tuple<Transport, ReadCase>> {};

TEST_P(ReadCountTest, AsksForTheLowSixteenBitsOfTheCount) {
    const auto& [transport, c] = GetParam();
    transport.prepare();
    const uint32_t handle = Open(transport);
    const OsHandle port = transport.osHandles().at(0);
    // Longer than the small counts and shorter than 65535, so the cases cover both a read cut off
    // by its count and one that gets less than it asked for.
    const std::string arrived(300, '\x42');
    fake.FeedReads(port, arrived);
    // 65536 bytes, enough for the largest count that can be asked for, 65535.
    std::vector<char> buffer(0x10000);
    fake.ForgetCalls();

    // The smaller of what was asked and what arrived: 300 for 65535, 100 for 100, 0 for 65536.
    const auto expected = std::min<Dword>(c.asked, 300);
    EXPECT_EQ(transport.read(handle, buffer.data(), c.count), static_cast<int32_t>(expected));
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("ReadFile"),
                ElementsAre(TransferArgs{port, buffer.data(), c.asked, nullptr}));
    // A read makes one platform call and no purge, even when it asks for 0 bytes.
    EXPECT_EQ(fake.Functions(), Functions{"ReadFile"});
    EXPECT_EQ(std::string(buffer.data(), expected), arrived.substr(0, expected));
    CloseAll(transport);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReadCountTest,
    ::testing::Combine(::testing::ValuesIn(Transports),
                       ::testing::Values(ReadCase{100, 100}, ReadCase{65535, 65535},
                                         ReadCase{65536, 0}, ReadCase{65536 + 100, 100},
                                         ReadCase{0xFFFF0003u, 3})),
    ReadCaseName);

class FailedReadTest : public PortHandleCallsTest,
                       public ::testing::WithParamInterface<Transport> {};

TEST_P(FailedReadTest, GivesZeroLikeAReadThatReceivedNothing) {
    const Transport& transport = GetParam();
    transport.prepare();
    const uint32_t handle = Open(transport);
    char buffer[16];
    // Nothing has been fed yet, so this read succeeds without receiving a byte.
    EXPECT_EQ(transport.read(handle, buffer, sizeof buffer), 0);

    // With bytes waiting, the 0 below can come only from the scripted failure. The caller sees the
    // same result in both cases.
    fake.FeedReads(transport.osHandles().at(0), "status");
    fake.Script("ReadFile", Fails(ErrorGenFailure));
    EXPECT_EQ(transport.read(handle, buffer, sizeof buffer), 0);
    // Both reads went to the platform, so neither 0 came from a refused handle.
    EXPECT_EQ(fake.CountOf("ReadFile"), 2u);
    CloseAll(transport);
}

INSTANTIATE_TEST_SUITE_P(Transports, FailedReadTest, ::testing::ValuesIn(Transports),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace mox
