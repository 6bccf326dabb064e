// Printer data to real ports of each kind: a serial and a parallel pair and a connection to a
// loopback listener, the bytes checked where the printer reads them.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/codepages/vectors.h"
#include "tests/conformance/ConformanceTest.h"
#include "tests/conformance/Loopback.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;
using mox::test::CodePageVector;
using mox::test::CodePageVectors;

constexpr uint32_t CpUtf8 = 65001;

// UTF-16 text as the header's wide type, which is wchar_t in the DLL.
const MoxWideChar* Wide(const char16_t* text) {
    return reinterpret_cast<const MoxWideChar*>(text);
}

// A port of one kind, open at a handle, and what its printer receives.
class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    virtual int32_t Kind() const = 0;
    virtual uint32_t Handle() const = 0;
    // Up to count bytes, and any that follow them at once.
    virtual std::string Receive(std::size_t count) const = 0;
};

class PairedPort : public PrinterPort {
  public:
    PairedPort(const MoxApi& api, int32_t kind)
        : api_(api),
          kind_(kind),
          pair_(kind == MOX_KIND_LPT ? PairKind::Parallel : PairKind::Serial) {
        const char* name = pair_.Name().c_str();
        handle_ = kind == MOX_KIND_LPT ? api.OpenLptW(name) : api.OpenComW(name, 9600, 0, 8, 1, 0);
        // Closed parallel ports keep their places, so the handle need not be 1.
        EXPECT_GE(handle_, 1);
    }
    ~PairedPort() override {
        if (kind_ == MOX_KIND_LPT) {
            EXPECT_EQ(api_.CloseLpt(Handle()), 1);
        } else {
            EXPECT_NE(api_.CloseCom(Handle()), 0);
        }
    }
    int32_t Kind() const override { return kind_; }
    uint32_t Handle() const override { return static_cast<uint32_t>(handle_); }
    std::string Receive(std::size_t count) const override { return ReceiveAll(pair_, count); }

  private:
    const MoxApi& api_;
    int32_t kind_;
    PortPair pair_;
    int32_t handle_ = 0;
};

// A connection to a printer listening on 127.0.0.1, within a start of the sockets layer.
class NetworkPort : public PrinterPort {
  public:
    explicit NetworkPort(const MoxApi& api) : api_(api) {
        EXPECT_EQ(api.InitNetSev(), 1);
        handle_ = api.ConnectNetPortEx(127, 0, 0, 1, listener_.Port(), 3000);
        EXPECT_EQ(handle_, 1);
        printer_ = std::make_unique<Peer>(listener_.Accept());
        EXPECT_TRUE(printer_->IsConnected()) << "the connection never came in";
    }
    ~NetworkPort() override {
        EXPECT_EQ(api_.CloseNetPor(Handle()), 1);
        EXPECT_EQ(api_.CloseNetServ(), 1);
    }
    int32_t Kind() const override { return MOX_KIND_NET; }
    uint32_t Handle() const override { return static_cast<uint32_t>(handle_); }
    std::string Receive(std::size_t count) const override {
        // After count bytes, a short look for any that should not be there.
        std::string received = printer_->Receive(count);
        return received + printer_->Receive(1, 50ms);
    }

  private:
    const MoxApi& api_;
    Listener listener_;
    std::unique_ptr<Peer> printer_;
    int32_t handle_ = 0;
};

// One printer-data call and the bytes that it puts on the line.
struct DataCall {
    const char* name;
    int32_t (*send)(const MoxApi& api, int32_t kind, uint32_t handle);
    std::string bytes;
};

const DataCall DataCalls[] = {
    {"NarrowText",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendStringA(k, h, "Receipt\r\n"); },
     "Receipt\r\n"},
    {"Utf8Text",
     [](const MoxApi& api, int32_t k, uint32_t h) {
         return api.SendStringW(k, h, Wide(u"Caf\u00E9 \u20AC"), CpUtf8);
     },
     "Caf\xC3\xA9 \xE2\x82\xAC"},
    {"HexText",
     [](const MoxApi& api, int32_t k, uint32_t h) {
         return api.SendHexByStringA(k, h, "1B 40\r\n1d5601");
     },
     std::string("\x1B\x40\x1D\x56\x01", 5)},
    {"WideHexText",
     [](const MoxApi& api, int32_t k, uint32_t h) {
         return api.SendHexByStringW(k, h, Wide(u"1B 61 1 0"));
     },
     std::string("\x1B\x61\x01\x00", 4)},
    {"FullCut",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendCmd_CutPaper(k, h, 0); },
     std::string("\x1D\x56\x00", 3)},
    {"PartialCut",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendCmd_CutPaper(k, h, -1); },
     std::string("\x1D\x56\x01", 3)},
    {"ThreeFeeds",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendCmd_LineFeed(k, h, 3); },
     "\n\n\n"},
    {"TooManyFeeds",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendCmd_LineFeed(k, h, 101); },
     std::string(99, '\n')},
    {"NoFeeds",
     [](const MoxApi& api, int32_t k, uint32_t h) { return api.SendCmd_LineFeed(k, h, 0); }, "\n"},
};

class PrinterDataTest : public ConformanceTest {
  protected:
    std::unique_ptr<PrinterPort> OpenPrinterPort(int32_t kind) const {
        if (kind == MOX_KIND_NET) return std::make_unique<NetworkPort>(api);
        return std::make_unique<PairedPort>(api, kind);
    }
};

class PrinterDataKindTest : public PrinterDataTest,
                            public ::testing::WithParamInterface<int32_t> {};

TEST_P(PrinterDataKindTest, EveryCallArrivesByteForByte) {
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(GetParam());
    for (const DataCall& call : DataCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.send(api, port->Kind(), port->Handle()),
                  static_cast<int32_t>(call.bytes.size()));
        EXPECT_EQ(port->Receive(call.bytes.size()), call.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrinterDataKindTest,
                         ::testing::Values(MOX_KIND_COM, MOX_KIND_NET, MOX_KIND_LPT),
                         [](const auto& info) {
                             return info.param == MOX_KIND_COM   ? "Serial"
                                    : info.param == MOX_KIND_NET ? "Network"
                                                                 : "Parallel";
                         });

TEST_F(PrinterDataTest, OtherKindsSendNothingToAnyPort) {
    const std::unique_ptr<PrinterPort> ports[] = {OpenPrinterPort(MOX_KIND_COM),
                                                  OpenPrinterPort(MOX_KIND_NET),
                                                  OpenPrinterPort(MOX_KIND_LPT)};
    for (const int32_t kind : {0, 5, -1, 0x10002}) {
        SCOPED_TRACE(kind);
        for (const DataCall& call : DataCalls) {
            EXPECT_EQ(call.send(api, kind, 1), MOX_KIND_UNKNOWN) << call.name;
        }
    }
    for (const auto& port : ports) EXPECT_EQ(port->Receive(0), "") << port->Kind();
}

TEST_F(PrinterDataTest, UsbKindWithNoDeviceOpenGetsTheInvalidHandleResult) {
    for (const DataCall& call : DataCalls) {
        EXPECT_EQ(call.send(api, MOX_KIND_USB, 1), MOX_USB_INVALID_HANDLE) << call.name;
    }
}

// The whole code-page table end to end; a page the platform lacks sends nothing.
TEST_F(PrinterDataTest, WideTextArrivesInTheCodePageAsked) {
    const std::unique_ptr<PrinterPort> port = OpenPrinterPort(MOX_KIND_COM);
    for (const CodePageVector& row : CodePageVectors) {
        SCOPED_TRACE(row.codePage);
        const std::string expected = ConvertedBytes(row);
        EXPECT_EQ(api.SendStringW(MOX_KIND_COM, port->Handle(), Wide(row.text), row.codePage),
                  static_cast<int32_t>(expected.size()));
        EXPECT_EQ(port->Receive(expected.size()), expected);
    }
}

}  // namespace
}  // namespace mox::conformance
