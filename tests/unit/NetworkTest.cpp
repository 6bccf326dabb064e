// The network calls through their exported entry points, on the recording fake.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::ElementsAre;
using Scripts = std::vector<std::pair<const char*, Outcome>>;

// Drives the exported network functions against a fake platform that records calls with their
// arguments and plays back scripted outcomes. A typical test starts the layer with one open
// connection, scripts an outcome, makes the call under test, then checks the result, the recorded
// call order and NetPortTable. That table is shared by all connections, so tests compare snapshots
// of it to show that a failed or one-shot call left it alone, and they empty it again before they
// end. Scripts must be set after the set-up calls, which would otherwise use them up. The last
// part covers Netportwrite, which starts, connects, sends, closes and cleans up in a single call.
const Functions Connecting = {"socket", "ioctlsocket", "connect"};
// The calls of a connect that did not succeed at once, so that its outcome has to be waited for.
const Functions Waited = Connecting + Functions{"WaitForSocket"};

constexpr uint32_t PrinterIp = 0xC0A80164;  // 192.168.1.100
constexpr uint32_t PrinterPort = 9100;
constexpr uint32_t Timeout = 3000;
constexpr std::int16_t Inet = AfInet;

// Flattens an entry into values that compare with ==. An entry without an owner gives
// InvalidSocket, so a null owner is not dereferenced.
auto EntryFields(const NetPortEntry& entry) {
    return std::tuple{entry.ip, entry.port, entry.owner ? entry.owner->Get() : InvalidSocket};
}

// Copies the table's values, so a snapshot taken before a call stays as it was whatever the call
// does to the table.
std::vector<std::tuple<uint32_t, uint32_t, Socket>> TableContents() {
    std::vector<std::tuple<uint32_t, uint32_t, Socket>> entries;
    // Positions start at 1 and run up to and including Count(), the same numbers that
    // ConnectNetPort hands out as handles.
    for (uint32_t position = 1; position <= NetPortTable.Count(); ++position) {
        entries.push_back(EntryFields(NetPortTable.At(position)));
    }
    return entries;
}

class NetworkTest : public FakePlatformTest {
  protected:
    // Outcomes are queued in list order. A function named twice has its first outcome used by its
    // first call and the second by its next, and calls beyond the script get the fake's normal
    // behaviour.
    void Script(const Scripts& scripts) {
        for (const auto& [function, outcome] : scripts) fake.Script(function, outcome);
    }

    // A started layer and one connection, made at once: what the call under test must leave as
    // it is.
    void StartWithOneConnection() {
        // A failed ASSERT returns from this helper alone, so the calling test still runs on after
        // it.
        ASSERT_EQ(InitNetSev(), 1);
        ASSERT_EQ(ConnectNetPort(0x7F000001, 1234, Timeout), 1);
        // Drops the set-up calls, so that the lists checked later begin with the call under test.
        fake.ForgetCalls();
    }

    // Reads the table as it is now. Closing an entry moves the later ones down a position, so a
    // socket needed after a close must be fetched before it.
    static Socket SocketAt(uint32_t position) { return fake::OsHandleAt(NetPortTable, position); }

    // Pass false when the test has already closed the layer: a further CloseNetServ would return 0
    // and fail the check below.
    void CloseEverything(bool started = true) {
        while (NetPortTable.Count() != 0) ASSERT_EQ(CloseNetPor(0), 1);
        // The connections go first, each through handle 0, which names the last entry. If a close
        // fails, the ASSERT leaves the helper, so the loop cannot spin on an entry that stays.
        if (started) {
            EXPECT_EQ(CloseNetServ(), 1);
        }
    }
};

// ---- Start-up and clean-up ----

struct StartupCase {
    const char* name;
    Outcome startup;
    // Expected from InitNetSev and again from the CloseNetServ after it, which has nothing to
    // close unless the start-up succeeded.
    int32_t result;
    Functions calls;
};

class InitNetSevTest : public NetworkTest, public ::testing::WithParamInterface<StartupCase> {};

// Version 1.1 is asked for once. A grant of another version counts as a failure, and InitNetSev
// gives it back itself with WSACleanup.
TEST_P(InitNetSevTest, StartsAtVersion11OnlyAndHandsBackAnyOtherGrant) {
    const StartupCase& c = GetParam();
    fake.Script("WSAStartup", c.startup);
    EXPECT_EQ(InitNetSev(), c.result);
    EXPECT_EQ(fake.Functions(), c.calls);
    EXPECT_THAT(fake.ArgsOf<StartupArgs>("WSAStartup"), ElementsAre(StartupArgs{0x0101, true}));
    // After a rejected grant this returns 0, because InitNetSev has already cleaned up and the
    // layer does not count as started.
    EXPECT_EQ(CloseNetServ(), c.result);
}

// The low byte of a granted version is the major number and the high byte the minor one, so 0x0201
// is version 1.2 and 0x0001 is 1.0. A refused WSAStartup granted nothing, so no WSACleanup follows
// it.
INSTANTIATE_TEST_SUITE_P(
    Grants, InitNetSevTest,
    ::testing::Values(StartupCase{"Version11", {}, 1, {"WSAStartup"}},
                      StartupCase{"Refused", Fails(WsaVerNotSupported), 0, {"WSAStartup"}},
                      StartupCase{"Version22", Grants(0x0202), 0, {"WSAStartup", "WSACleanup"}},
                      StartupCase{"Version10", Grants(0x0001), 0, {"WSAStartup", "WSACleanup"}},
                      StartupCase{"Version12", Grants(0x0201), 0, {"WSAStartup", "WSACleanup"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A clean-up that fails leaves the layer started, so the next call tries again and returns 1.
// Before a start, and after a clean-up that worked, the result is 0.
TEST_F(NetworkTest, CloseNetServReportsWhetherTheCleanUpSucceeded) {
    EXPECT_EQ(CloseNetServ(), 0);
    ASSERT_EQ(InitNetSev(), 1);
    fake.Script("WSACleanup", Fails(WsaENetDown));
    EXPECT_EQ(CloseNetServ(), 0);
    EXPECT_EQ(CloseNetServ(), 1);
    EXPECT_EQ(CloseNetServ(), 0);
}

// Closing the layer does not touch the table: the entry keeps its socket and no closesocket is
// made. The connection has to be closed on its own, before or after.
TEST_F(NetworkTest, CloseNetServLeavesTheConnectionsOpen) {
    StartWithOneConnection();
    const auto before = TableContents();
    EXPECT_EQ(CloseNetServ(), 1);
    EXPECT_EQ(fake.Functions(), Functions{"WSACleanup"});
    EXPECT_EQ(TableContents(), before);
    CloseEverything(false);
}

// ---- ConnectNetPort: results, and what each failure leaves behind ----

struct ConnectCase {
    const char* name;
    // When false, the test closes the layer again after making its first connection, so the table
    // still holds one entry.
    bool started;
    Scripts scripts;
    // A negative MOX_NET code, or the 1-based position of the new entry. That is 2 on success, as
    // the set-up connection holds position 1.
    int32_t result;
    Functions calls;
};

class ConnectResultTest : public NetworkTest, public ::testing::WithParamInterface<ConnectCase> {};

// Two rules are checked for each case: a failure leaves the table unchanged and closes the socket
// it had obtained, and a success appends one entry that owns the new socket.
TEST_P(ConnectResultTest, ReturnsTheFirstFailureOrTheNewHandle) {
    const ConnectCase& c = GetParam();
    StartWithOneConnection();
    if (!c.started) {
        ASSERT_EQ(CloseNetServ(), 1);
    }
    const auto before = TableContents();
    // Closing the layer above may have recorded a WSACleanup, which must not show up in the list
    // compared below.
    fake.ForgetCalls();
    Script(c.scripts);

    EXPECT_EQ(ConnectNetPort(PrinterIp, PrinterPort, Timeout), c.result);
    EXPECT_EQ(fake.Functions(), c.calls);
    if (c.result < 0) {
        EXPECT_EQ(TableContents(), before);
        const auto closed = fake.ArgsOf<CloseSocketArgs>("closesocket");
        // ioctlsocket is reached only once a socket exists, so its presence in the list tells
        // whether there was one to close.
        if (fake.CountOf("ioctlsocket") != 0) {
            EXPECT_THAT(closed, ElementsAre(CloseSocketArgs{fake.Sockets().LastHandedOut()}));
        } else {
            // No socket was handed out, so there must be no close, neither of an invalid socket
            // nor of the set-up connection's.
            EXPECT_TRUE(closed.empty());
        }
    } else {
        ASSERT_EQ(NetPortTable.Count(), 2u);
        EXPECT_EQ(EntryFields(NetPortTable.At(2)),
                  std::tuple(PrinterIp, PrinterPort, fake.Sockets().LastHandedOut()));
    }
    CloseEverything(c.started);
}

// LayerNotStarted scripts nothing: the socket call is made all the same and fails because the
// layer is closed. In ConnectedAfterTheWait only the connect is scripted, so the wait succeeds as
// the fake's normal behaviour.
INSTANTIATE_TEST_SUITE_P(
    Codes, ConnectResultTest,
    ::testing::Values(
        ConnectCase{"LayerNotStarted", false, {}, MOX_NET_NO_SOCKET, {"socket"}},
        ConnectCase{
            "NoSocket", true, {{"socket", Fails(WsaEMFile)}}, MOX_NET_NO_SOCKET, {"socket"}},
        ConnectCase{"BlockingOnly",
                    true,
                    {{"ioctlsocket", Fails(WsaEInval)}},
                    MOX_NET_NOT_NONBLOCKING,
                    {"socket", "ioctlsocket", "closesocket"}},
        ConnectCase{"TimedOut",
                    true,
                    {{"connect", Fails(WsaEWouldBlock)}, {"WaitForSocket", TimesOut()}},
                    MOX_NET_TIMED_OUT,
                    Waited + Functions{"closesocket"}},
        // The error number of a failed connect is never fetched: only the wait decides.
        ConnectCase{"RefusedThenTimedOut",
                    true,
                    {{"connect", Fails(WsaEConnRefused)}, {"WaitForSocket", TimesOut()}},
                    MOX_NET_TIMED_OUT,
                    Waited + Functions{"closesocket"}},
        ConnectCase{"WaitFailed",
                    true,
                    {{"connect", Fails(WsaEWouldBlock)}, {"WaitForSocket", Fails(WsaEInval)}},
                    MOX_NET_SELECT_FAILED,
                    Waited + Functions{"closesocket"}},
        ConnectCase{"ConnectedAfterTheWait", true, {{"connect", Fails(WsaEWouldBlock)}}, 2, Waited},
        ConnectCase{"ConnectedAtOnceWithoutAWait", true, {}, 2, Connecting}),
    [](const auto& info) { return std::string(info.param.name); });

// The socket is opened and connected before the table turns the entry down, so it has to be closed
// again. The caller gets the same code as when no socket could be had.
TEST_F(NetworkTest, ConnectNetPortClosesTheSocketWhenTheTableIsFull) {
    ASSERT_EQ(InitNetSev(), 1);
    // Made-up entries: their sockets are never used, and the fixture drops them unclosed.
    const SharedSocket madeUp = OwnerOf(InvalidSocket);
    // Appending straight to the table makes no platform calls, so the closesocket list below holds
    // just the one from the rejected connection.
    while (NetPortTable.Count() < PortTable<NetPortEntry>::MaxEntries) {
        NetPortTable.AppendEntry({0, 0, 0, madeUp});
    }
    EXPECT_EQ(ConnectNetPort(PrinterIp, PrinterPort, Timeout), MOX_NET_NO_SOCKET);
    EXPECT_EQ(NetPortTable.Count(), PortTable<NetPortEntry>::MaxEntries);
    EXPECT_THAT(fake.ArgsOf<CloseSocketArgs>("closesocket"),
                ElementsAre(CloseSocketArgs{fake.Sockets().LastHandedOut()}));
    // Used in place of CloseEverything, which would run CloseNetPor on every made-up entry.
    DropAllPortEntries();
    EXPECT_EQ(CloseNetServ(), 1);
}

// ---- ConnectNetPort: the arguments that reach the platform ----

struct AddressCase {
    const char* name;
    // A plain function pointer, so one test body can drive both ConnectNetPort and
    // ConnectNetPortEx.
    int32_t (*call)();
    // The entry keeps the port as the caller passed it, even above 16 bits, while portBytes holds
    // the cut-down value that is sent.
    uint32_t storedIp, storedPort;
    std::array<std::uint8_t, 2> portBytes;
    std::array<std::uint8_t, 4> addressBytes;
};

class ConnectAddressTest : public NetworkTest, public ::testing::WithParamInterface<AddressCase> {};

// Compares the address byte by byte in memory order, so the expected values hold whatever the byte
// order of the machine. Port 9100 is 0x238C and must appear as 0x23, 0x8C.
TEST_P(ConnectAddressTest, SendsTheAddressInNetworkByteOrderAndStoresTheArguments) {
    const AddressCase& c = GetParam();
    ASSERT_EQ(InitNetSev(), 1);
    fake.ForgetCalls();
    ASSERT_EQ(c.call(), 1);
    const Socket s = fake.Sockets().LastHandedOut();

    EXPECT_THAT(fake.ArgsOf<SocketArgs>("socket"), ElementsAre(SocketArgs{AfInet, SockStream, 0}));
    // The socket is made non-blocking, which is what lets a connect be limited by the caller's
    // time-out.
    EXPECT_THAT(fake.ArgsOf<IoctlArgs>("ioctlsocket"), ElementsAre(IoctlArgs{s, FionBio, 1u}));
    EXPECT_THAT(fake.ArgsOf<ConnectArgs>("connect"),
                ElementsAre(ConnectArgs{s, Inet, c.portBytes, c.addressBytes, {}, 16}));
    EXPECT_EQ(EntryFields(NetPortTable.At(1)), std::tuple(c.storedIp, c.storedPort, s));
    CloseEverything();
}

// Octets above 255 keep their low byte: 448 is 0x1C0 and gives 0xC0, 424 is 0x1A8 and gives 0xA8,
// 0xFF64 gives 0x64. That makes the same address as in the cases before it. Port 0x12345 is sent
// as 0x2345 but stored whole.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ConnectAddressTest,
    ::testing::Values(AddressCase{"Number",
                                  [] { return ConnectNetPort(0xC0A80164, 9100, 3000); },
                                  0xC0A80164,
                                  9100,
                                  {0x23, 0x8C},
                                  {0xC0, 0xA8, 0x01, 0x64}},
                      AddressCase{"Octets",
                                  [] { return ConnectNetPortEx(192, 168, 1, 100, 9100, 3000); },
                                  0xC0A80164,
                                  9100,
                                  {0x23, 0x8C},
                                  {0xC0, 0xA8, 0x01, 0x64}},
                      AddressCase{
                          "OctetsOutOfRange",
                          [] { return ConnectNetPortEx(448, 424, 0x101, 0xFF64, 9100, 3000); },
                          0xC0A80164,
                          9100,
                          {0x23, 0x8C},
                          {0xC0, 0xA8, 0x01, 0x64}},
                      AddressCase{"PortAbove16Bits",
                                  [] { return ConnectNetPort(0xC0A80164, 0x12345, 3000); },
                                  0xC0A80164,
                                  0x12345,
                                  {0x23, 0x45},
                                  {0xC0, 0xA8, 0x01, 0x64}},
                      AddressCase{"Loopback",
                                  [] { return ConnectNetPortEx(127, 0, 0, 1, 80, 3000); },
                                  0x7F000001,
                                  80,
                                  {0x00, 0x50},
                                  {0x7F, 0x00, 0x00, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

class ConnectTimeoutTest : public NetworkTest, public ::testing::WithParamInterface<uint32_t> {};

// The time-out must reach the wait unchanged and in a single call, not rounded and not split into
// slices as Netportwrite does for a full socket.
TEST_P(ConnectTimeoutTest, WaitsOnceForTheSocketToConnectWithinTheWholeTimeOut) {
    const uint32_t timeoutMs = GetParam();
    ASSERT_EQ(InitNetSev(), 1);
    // Without this the fake connects at once and no wait takes place.
    fake.Script("connect", Fails(WsaEWouldBlock));
    ASSERT_EQ(ConnectNetPort(PrinterIp, PrinterPort, timeoutMs), 1);
    const Socket s = fake.Sockets().LastHandedOut();
    EXPECT_THAT(fake.ArgsOf<SocketWaitArgs>("WaitForSocket"),
                ElementsAre(SocketWaitArgs{s, SocketCondition::Connected, timeoutMs}));
    CloseEverything();
}

// 0 still makes one wait, 999 must not be rounded to a whole second, and 0xFFFFFFFF is passed on
// like any other number.
INSTANTIATE_TEST_SUITE_P(Times, ConnectTimeoutTest, ::testing::Values(2500, 0, 999, 0xFFFFFFFF),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

// ---- Sending, receiving, closing ----

TEST_F(NetworkTest, CallsWithHandlesThatNameNoConnectionReturnMinus2) {
    std::uint8_t buffer[8] = {};
    auto expectRejected = [&](uint32_t handle) {
        // Names the handle in a failure message, since all the handles share the same checks.
        SCOPED_TRACE(handle);
        EXPECT_EQ(WriteToNetPort(handle, buffer, sizeof buffer), MOX_NET_INVALID_HANDLE);
        EXPECT_EQ(ReadFromNetPort(handle, buffer, sizeof buffer), MOX_NET_INVALID_HANDLE);
        EXPECT_EQ(CloseNetPor(handle), MOX_NET_INVALID_HANDLE);
    };
    // The table is empty here. Handle 0 means the last entry and there is none, and 0x10000 has
    // the low 16 bits 0, so it is the same handle.
    for (const uint32_t handle : {0u, 1u, 0x10000u}) expectRejected(handle);
    StartWithOneConnection();
    // With one entry, 0x10002 is cut to 2, which is still one past the end.
    for (const uint32_t handle : {2u, 0x10002u, 0xFFFFu}) expectRejected(handle);
    EXPECT_TRUE(fake.Calls().empty());
    CloseEverything();
}

TEST_F(NetworkTest, WriteAndReadPassTheLow16BitsAndTheSocketOfTheEntry) {
    StartWithOneConnection();
    ASSERT_EQ(ConnectNetPort(PrinterIp, PrinterPort, Timeout), 2);
    fake.ForgetCalls();
    std::vector<std::uint8_t> buffer(70000);
    // Feeds as much as is asked for, so the shorter result below comes from the cut length and not
    // from a lack of data.
    fake.Sockets().FeedReceives(SocketAt(1), std::string(70000, 'r'));

    // Handle and length both keep their low 16 bits: 0x10001 names entry 1, and 70000 - 65536
    // leaves 4464 bytes.
    EXPECT_EQ(WriteToNetPort(0x10001, buffer.data(), 70000), 4464);
    EXPECT_EQ(ReadFromNetPort(0x10001, buffer.data(), 70000), 4464);
    // Handle 0 picks the last entry, here the second. 0x1FFFF is cut to 0xFFFF, the largest length
    // a single call can pass on.
    EXPECT_EQ(WriteToNetPort(0, buffer.data(), 0x1FFFF), 0xFFFF);
    EXPECT_THAT(fake.ArgsOf<SocketTransferArgs>("send"),
                ElementsAre(SocketTransferArgs{SocketAt(1), buffer.data(), 4464, 0},
                            SocketTransferArgs{SocketAt(2), buffer.data(), 0xFFFF, 0}));
    EXPECT_THAT(fake.ArgsOf<SocketTransferArgs>("recv"),
                ElementsAre(SocketTransferArgs{SocketAt(1), buffer.data(), 4464, 0}));
    CloseEverything();
}

struct TransferCase {
    const char* name;
    // Used for the send and again for the receive. When empty, the fake sends everything offered
    // and receives what was fed.
    std::optional<Outcome> outcome;
    std::string fed;
    int32_t sent, received;
};

class TransferResultTest : public NetworkTest,
                           public ::testing::WithParamInterface<TransferCase> {};

// One call makes one transfer: a short count, 0 or SocketError goes straight back to the caller,
// with no retry and no translation into a MOX_NET code.
TEST_P(TransferResultTest, HandsBackThePlatformResultUnchanged) {
    const TransferCase& c = GetParam();
    StartWithOneConnection();
    fake.Sockets().FeedReceives(SocketAt(1), c.fed);
    char buffer[10] = {};
    if (c.outcome) fake.Script("send", *c.outcome);
    EXPECT_EQ(WriteToNetPort(1, "0123456789", 10), c.sent);
    if (c.outcome) fake.Script("recv", *c.outcome);
    EXPECT_EQ(ReadFromNetPort(1, buffer, sizeof buffer), c.received);
    // Guards the string constructor, which would turn a negative result into a huge length.
    if (c.received > 0) {
        EXPECT_EQ(std::string(buffer, c.received), c.fed.substr(0, c.received));
    }
    CloseEverything();
}

// NothingYet and Failed look alike to the caller: an empty non-blocking socket also gives
// SocketError. A result of 0 from a read means that the peer has closed.
INSTANTIATE_TEST_SUITE_P(Results, TransferResultTest,
                         ::testing::Values(TransferCase{"Whole", std::nullopt, "status", 10, 6},
                                           TransferCase{"Part", Transfers(3), "status", 3, 3},
                                           TransferCase{"NothingYet", std::nullopt, "", 10,
                                                        SocketError},
                                           TransferCase{"PeerClosed", Transfers(0), "", 0, 0},
                                           TransferCase{"Failed", Fails(WsaEConnReset), "status",
                                                        SocketError, SocketError}),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry goes whether or not the platform could close its socket, so the handles after it move
// down by one either way.
TEST_F(NetworkTest, CloseNetPorRemovesTheEntryEvenWhenTheCloseFails) {
    StartWithOneConnection();
    ASSERT_EQ(ConnectNetPort(PrinterIp, PrinterPort, Timeout), 2);
    ASSERT_EQ(ConnectNetPort(PrinterIp + 1, PrinterPort, Timeout), 3);
    // Fetched before any close, since the positions shift afterwards.
    const Socket first = SocketAt(1), second = SocketAt(2), third = SocketAt(3);
    fake.ForgetCalls();

    fake.Script("closesocket", Fails(WsaENetDown));
    EXPECT_EQ(CloseNetPor(1), 0);
    // The first close left the second and third connections, so handle 0 now names the third.
    EXPECT_EQ(CloseNetPor(0), 1);
    EXPECT_THAT(fake.ArgsOf<CloseSocketArgs>("closesocket"),
                ElementsAre(CloseSocketArgs{first}, CloseSocketArgs{third}));
    ASSERT_EQ(NetPortTable.Count(), 1u);
    EXPECT_EQ(SocketAt(1), second);
    // One entry is left, so handle 2, valid before the closes, names nothing any more.
    EXPECT_EQ(WriteToNetPort(2, "x", 1), MOX_NET_INVALID_HANDLE);
    CloseEverything();
}

// ---- Netportwrite ----

std::vector<std::uint8_t> Job(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // Since 7 is odd, the low byte of i * 7 takes all 256 values before it repeats, so
    // neighbouring bytes differ.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

struct OneShotCase {
    const char* name;
    Scripts scripts;
    uint32_t length;
    int32_t result;
    // Where each send began in the job, and how much it offered.
    std::vector<std::pair<std::size_t, int>> sends;
    // The write waits of the job, each on the job's socket alone for one slice.
    std::size_t writeWaits;
};

// The time-out of the one-shot jobs below, and the slices a wait for a full socket is made of.
constexpr uint32_t OneShotTimeoutMs = 2500;
constexpr uint32_t WaitSliceMs = 50;
// Must divide without a remainder: the cases below count on 50 slices of 50 ms making up exactly
// 2500 ms.
constexpr std::size_t SlicesPerTimeout = OneShotTimeoutMs / WaitSliceMs;

// Slices in which a full socket took nothing: each a send refused, then a wait that ran out.
Scripts FullFor(std::size_t slices) {
    Scripts scripts;
    for (std::size_t i = 0; i < slices; ++i) {
        scripts.push_back({"send", Fails(WsaEWouldBlock)});
        scripts.push_back({"WaitForSocket", TimesOut()});
    }
    return scripts;
}

// Each offer of the rest of a job, from offset on, the number of times given.
std::vector<std::pair<std::size_t, int>> Offers(std::size_t offset, int count, std::size_t times) {
    // Round brackets choose the constructor that repeats one item the given number of times; an
    // outer pair of braces would list items instead.
    return std::vector<std::pair<std::size_t, int>>(times, {offset, count});
}

// The lists one after the other.
template <typename Item>
std::vector<Item> Joined(std::initializer_list<std::vector<Item>> lists) {
    std::vector<Item> all;
    for (const std::vector<Item>& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

class NetportwriteTest : public NetworkTest, public ::testing::WithParamInterface<OneShotCase> {};

// The layer is already started with a connection open, and the one-shot job must disturb neither.
// It makes its own start-up, socket and clean-up, and puts no entry in the table.
TEST_P(NetportwriteTest, SendsInPiecesBetweenItsOwnStartUpAndCleanUp) {
    const OneShotCase& c = GetParam();
    StartWithOneConnection();
    const auto before = TableContents();
    // Scripted after the set-up connection, which makes start-up and connect calls of its own.
    Script(c.scripts);
    const std::vector<std::uint8_t> job = Job(c.length);

    EXPECT_EQ(Netportwrite(PrinterIp, 0x12345, OneShotTimeoutMs, c.length, job.data()), c.result);

    EXPECT_EQ(TableContents(), before);
    const Functions calls = fake.Functions();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "WSAStartup");
    EXPECT_EQ(calls.back(), "WSACleanup");
    EXPECT_EQ(fake.CountOf("WSACleanup"), fake.CountOf("WSAStartup"));
    const Socket s = fake.Sockets().LastHandedOut();
    // One close in all, of the job's own socket, on success and failure alike. A job of length 0
    // still connects and closes.
    EXPECT_THAT(fake.ArgsOf<CloseSocketArgs>("closesocket"), ElementsAre(CloseSocketArgs{s}));
    EXPECT_THAT(fake.ArgsOf<ConnectArgs>("connect"),
                ElementsAre(ConnectArgs{s, Inet, {0x23, 0x45}, {0xC0, 0xA8, 0x01, 0x64}, {}, 16}));

    // Compares the pointers given to send, which shows that the pieces come straight from the
    // caller's buffer, without a copy.
    std::vector<SocketTransferArgs> expectedSends;
    for (const auto& [offset, count] : c.sends)
        expectedSends.push_back({s, &job[offset], count, 0});
    EXPECT_EQ(fake.ArgsOf<SocketTransferArgs>("send"), expectedSends);
    const SocketWaitArgs writeWait{s, SocketCondition::Writable, WaitSliceMs};
    // The connect succeeds at once in these cases, so any wait recorded is one for room to send.
    EXPECT_EQ(fake.ArgsOf<SocketWaitArgs>("WaitForSocket"), std::vector(c.writeWaits, writeWait));
    CloseEverything();
}

// After a short send the next piece starts at the first byte not taken: 1000, then 1000 + 65535 =
// 66535, leaving 3465 of 70000. In EveryByteTakenStartsTheWaitAgain there are two runs of 49
// slices. Together they last 4900 ms, but each is 2450 ms and so under the 2500 ms limit, and the
// job succeeds.
INSTANTIATE_TEST_SUITE_P(
    Jobs, NetportwriteTest,
    ::testing::Values(
        OneShotCase{
            "PiecesOfAtMost65535", {}, 150000, 0, {{0, 65535}, {65535, 65535}, {131070, 18930}}, 0},
        OneShotCase{"ShortSendGoesOnAtItsFirstByteNotTaken",
                    {{"send", Transfers(1000)}},
                    70000,
                    0,
                    {{0, 65535}, {1000, 65535}, {66535, 3465}},
                    0},
        OneShotCase{"WaitsWhileTheSocketIsFull",
                    {{"send", Fails(WsaEWouldBlock)}, {"send", Fails(WsaEWouldBlock)}},
                    100,
                    0,
                    {{0, 100}, {0, 100}, {0, 100}},
                    2},
        // Linux reports a socket writable late: a send after a slice that saw nothing may
        // still find room.
        OneShotCase{"TriesAgainAfterEverySlice",
                    {{"send", Fails(WsaEWouldBlock)}, {"WaitForSocket", TimesOut()}},
                    100,
                    0,
                    {{0, 100}, {0, 100}},
                    1},
        OneShotCase{"NothingTakenForAWholeTimeOut",
                    Joined({Scripts{{"send", Transfers(40)}}, FullFor(SlicesPerTimeout)}), 100,
                    MOX_NET_SEND_FAILED,
                    Joined({Offers(0, 100, 1), Offers(40, 60, SlicesPerTimeout)}),
                    SlicesPerTimeout},
        // Waits without progress add up to more than a time-out, but none is a whole one.
        OneShotCase{"EveryByteTakenStartsTheWaitAgain",
                    Joined({Scripts{{"send", Transfers(40)}}, FullFor(SlicesPerTimeout - 1),
                            Scripts{{"send", Transfers(30)}}, FullFor(SlicesPerTimeout - 1)}),
                    100, 0,
                    Joined({Offers(0, 100, 1), Offers(40, 60, SlicesPerTimeout),
                            Offers(70, 30, SlicesPerTimeout)}),
                    2 * (SlicesPerTimeout - 1)},
        OneShotCase{
            "SendFails", {{"send", Fails(WsaEConnReset)}}, 100, MOX_NET_SEND_FAILED, {{0, 100}}, 0},
        OneShotCase{
            "SendTakesNothing", {{"send", Transfers(0)}}, 100, MOX_NET_SEND_FAILED, {{0, 100}}, 0},
        OneShotCase{"NothingToSend", {}, 0, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SliceCase {
    uint32_t timeoutMs;
    // The expected length of each wait in milliseconds, in order. The number of items also sets
    // how many refused sends are scripted.
    std::vector<uint32_t> slices;
};

class NetportwriteSliceTest : public NetworkTest,
                              public ::testing::WithParamInterface<SliceCase> {};

// A time-out that is no whole number of slices ends in a shorter one: a printer that takes nothing
// is given up on after the time-out, not up to a slice later.
TEST_P(NetportwriteSliceTest, WaitsForAFullSocketInSlicesThatAddUpToTheTimeOut) {
    const SliceCase& c = GetParam();
    StartWithOneConnection();
    // Scripts exactly as many refusals as slices are expected. One try more would find room in the
    // fake, and the job would succeed instead of giving up.
    Script(FullFor(c.slices.size()));
    const std::vector<std::uint8_t> job = Job(100);

    EXPECT_EQ(Netportwrite(PrinterIp, PrinterPort, c.timeoutMs, 100, job.data()),
              MOX_NET_SEND_FAILED);
    const Socket s = fake.Sockets().LastHandedOut();
    std::vector<SocketWaitArgs> waits;
    for (const uint32_t slice : c.slices) waits.push_back({s, SocketCondition::Writable, slice});
    EXPECT_EQ(fake.ArgsOf<SocketWaitArgs>("WaitForSocket"), waits);
    CloseEverything();
}

// 120 ms is waited as 50 + 50 + 20 and 101 ms as 50 + 50 + 1. A time-out of 0 still makes one wait
// of 0 ms before the job gives up.
INSTANTIATE_TEST_SUITE_P(TimeOuts, NetportwriteSliceTest,
                         ::testing::Values(SliceCase{0, {0}}, SliceCase{50, {50}},
                                           SliceCase{120, {50, 50, 20}},
                                           SliceCase{101, {50, 50, 1}}),
                         [](const auto& info) {
                             return std::to_string(info.param.timeoutMs) + "ms";
                         });

struct OneShotFailureCase {
    const char* name;
    Scripts scripts;
    int32_t result;
    // The complete list from Netportwrite, in order. It contains no send, as each case fails
    // before there is a connection.
    Functions calls;
};

class NetportwriteFailureTest : public NetworkTest,
                                public ::testing::WithParamInterface<OneShotFailureCase> {};

// Undoes just the steps that succeeded: a refused start-up needs no clean-up, a wrong version
// does, and a socket is closed before the layer is cleaned up.
TEST_P(NetportwriteFailureTest, StopsBeforeSendingAndCleansUpWhatStarted) {
    const OneShotFailureCase& c = GetParam();
    StartWithOneConnection();
    const auto before = TableContents();
    Script(c.scripts);
    const std::vector<std::uint8_t> job = Job(100);

    EXPECT_EQ(Netportwrite(PrinterIp, PrinterPort, 0, 100, job.data()), c.result);
    EXPECT_EQ(fake.Functions(), c.calls);
    EXPECT_EQ(TableContents(), before);
    CloseEverything();
}

// The cause of a failed connection is not passed on: a time-out and a missing socket both become
// MOX_NET_NOT_CONNECTED, where ConnectNetPort tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Failures, NetportwriteFailureTest,
    ::testing::Values(OneShotFailureCase{"StartUpFailed",
                                         {{"WSAStartup", Fails(WsaVerNotSupported)}},
                                         MOX_NET_NOT_STARTED,
                                         {"WSAStartup"}},
                      OneShotFailureCase{"WrongVersion",
                                         {{"WSAStartup", Grants(0x0202)}},
                                         MOX_NET_NOT_STARTED,
                                         {"WSAStartup", "WSACleanup"}},
                      OneShotFailureCase{
                          "NotConnected",
                          {{"connect", Fails(WsaEWouldBlock)}, {"WaitForSocket", TimesOut()}},
                          MOX_NET_NOT_CONNECTED,
                          Functions{"WSAStartup"} + Waited +
                              Functions{"closesocket", "WSACleanup"}},
                      OneShotFailureCase{"NoSocket",
                                         {{"socket", Fails(WsaEMFile)}},
                                         MOX_NET_NOT_CONNECTED,
                                         {"WSAStartup", "socket", "WSACleanup"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A null buffer with a length is turned down before anything else happens, so Netportwrite does
// not even start the layer. The codes differ: Netportwrite gives its own send failure, the other
// two give SocketError as a failed transfer would.
TEST_F(NetworkTest, MissingDataFailsWithoutReachingThePlatform) {
    StartWithOneConnection();
    fake.ForgetCalls();
    EXPECT_EQ(Netportwrite(PrinterIp, PrinterPort, Timeout, 10, nullptr), MOX_NET_SEND_FAILED);
    EXPECT_EQ(WriteToNetPort(1, nullptr, 10), SocketError);
    EXPECT_EQ(ReadFromNetPort(1, nullptr, 10), SocketError);
    EXPECT_EQ(fake.Functions(), Functions{});
    // The rejected calls leave the connection open and its handle valid.
    EXPECT_EQ(NetPortTable.Count(), 1u);
    CloseEverything();
}

}  // namespace
}  // namespace mox
