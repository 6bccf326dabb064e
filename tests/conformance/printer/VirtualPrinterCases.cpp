// The status, confirmation and automatic-status calls against moxprint's virtual printer, run in
// this process as the far end of a loopback connection and of a serial line: what the library
// reports is checked against the printer's state the case set, and against its receipt.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/conformance/ConformanceTest.h"
#include "tests/conformance/printer/InProcessPrinter.h"

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;
using print::PrinterChange;
using Raw = std::array<std::uint8_t, 4>;

constexpr int ReceiptLines = 20;
// The virtual printer feeds 30 dots of 1/8 mm for each line: this roll runs out after 11 lines.
constexpr std::uint64_t RollShorterThanTheReceiptMm = 40;
constexpr std::uint32_t LongTimeoutMs = 10000;
// A stop is reported long before the time-out, however slow the machine.
constexpr auto ReportedWithin = 5s;

std::string ReceiptLine(int n) {
    return "Line " + std::to_string(n) + " of the receipt";
}

std::vector<std::string> WholeReceipt() {
    std::vector<std::string> lines;
    for (int n = 1; n <= ReceiptLines; ++n) lines.push_back(ReceiptLine(n));
    return lines;
}

std::string ReceiptJob() {
    std::string job = "\x1b@";
    for (const std::string& line : WholeReceipt()) job += line + "\n";
    return job;
}

Raw RawOf(const MoxPrinterStatus& status) {
    return {status.raw[0], status.raw[1], status.raw[2], status.raw[3]};
}

class VirtualPrinterTest : public ConformanceTest, public ::testing::WithParamInterface<FarEnd> {
  protected:
    void TearDown() override {
        Disconnect();
        ConformanceTest::TearDown();
    }

    bool IsNetwork() const { return GetParam() == FarEnd::Loopback; }
    int32_t Kind() const { return IsNetwork() ? MOX_KIND_NET : MOX_KIND_COM; }
    uint32_t Handle() const { return handle_; }
    InProcessPrinter& Printer() { return *printer_; }

    // A fresh printer, and the library's port open to it.
    void Connect(print::PrinterSettings settings = {}) {
        Disconnect();
        printer_ = std::make_unique<InProcessPrinter>(GetParam(), std::move(settings));
        ASSERT_TRUE(printer_->Started());
        int32_t opened = 0;
        if (IsNetwork()) {
            ASSERT_EQ(api.InitNetSev(), 1);
            netStarted_ = true;
            opened = api.ConnectNetPortEx(127, 0, 0, 1, printer_->Port(), 3000);
        } else {
            opened = api.OpenComW(printer_->PortName().c_str(), 9600, 0, 8, 1, 0);
        }
        ASSERT_GE(opened, 1);
        handle_ = static_cast<uint32_t>(opened);
    }

    void Disconnect() {
        if (handle_ != 0) {
            EXPECT_TRUE(IsNetwork() ? api.CloseNetPor(handle_) == 1 : api.CloseCom(handle_) != 0);
        }
        if (netStarted_) {
            EXPECT_EQ(api.CloseNetServ(), 1);
        }
        handle_ = 0;
        netStarted_ = false;
        printer_.reset();
    }

    void SendJob(const std::string& bytes) {
        EXPECT_EQ(api.SendStringA(Kind(), Handle(), bytes.c_str()),
                  static_cast<int32_t>(bytes.size()));
    }

    // ConfirmPrinted says the printer cannot print, for `reported` among its conditions, long
    // before the time-out.
    void ExpectNotPrintedFor(uint32_t reported) {
        MoxPrinterStatus status{};
        int32_t result = 0;
        const auto took = DurationOf(
            [&] { result = api.ConfirmPrinted(Kind(), Handle(), LongTimeoutMs, &status); });
        EXPECT_EQ(result, MOX_CONFIRM_NOT_PRINTED);
        EXPECT_LT(took, ReportedWithin);
        EXPECT_TRUE(status.conditions & reported) << status.conditions;
        EXPECT_FALSE(status.conditions & MOX_CONDITION_ONLINE) << status.conditions;
    }

    // ConfirmPrinted says the job printed, and the receipt has each of its lines once.
    void ExpectWholeReceiptConfirmed() {
        MoxPrinterStatus status{};
        EXPECT_EQ(api.ConfirmPrinted(Kind(), Handle(), LongTimeoutMs, &status),
                  MOX_CONFIRM_PRINTED);
        EXPECT_TRUE(status.conditions & MOX_CONDITION_ONLINE) << status.conditions;
        EXPECT_EQ(Printer().PrintedLines(), WholeReceipt());
    }

  private:
    std::unique_ptr<InProcessPrinter> printer_;
    uint32_t handle_ = 0;
    bool netStarted_ = false;
};

TEST_P(VirtualPrinterTest, AJobIsConfirmedOnceEveryLineHasPrinted) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    SendJob(ReceiptJob());
    ExpectWholeReceiptConfirmed();
}

TEST_P(VirtualPrinterTest, PaperRunningOutMidJobStopsItAndPaperInFinishesIt) {
    print::PrinterSettings settings;
    settings.paperLengthMm = RollShorterThanTheReceiptMm;
    ASSERT_NO_FATAL_FAILURE(Connect(settings));
    SendJob(ReceiptJob());
    ExpectNotPrintedFor(MOX_CONDITION_PAPER_OUT);
    const std::vector<std::string> whole = WholeReceipt();
    const std::vector<std::string> beforeTheStop = Printer().PrintedLines();
    ASSERT_GT(beforeTheStop.size(), 0u) << "the roll ran out before the job";
    ASSERT_LT(beforeTheStop.size(), whole.size()) << "the roll ran out after the job";
    EXPECT_TRUE(std::equal(beforeTheStop.begin(), beforeTheStop.end(), whole.begin()))
        << "what printed before the stop is not the start of the receipt";

    Printer().Apply(PrinterChange::PaperIn);
    ExpectWholeReceiptConfirmed();
}

TEST_P(VirtualPrinterTest, APrinterThatCannotPrintIsReportedWithWhyAndPrintsOnceItCan) {
    struct Case {
        const char* name;
        PrinterChange stop;
        uint32_t reported;
        // What lets it print again: a change of its state, or a request the library sends.
        std::optional<PrinterChange> goOn;
        std::string recovery;
    };
    const Case cases[] = {
        {"cover open", PrinterChange::CoverOpen, MOX_CONDITION_COVER_OPEN,
         PrinterChange::CoverClosed, ""},
        {"paper out", PrinterChange::PaperOut, MOX_CONDITION_PAPER_OUT, PrinterChange::PaperIn, ""},
        // Recovered from with DLE ENQ 1, which goes on from where it stopped.
        {"cutter error", PrinterChange::CutterError, MOX_CONDITION_ERROR, std::nullopt,
         "\x10\x05\x01"},
        {"unrecoverable error", PrinterChange::Error, MOX_CONDITION_ERROR, std::nullopt, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Connect());
        Printer().Apply(row.stop);
        SendJob(ReceiptJob());
        ExpectNotPrintedFor(row.reported);
        EXPECT_EQ(Printer().PrintedLines(), std::vector<std::string>{});
        if (row.goOn) {
            Printer().Apply(*row.goOn);
        } else if (!row.recovery.empty()) {
            SendJob(row.recovery);
        } else {
            continue;
        }
        ExpectWholeReceiptConfirmed();
    }
}

TEST_P(VirtualPrinterTest, QueryTellsThePrintersCondition) {
    struct Case {
        const char* name;
        std::vector<PrinterChange> changes;
        Raw raw;
        uint32_t conditions;
    };
    const Case cases[] = {
        {"ready", {}, {0x12, 0x12, 0x12, 0x12}, MOX_CONDITION_ONLINE},
        {"offline", {PrinterChange::Offline}, {0x1A, 0x12, 0x12, 0x12}, 0},
        {"cover open",
         {PrinterChange::CoverOpen},
         {0x1A, 0x16, 0x12, 0x12},
         MOX_CONDITION_COVER_OPEN},
        {"paper out",
         {PrinterChange::PaperOut},
         {0x1A, 0x32, 0x12, 0x7E},
         MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END},
        {"cutter error",
         {PrinterChange::CutterError},
         {0x1A, 0x52, 0x1A, 0x12},
         MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_ERROR},
        {"cover open and paper out, then the cover closed",
         {PrinterChange::CoverOpen, PrinterChange::PaperOut, PrinterChange::CoverClosed},
         {0x1A, 0x32, 0x12, 0x7E},
         MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Connect());
        for (const PrinterChange change : row.changes) Printer().Apply(change);
        MoxPrinterStatus status{};
        EXPECT_EQ(api.QueryPrinterStatus(Kind(), Handle(), 3000, &status), MOX_REPLY_READ);
        EXPECT_EQ(RawOf(status), row.raw);
        EXPECT_EQ(status.conditions, row.conditions);
    }
}

TEST_P(VirtualPrinterTest, AutomaticStatusTellsEachChangeMadeWhileWaiting) {
    struct Step {
        PrinterChange change;
        Raw block;
        uint32_t conditions;
    };
    const Step steps[] = {
        {PrinterChange::CoverOpen, {0x38, 0x00, 0x00, 0x00}, MOX_CONDITION_COVER_OPEN},
        {PrinterChange::PaperOut,
         {0x38, 0x00, 0x0F, 0x00},
         MOX_CONDITION_COVER_OPEN | MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END},
        {PrinterChange::CoverClosed,
         {0x18, 0x00, 0x0F, 0x00},
         MOX_CONDITION_PAPER_OUT | MOX_CONDITION_PAPER_NEAR_END},
        {PrinterChange::PaperIn, {0x10, 0x00, 0x00, 0x00}, MOX_CONDITION_ONLINE},
    };
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Every kind of change; the printer answers with its condition at once.
    SendJob("\x1d\x61\x0f");
    MoxPrinterStatus status{};
    ASSERT_EQ(api.ReadAutomaticStatus(Kind(), Handle(), 3000, &status), MOX_REPLY_READ);
    EXPECT_EQ(RawOf(status), (Raw{0x10, 0x00, 0x00, 0x00}));

    for (const Step& step : steps) {
        std::thread change([&] {
            std::this_thread::sleep_for(100ms);
            Printer().Apply(step.change);
        });
        status = {};
        const int32_t result = api.ReadAutomaticStatus(Kind(), Handle(), 5000, &status);
        change.join();
        EXPECT_EQ(result, MOX_REPLY_READ);
        EXPECT_EQ(RawOf(status), step.block);
        EXPECT_EQ(status.conditions, step.conditions);
    }
}

INSTANTIATE_TEST_SUITE_P(FarEnds, VirtualPrinterTest,
                         ::testing::Values(FarEnd::Loopback, FarEnd::SerialPair),
                         [](const auto& info) {
                             return info.param == FarEnd::Loopback ? "Network" : "Serial";
                         });

}  // namespace
}  // namespace mox::conformance
