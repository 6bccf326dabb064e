// Printer data under Wine: the six calls found by name in the DLL, sending to a serial pair, a
// parallel pair and a WinSock listener at 127.0.0.1, the bytes read where they arrive; and the
// shared code-page table through SendStringW.

#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "../codepages/vectors.h"
#include "ComPorts.h"
#include "MoxDll.h"
#include "TestSockets.h"

namespace {

using namespace std::chrono_literals;
using mox::test::CodePageVector;
using mox::test::CodePageVectors;

// The calls take these numbers as their first argument. OtherKindsSendNothingToAnyPort depends on
// 0, 5 and -1 staying outside them.
constexpr std::int32_t UsbKind = 1, ComKind = 2, NetKind = 3, LptKind = 4;

// Works without a copy because wchar_t is 16 bits on Windows, the same as char16_t. The result
// points into the caller's text and lives only as long as that does.
const wchar_t* Wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

// A port of one kind, open at a handle, and what its printer receives.
class PrinterPort {
  public:
    // Tests hold ports as unique_ptr<PrinterPort>, so the derived destructors, which close the
    // handles and check the results, run only because this one is virtual.
    virtual ~PrinterPort() = default;
    virtual std::int32_t Kind() const = 0;
    virtual std::uint32_t Handle() const = 0;
    // Up to count bytes, and any that follow them at once.
    virtual std::string Receive(std::size_t count) const = 0;
};

// Serial and parallel ports: the DLL writes on one end of a pair and reads on the other, each
// read waiting only its time-out for more.
class PairPort : public PrinterPort {
  public:
    // The writer must be opened first: the checks below expect handle 1 for it and 2 for the
    // reader, so no other port of the same kind may be open. Each kind numbers its own handles, so
    // a serial and a parallel pair can be open together.
    PairPort(const MoxApi& api, std::int32_t kind) : api_(api), kind_(kind) {
        if (kind == LptKind) {
            writer_ = api.OpenLptW("LPT1");
            reader_ = api.OpenLptW("LPT2");
        } else {
            // 9600 baud, no parity, 8 data bits, DTR on, and 0 for one stop bit. Both ends get the
            // same settings.
            writer_ = api.OpenComW(ShortNamePair.local, 9600, 0, 8, 1, 0);
            reader_ = api.OpenComW(ShortNamePair.remote, 9600, 0, 8, 1, 0);
        }
        // ASSERT_ macros return from the function and cannot stand in a constructor, so after a
        // failed open the object still exists and the test goes on.
        EXPECT_EQ(writer_, 1);
        EXPECT_EQ(reader_, 2);
    }
    ~PairPort() override {
        for (const std::int32_t handle : {reader_, writer_}) {
            const auto closing = static_cast<std::uint32_t>(handle);
            EXPECT_NE(kind_ == LptKind ? api_.CloseLpt(closing) : api_.CloseCom(closing), 0);
        }
    }
    std::int32_t Kind() const override { return kind_; }
    std::uint32_t Handle() const override { return static_cast<std::uint32_t>(writer_); }
    // For a count of 300 the reads ask for 256, then 44, then 1 at a time until a read brings
    // nothing. For 0 the one-byte read comes at once.
    std::string Receive(std::size_t count) const override {
        std::string received;
        char buffer[256];
        for (;;) {
            // After count bytes, one short read for any that should not be there.
            const std::size_t wanted = received.size() < count ? count - received.size() : 1;
            const std::uint32_t asked =
                static_cast<std::uint32_t>(std::min<std::size_t>(wanted, sizeof buffer));
            const auto handle = static_cast<std::uint32_t>(reader_);
            const std::int32_t got = kind_ == LptKind ? api_.ReadLpt(handle, buffer, asked)
                                                      : api_.ReadCom(handle, buffer, asked);
            // Nothing within the time-out and a failed read both end here, so missing bytes show
            // up as a short string in the caller's comparison.
            if (got <= 0) return received;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }

  private:
    const MoxApi& api_;
    std::int32_t kind_;
    std::int32_t writer_ = 0;
    std::int32_t reader_ = 0;
};

// A connection of the DLL to a printer listening on 127.0.0.1.
class NetworkPort : public PrinterPort {
  public:
    explicit NetworkPort(const MoxApi& net) : net_(net), listener_(BoundSocket()) {
        EXPECT_TRUE(winsock_.IsStarted());
        // Listening must come before the connect below. The system completes a connection into the
        // backlog, so one thread can connect first and accept afterwards.
        EXPECT_EQ(listen(listener_.Get(), 1), 0);
        EXPECT_EQ(net.InitNetSev(), 1);
        handle_ = net.ConnectNetPortEx(127, 0, 0, 1, PortOf(listener_), 3000);
        EXPECT_EQ(handle_, 1);
        // A blocking accept would hang the test if no connection came, so it is called only once
        // one is waiting. Otherwise printer_ stays INVALID_SOCKET and the check below reports it.
        if (Readable(listener_.Get(), 5s))
            printer_.Reset(accept(listener_.Get(), nullptr, nullptr));
        EXPECT_NE(printer_.Get(), INVALID_SOCKET) << "the connection never came in";
    }
    ~NetworkPort() override {
        // This body runs before the members are destroyed, so the DLL closes its connection and
        // ends its network use while the test's sockets and WinSock are still up.
        EXPECT_EQ(net_.CloseNetPor(Handle()), 1);
        EXPECT_EQ(net_.CloseNetServ(), 1);
    }
    std::int32_t Kind() const override { return NetKind; }
    std::uint32_t Handle() const override { return static_cast<std::uint32_t>(handle_); }
    std::string Receive(std::size_t count) const override {
        std::string received;
        char buffer[4096];
        // TCP may deliver the bytes in several pieces, so up to 5 seconds are allowed for each one
        // still due. Once count bytes are in, 50 ms is enough to catch any surplus.
        while (Readable(printer_.Get(), received.size() < count ? 5000ms : 50ms)) {
            const int n = recv(printer_.Get(), buffer, sizeof buffer, 0);
            // 0 means the DLL closed its end, a negative value an error. Either way what has come
            // so far is returned.
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

  private:
    // Must stay declared before listener_: members are built in this order, and BoundSocket needs
    // WinSock started. Destruction runs the other way, so the sockets close before WSACleanup.
    WinSockUser winsock_;
    const MoxApi& net_;
    OwnSocket listener_;
    OwnSocket printer_;
    std::int32_t handle_ = 0;
};

// One printer-data call and the bytes that it puts on the line.
struct DataCall {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // That is why the API comes in as an argument.
    std::int32_t (*send)(const MoxApi& api, std::int32_t kind, std::uint32_t handle);
    // Its size is also the result the call must return. Bytes holding a NUL need the constructor
    // with a length, or the string would end there.
    std::string bytes;
};

const DataCall DataCalls[] = {
    {"NarrowText",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         return api.SendStringA(k, h, "Receipt\r\n");
     },
     "Receipt\r\n"},
    {"Utf8Text",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         // Six characters become nine bytes: three letters, two bytes for U+00E9, a space and
         // three bytes for U+20AC.
         return api.SendStringW(k, h, L"Caf\u00E9 \u20AC", CP_UTF8);
     },
     "Caf\xC3\xA9 \xE2\x82\xAC"},
    {"HexText",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         // Blanks and line ends only separate, digits may be in either case, and the unspaced
         // 1d5601 gives three bytes.
         return api.SendHexByStringA(k, h, "1B 40\r\n1d5601");
     },
     std::string("\x1B\x40\x1D\x56\x01", 5)},
    {"WideHexText",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         // A single digit between blanks is a byte of its own: 1 gives 01 and 0 gives 00.
         return api.SendHexByStringW(k, h, L"1B 61 1 0");
     },
     std::string("\x1B\x61\x01\x00", 4)},
    {"FullCut",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         return api.SendCmd_CutPaper(k, h, 0);
     },
     std::string("\x1D\x56\x00", 3)},
    {"PartialCut",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         return api.SendCmd_CutPaper(k, h, -1);
     },
     std::string("\x1D\x56\x01", 3)},
    {"ThreeFeeds",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         return api.SendCmd_LineFeed(k, h, 3);
     },
     "\n\n\n"},
    {"TooManyFeeds",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         // 101 comes out as 99 line feeds, and the 0 of the next row as one.
         return api.SendCmd_LineFeed(k, h, 101);
     },
     std::string(99, '\n')},
    {"NoFeeds",
     [](const MoxApi& api, std::int32_t k, std::uint32_t h) {
         return api.SendCmd_LineFeed(k, h, 0);
     },
     "\n"},
};

class PrinterDataTest : public MoxDllTest {
  protected:
    // The caller owns the port; destroying it closes the handles, which frees their numbers for
    // the next port.
    std::unique_ptr<PrinterPort> OpenPrinterPort(std::int32_t kind) const {
        if (kind == NetKind) return std::make_unique<NetworkPort>(net);
        return std::make_unique<PairPort>(api, kind);
    }

    // Two more names for the inherited api, so the handles a port opens through one are valid in
    // calls through another.
    const MoxApi& data = api;
    const MoxApi& net = api;
};

class PrinterDataKindTest : public PrinterDataTest,
                            public testing::WithParamInterface<std::int32_t> {};

// One port serves all the calls in turn, so Receive has to drain the line each time; a surplus
// byte then fails the call that sent it and not the next.
TEST_P(PrinterDataKindTest, EveryCallArrivesByteForByte) {
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(GetParam());
    for (const DataCall& call : DataCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.send(data, port->Kind(), port->Handle()),
                  static_cast<std::int32_t>(call.bytes.size()));
        EXPECT_EQ(port->Receive(call.bytes.size()), call.bytes);
    }
}

// The USB kind is left out, as it has no device here to receive anything.
INSTANTIATE_TEST_SUITE_P(Kinds, PrinterDataKindTest, testing::Values(ComKind, NetKind, LptKind),
                         [](const auto& info) {
                             return info.param == ComKind   ? "Serial"
                                    : info.param == NetKind ? "Network"
                                                            : "Parallel";
                         });

TEST_F(PrinterDataTest, OtherKindsSendNothingToAnyPort) {
    // A port of each kind is open at handle 1, so a kind taken for another would put bytes on a
    // real line.
    const std::unique_ptr<PrinterPort> ports[] = {
        OpenPrinterPort(ComKind), OpenPrinterPort(NetKind), OpenPrinterPort(LptKind)};
    // The low 16 bits of 0x10002 are 2, ComKind, so a kind cut to 16 bits would pass for serial.
    for (const std::int32_t kind : {0, 5, -1, 0x10002}) {
        SCOPED_TRACE(kind);
        for (const DataCall& call : DataCalls) {
            EXPECT_EQ(call.send(data, kind, 1), MOX_KIND_UNKNOWN) << call.name;
        }
    }
    for (const auto& port : ports) EXPECT_EQ(port->Receive(0), "") << port->Kind();
}

TEST_F(PrinterDataTest, UsbKindWithNoDeviceOpenGetsTheInvalidHandleResult) {
    for (const DataCall& call : DataCalls) {
        EXPECT_EQ(call.send(data, UsbKind, 1), MOX_USB_INVALID_HANDLE) << call.name;
    }
}

// The whole code-page table end to end; a page Windows or this Wine lacks sends nothing.
TEST_F(PrinterDataTest, WideTextArrivesInTheCodePageAsked) {
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(ComKind);
    for (const CodePageVector& row : CodePageVectors) {
        SCOPED_TRACE(row.codePage);
        // CP_MACCP names the locale's Mac page and is no page itself: IsValidCodePage refuses it.
        const bool known = row.windowsBytes != nullptr &&
                           (row.codePage == CP_MACCP || IsValidCodePage(row.codePage));
        // A row without Windows bytes has a null pointer, which must not reach std::string. With
        // "" expected, the call has to return 0 and the line stay silent.
        const std::string expected = known ? row.windowsBytes : "";
        EXPECT_EQ(data.SendStringW(ComKind, port->Handle(), Wide(row.text), row.codePage),
                  static_cast<std::int32_t>(expected.size()));
        EXPECT_EQ(port->Receive(expected.size()), expected);
    }
}

}  // namespace
