// Printer data through the shipped library to real ports of each kind: a serial and a parallel
// port on pseudo-terminals and a connection to a loopback listener, the bytes checked where the
// printer would read them.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tests/codepages/vectors.h"
#include "tests/integration/LibraryTest.h"
#include "tests/integration/PseudoTerminal.h"

namespace mox::test {
namespace {

using namespace std::chrono_literals;

constexpr int32_t UsbKind = 1, ComKind = 2, NetKind = 3, LptKind = 4;
constexpr uint32_t CpUtf8 = 65001;

// A port of one kind, open at a handle, and what its printer receives.
class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    virtual int32_t Kind() const = 0;
    virtual uint32_t Handle() const = 0;
    // Up to count bytes, and any that follow them at once.
    virtual std::string Receive(std::size_t count) const = 0;
};

// Serial and parallel ports: the library on the slave, the printer on the master.
class TerminalPort : public PrinterPort {
  public:
    explicit TerminalPort(int32_t kind) : kind_(kind) {
        if (kind == LptKind) {
            line_.MakePortRaw();  // a parallel open sets no line settings
            handle_ = OpenLptW(line_.PortPath().c_str());
        } else {
            handle_ = OpenComW(line_.PortPath().c_str(), 9600, 0, 8, 1, 0);
        }
        // Closed parallel ports keep their places, so the handle need not be 1.
        EXPECT_GE(handle_, 1);
    }
    ~TerminalPort() override {
        if (kind_ == LptKind) {
            EXPECT_EQ(CloseLpt(Handle()), 1);
        } else {
            EXPECT_NE(CloseCom(Handle()), 0);
        }
    }
    int32_t Kind() const override { return kind_; }
    uint32_t Handle() const override { return static_cast<uint32_t>(handle_); }
    std::string Receive(std::size_t count) const override {
        return line_.ReceiveAllFromPort(count);
    }

  private:
    int32_t kind_;
    PseudoTerminal line_;
    int32_t handle_ = 0;
};

// A descriptor of the test's own.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

bool Readable(int fd, std::chrono::milliseconds wait) {
    pollfd polled{fd, POLLIN, 0};
    return poll(&polled, 1, static_cast<int>(wait.count())) == 1;
}

// A connection to a printer listening on 127.0.0.1, within a start of the sockets layer.
class NetworkPort : public PrinterPort {
  public:
    NetworkPort() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener_.Get(), 1), 0);
        getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);

        EXPECT_EQ(InitNetSev(), 1);
        handle_ = ConnectNetPortEx(127, 0, 0, 1, ntohs(address.sin_port), 3000);
        EXPECT_EQ(handle_, 1);
        if (Readable(listener_.Get(), 5s)) {
            printer_.Reset(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        }
        EXPECT_GE(printer_.Get(), 0) << "the connection never came in";
    }
    ~NetworkPort() override {
        EXPECT_EQ(CloseNetPor(Handle()), 1);
        EXPECT_EQ(CloseNetServ(), 1);
    }
    int32_t Kind() const override { return NetKind; }
    uint32_t Handle() const override { return static_cast<uint32_t>(handle_); }
    std::string Receive(std::size_t count) const override {
        std::string received;
        char buffer[4096];
        // After count bytes, a short look for any that should not be there.
        while (Readable(printer_.Get(), received.size() < count ? 5000ms : 20ms)) {
            const ssize_t n = recv(printer_.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

  private:
    Descriptor listener_;
    Descriptor printer_;
    int32_t handle_ = 0;
};

std::unique_ptr<PrinterPort> OpenPrinterPort(int32_t kind) {
    if (kind == NetKind) return std::make_unique<NetworkPort>();
    return std::make_unique<TerminalPort>(kind);
}

// One printer-data call and the bytes that it puts on the line.
struct DataCall {
    const char* name;
    int32_t (*send)(int32_t kind, uint32_t handle);
    std::string bytes;
};

const DataCall DataCalls[] = {
    {"NarrowText", [](int32_t k, uint32_t h) { return SendStringA(k, h, "Receipt\r\n"); },
     "Receipt\r\n"},
    {"Utf8Text",
     [](int32_t k, uint32_t h) { return SendStringW(k, h, u"Caf\u00E9 \u20AC", CpUtf8); },
     "Caf\xC3\xA9 \xE2\x82\xAC"},
    {"HexText", [](int32_t k, uint32_t h) { return SendHexByStringA(k, h, "1B 40\r\n1d5601"); },
     std::string("\x1B\x40\x1D\x56\x01", 5)},
    {"WideHexText", [](int32_t k, uint32_t h) { return SendHexByStringW(k, h, u"1B 61 1 0"); },
     std::string("\x1B\x61\x01\x00", 4)},
    {"FullCut", [](int32_t k, uint32_t h) { return SendCmd_CutPaper(k, h, 0); },
     std::string("\x1D\x56\x00", 3)},
    {"PartialCut", [](int32_t k, uint32_t h) { return SendCmd_CutPaper(k, h, -1); },
     std::string("\x1D\x56\x01", 3)},
    {"ThreeFeeds", [](int32_t k, uint32_t h) { return SendCmd_LineFeed(k, h, 3); }, "\n\n\n"},
    {"TooManyFeeds", [](int32_t k, uint32_t h) { return SendCmd_LineFeed(k, h, 101); },
     std::string(99, '\n')},
    {"NoFeeds", [](int32_t k, uint32_t h) { return SendCmd_LineFeed(k, h, 0); }, "\n"},
};

class PrinterDataTest : public LibraryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PrinterDataTest, EveryCallArrivesByteForByte) {
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(GetParam());
    for (const DataCall& call : DataCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.send(port->Kind(), port->Handle()), static_cast<int32_t>(call.bytes.size()));
        EXPECT_EQ(port->Receive(call.bytes.size()), call.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrinterDataTest, ::testing::Values(ComKind, NetKind, LptKind),
                         [](const auto& info) {
                             return info.param == ComKind   ? "Serial"
                                    : info.param == NetKind ? "Network"
                                                            : "Parallel";
                         });

class PrinterDataKindTest : public LibraryTest {};

TEST_F(PrinterDataKindTest, OtherKindsSendNothingToAnyPort) {
    const std::unique_ptr<PrinterPort> ports[] = {
        OpenPrinterPort(ComKind), OpenPrinterPort(NetKind), OpenPrinterPort(LptKind)};
    for (const int32_t kind : {0, 5, -1, 0x10002}) {
        SCOPED_TRACE(kind);
        for (const DataCall& call : DataCalls) EXPECT_EQ(call.send(kind, 1), MOX_KIND_UNKNOWN);
    }
    for (const auto& port : ports) EXPECT_EQ(port->Receive(0), "") << port->Kind();
}

TEST_F(PrinterDataKindTest, UsbKindWithNoDeviceOpenGetsTheInvalidHandleResult) {
    for (const DataCall& call : DataCalls) {
        EXPECT_EQ(call.send(UsbKind, 1), MOX_USB_INVALID_HANDLE) << call.name;
    }
}

// The rows of the shared code-page table for these pages, through a serial port.
TEST_F(PrinterDataKindTest, WideTextArrivesInTheCodePageAsked) {
    const std::set<uint32_t> pages = {CpUtf8, 1252, 437, 866, 932, 2, 65000};
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(ComKind);
    int rows = 0;
    for (const CodePageVector& row : CodePageVectors) {
        if (pages.count(row.codePage) == 0) continue;
        ++rows;
        SCOPED_TRACE(row.codePage);
        const std::string expected = row.posixBytes != nullptr ? row.posixBytes : row.windowsBytes;
        EXPECT_EQ(SendStringW(ComKind, port->Handle(), row.text, row.codePage),
                  static_cast<int32_t>(expected.size()));
        EXPECT_EQ(port->Receive(expected.size()), expected);
    }
    EXPECT_GE(rows, 5);
}

}  // namespace
}  // namespace mox::test
