// A close on one thread while a call on another still uses the port: the entry goes at once, the
// port's handle or socket stays open until the call ends and then closes exactly once, and no call
// reaches a handle that is not open. Calls are held at a gate of the fake, so each interleaving
// is the one the case names; a last case lets the threads race freely.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/unit/UsbInterfaces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t PrinterIp = 0xC0A80164;

// A port kind as the cases see it. The OS value is a handle or a socket, both as a number.
struct PortKind {
    const char* name;
    void (*prepare)();
    void (*finish)();
    int32_t (*open)();
    int32_t (*write)(uint32_t handle, const void* data, uint32_t count);
    int32_t (*close)(uint32_t handle);
    // What a close gives when its OS close fails, and what a write to no port gives.
    int32_t closeFailed;
    int32_t writeToNoPort;
    // The platform calls that a write waits in and that a close makes.
    const char* writeCall;
    const char* closeCall;
    std::uintptr_t (*newest)();
    bool (*isOpen)(std::uintptr_t value);
    int (*closesOf)(std::uintptr_t value);
    // Entries still in the table, emptied ones included.
    uint32_t (*entries)();
    // The first of the thread's WriteFile or send calls, in order.
    std::vector<std::uintptr_t> (*written)();
};

std::uintptr_t NewestHandle() {
    return static_cast<std::uintptr_t>(Fake().LastHandedOut());
}
bool HandleIsOpen(std::uintptr_t value) {
    return Fake().IsOpen(static_cast<OsHandle>(value));
}
int HandleCloses(std::uintptr_t value) {
    return Fake().ClosesOf(static_cast<OsHandle>(value));
}
std::vector<std::uintptr_t> FilesWritten() {
    std::vector<std::uintptr_t> files;
    for (const TransferArgs& args : Fake().ArgsOf<TransferArgs>("WriteFile")) {
        files.push_back(static_cast<std::uintptr_t>(args.file));
    }
    return files;
}

const PortKind Kinds[] = {
    {"Serial", [] {}, [] {}, [] { return OpenComW("COM3", 9600, 0, 8, 1, 0); }, WriteCom, CloseCom,
     0, 0, "WriteFile", "CloseHandle", NewestHandle, HandleIsOpen, HandleCloses,
     [] { return ComPortTable.Count(); }, FilesWritten},
    {"Parallel", [] {}, [] {}, [] { return OpenLptW("LPT1"); }, WriteLpt, CloseLpt, 0, 0,
     "WriteFile", "CloseHandle", NewestHandle, HandleIsOpen, HandleCloses,
     [] { return LptPortTable.Count(); }, FilesWritten},
    {"Usb", [] { AddDeviceInterface(UsbInterfaceWith(0x1FC9, 0x0001)); }, [] {},
     [] { return OpenUsbEx(0x1FC9, 1); }, WriteUsb, CloseUsb, 0, MOX_USB_INVALID_HANDLE,
     "WriteFile", "CloseHandle", NewestHandle, HandleIsOpen, HandleCloses,
     [] { return UsbPortTable.Count(); }, FilesWritten},
    {"Network", [] { ASSERT_EQ(InitNetSev(), 1); }, [] { EXPECT_EQ(CloseNetServ(), 1); },
     [] { return ConnectNetPort(PrinterIp, 9100, 3000); }, WriteToNetPort, CloseNetPor, 0,
     MOX_NET_INVALID_HANDLE, "send", "closesocket",
     [] { return static_cast<std::uintptr_t>(Fake().Sockets().LastHandedOut()); },
     [](std::uintptr_t s) { return Fake().Sockets().IsOpen(s); },
     [](std::uintptr_t s) { return Fake().Sockets().ClosesOf(s); },
     [] { return NetPortTable.Count(); },
     [] {
         std::vector<std::uintptr_t> sockets;
         for (const SocketTransferArgs& args : Fake().ArgsOf<SocketTransferArgs>("send")) {
             sockets.push_back(args.s);
         }
         return sockets;
     }},
};

// A parallel close keeps its entry, emptied.
uint32_t EntriesLeftAfterClose(const PortKind& kind) {
    return std::string(kind.name) == "Parallel" ? 1 : 0;
}

class CloseWhileInUseTest : public FakePlatformTest,
                            public ::testing::WithParamInterface<PortKind> {
  protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        GetParam().prepare();
    }
    void TearDown() override {
        GetParam().finish();
        FakePlatformTest::TearDown();
    }
};

TEST_P(CloseWhileInUseTest, TheHandleStaysOpenUntilTheCallEndsAndClosesOnce) {
    const PortKind& kind = GetParam();
    ASSERT_EQ(kind.open(), 1);
    const std::uintptr_t port = kind.newest();
    const auto gate = std::make_shared<Gate>();
    fake.Script(kind.writeCall, HeldAt(gate));

    auto written = std::async(std::launch::async, [&kind] { return kind.write(1, "receipt", 7); });
    ASSERT_TRUE(gate->WaitForArrival());
    // The close succeeds and the port is gone for every later call, but the write still has it.
    EXPECT_EQ(kind.close(1), 1);
    EXPECT_EQ(kind.entries(), EntriesLeftAfterClose(kind));
    EXPECT_EQ(kind.write(1, "late", 4), kind.writeToNoPort);
    EXPECT_TRUE(kind.isOpen(port));
    EXPECT_EQ(fake.CountOf(kind.closeCall), 0u);

    gate->Open();
    EXPECT_EQ(written.get(), 7);
    EXPECT_EQ(kind.closesOf(port), 1);
    EXPECT_THAT(kind.written(), ElementsAre(port));
    EXPECT_THAT(fake.Misuses(), IsEmpty());
}

TEST_P(CloseWhileInUseTest, ACloseWithNoOtherUserClosesAtOnceWithTheCloseResult) {
    const PortKind& kind = GetParam();
    ASSERT_EQ(kind.open(), 1);
    const std::uintptr_t first = kind.newest();
    ASSERT_EQ(kind.open(), 2);
    const std::uintptr_t second = kind.newest();
    EXPECT_EQ(kind.write(1, "one", 3), 3);
    EXPECT_EQ(kind.close(0), 1);
    EXPECT_EQ(kind.closesOf(second), 1);

    fake.Script(kind.closeCall, Fails(ErrorInvalidHandle));
    EXPECT_EQ(kind.close(1), kind.closeFailed);
    EXPECT_EQ(kind.closesOf(first), 1);
    EXPECT_THAT(fake.Misuses(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CloseWhileInUseTest, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- One-shot jobs whose entry another thread's close takes ----

struct OneShotJob {
    const char* name;
    const PortKind& kind;
    int32_t (*run)(const std::string& data);
};

const OneShotJob Jobs[] = {
    {"comportwrite", Kinds[0],
     [](const std::string& data) {
         return comportwrite("COM5", 9600, NoParity, 8, DtrControlEnable, OneStopBit,
                             static_cast<uint32_t>(data.size()), data.data());
     }},
    {"usbportwrite", Kinds[2],
     [](const std::string& data) {
         return usbportwrite("1FC9", "1", static_cast<uint32_t>(data.size()), data.data());
     }},
    {"Netportwrite", Kinds[3],
     [](const std::string& data) {
         return Netportwrite(PrinterIp, 9100, 3000, static_cast<uint32_t>(data.size()),
                             data.data());
     }},
};

class OneShotEntryTakenTest : public FakePlatformTest,
                              public ::testing::WithParamInterface<OneShotJob> {
  protected:
    void SetUp() override {
        FakePlatformTest::SetUp();
        GetParam().kind.prepare();
    }
    void TearDown() override {
        GetParam().kind.finish();
        FakePlatformTest::TearDown();
    }
};

// Two pieces; the close comes while the first is under way.
TEST_P(OneShotEntryTakenTest, TheJobEndsOnItsOwnPortWhichClosesOnce) {
    const OneShotJob& job = GetParam();
    const auto gate = std::make_shared<Gate>();
    fake.Script(job.kind.writeCall, HeldAt(gate));
    const std::string data(65536, 'j');

    auto result = std::async(std::launch::async, [&] { return job.run(data); });
    ASSERT_TRUE(gate->WaitForArrival());
    const std::uintptr_t own = job.kind.newest();
    ASSERT_EQ(job.kind.entries(), 1u);
    EXPECT_EQ(job.kind.close(0), 1);
    EXPECT_EQ(job.kind.entries(), 0u);
    EXPECT_TRUE(job.kind.isOpen(own));

    gate->Open();
    EXPECT_EQ(result.get(), 0);
    EXPECT_THAT(job.kind.written(), ElementsAre(own, own));
    EXPECT_EQ(job.kind.closesOf(own), 1);
    EXPECT_EQ(job.kind.entries(), 0u);
    EXPECT_THAT(fake.Misuses(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, OneShotEntryTakenTest, ::testing::ValuesIn(Jobs),
                         [](const auto& info) { return std::string(info.param.name); });

using UsbJobTest = FakePlatformTest;

// The close of an earlier entry moves the job's to position 1, and a new open takes position 2:
// every piece still reaches the job's own device.
TEST_F(UsbJobTest, EveryPieceReachesTheJobsDeviceWhenPositionsMove) {
    AddDeviceInterface(UsbInterfaceWith(0x1FC9, 0x0001));
    ASSERT_EQ(OpenUsbEx(0x1FC9, 1), 1);
    const auto gate = std::make_shared<Gate>();
    fake.Script("WriteFile", HeldAt(gate));
    const std::string data(3 * 65535, 'u');

    auto result = std::async(std::launch::async, [&] {
        return usbportwrite("1FC9", "1", static_cast<uint32_t>(data.size()), data.data());
    });
    ASSERT_TRUE(gate->WaitForArrival());
    const OsHandle own = fake.LastHandedOut();
    EXPECT_EQ(CloseUsb(1), 1);
    ASSERT_EQ(OpenUsbEx(0x1FC9, 1), 2);
    const OsHandle later = fake.LastHandedOut();

    gate->Open();
    EXPECT_EQ(result.get(), 0);
    EXPECT_THAT(fake.ArgsOf<TransferArgs>("WriteFile"),
                Each(::testing::Field(&TransferArgs::file, own)));
    EXPECT_EQ(fake.CountOf("WriteFile"), 3u);
    EXPECT_EQ(fake.ClosesOf(own), 1);
    EXPECT_EQ(OsHandlesIn(UsbPortTable), std::vector<OsHandle>{later});
    EXPECT_EQ(CloseUsb(1), 1);
    EXPECT_THAT(fake.Misuses(), IsEmpty());
}

// ---- Unload ----

using UnloadTest = FakePlatformTest;

TEST_F(UnloadTest, FreeingATableClosesNothingItsEntriesHold) {
    const OsHandle port =
        CreateFileA("COM3", GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0, NullHandle);
    {
        PortTable<ComPortEntry> table;
        OwnedHandle owned{port};
        ASSERT_EQ(table.AppendEntry({MakeDeviceNameField("COM3"), Share(owned)}), 1u);
    }
    EXPECT_TRUE(fake.IsOpen(port));
    EXPECT_EQ(fake.CountOf("CloseHandle"), 0u);
    CloseHandle(port);
}

// ---- Free race ----

using CloseRaceTest = FakePlatformTest;

// Every kind's writes and one-shot jobs against closes of handle 0 on another thread.
TEST_F(CloseRaceTest, NoHandleIsClosedTwiceOrUsedAfterItsClose) {
    AddDeviceInterface(UsbInterfaceWith(0x1FC9, 0x0001));
    ASSERT_EQ(InitNetSev(), 1);
    std::atomic<bool> stop = false;
    const auto untilStopped = [&stop](auto body) {
        return std::thread([&stop, body] {
            while (!stop) body();
        });
    };
    std::vector<std::thread> threads;
    for (const PortKind& kind : Kinds) {
        threads.push_back(untilStopped([&kind] {
            if (kind.open() > 0) kind.close(0);
        }));
        threads.push_back(untilStopped([&kind] { kind.write(0, "race", 4); }));
    }
    for (const OneShotJob& job : Jobs) {
        threads.push_back(untilStopped([&job] { job.run(std::string(70000, 'r')); }));
    }
    threads.push_back(untilStopped([] { Lptportwrite("LPT2", 4, "race"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds{300});
    stop = true;
    for (std::thread& thread : threads) thread.join();

    // From the end, so that no close moves what is still to close.
    for (const PortKind& kind : Kinds) {
        for (uint32_t position = kind.entries(); position >= 1; --position) kind.close(position);
    }
    EXPECT_THAT(fake.Misuses(), IsEmpty());
    EXPECT_EQ(CloseNetServ(), 1);
}

}  // namespace
}  // namespace mox
