// A job printed through MoxPrinterDll to moxprint's virtual printer, served in this process over
// loopback TCP: the receipt it prints has the lines the builder laid out.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MoxPrinterDll.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/Sockets.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint32_t ConnectTimeoutMs = 3000;
constexpr auto JobEndWait = 20s;

// The text lines of every job, and how many jobs have ended.
class PrintedLines final : public print::ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int, const std::vector<escpos::ReceiptLine>& lines) override {
        const std::lock_guard lock{mutex_};
        for (const escpos::ReceiptLine& line : lines) {
            if (line.kind == escpos::LineKind::Text) lines_.push_back(line.Text());
            if (line.kind == escpos::LineKind::Cut) ++cuts_;
        }
    }
    void JobEnded(int, const print::JobSummary&) override {
        const std::lock_guard lock{mutex_};
        ++ended_;
        changed_.notify_all();
    }

    bool WaitForJobEnd() {
        std::unique_lock lock{mutex_};
        return changed_.wait_for(lock, JobEndWait, [this] { return ended_ > 0; });
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard lock{mutex_};
        return lines_;
    }
    int Cuts() const {
        const std::lock_guard lock{mutex_};
        return cuts_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    int cuts_ = 0;
    int ended_ = 0;
};

// The virtual printer of `columns` on a loopback port, serving one connection.
class LoopbackPrinter {
  public:
    explicit LoopbackPrinter(int columns) : printer_(columns, printed_, nullptr) {
        std::string error;
        listener_ = tools::ListenTcp(Loopback, 0, error);
        if (listener_ == nullptr) {
            ADD_FAILURE() << "cannot listen: " << error;
            return;
        }
        server_ = std::thread([this] {
            if (auto connection = listener_->Accept()) {
                printer_.Serve(*connection, connection->Peer(), false);
            }
        });
    }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;
    ~LoopbackPrinter() {
        printer_.Stop();
        if (listener_ != nullptr) listener_->Stop();
        if (server_.joinable()) server_.join();
    }

    std::uint16_t Port() const { return listener_ != nullptr ? listener_->Port() : 0; }
    PrintedLines& Printed() { return printed_; }

  private:
    PrintedLines printed_;
    print::VirtualPrinter printer_;
    std::unique_ptr<tools::TcpListener> listener_;
    std::thread server_;
};

// Connects to the printer, prints the builder's job and closes, which ends the job.
void PrintOverNetwork(MoxReceipt* builder, LoopbackPrinter& printer) {
    ASSERT_EQ(InitNetSev(), 1);
    const int32_t handle = ConnectNetPortEx(127, 0, 0, 1, printer.Port(), ConnectTimeoutMs);
    ASSERT_GE(handle, 1);
    EXPECT_EQ(MoxReceiptPrint(builder, MOX_KIND_NET, static_cast<uint32_t>(handle)), MOX_RECEIPT_OK)
        << MoxReceiptLastError(builder);
    EXPECT_EQ(CloseNetPor(static_cast<uint32_t>(handle)), 1);
    EXPECT_EQ(CloseNetServ(), 1);
    ASSERT_TRUE(printer.Printed().WaitForJobEnd());
}

TEST(ReceiptVirtualPrinterTest, PrintedReceiptHasTheLaidOutLines) {
    LoopbackPrinter printer(48);
    Builder builder(VirtualProfile);
    ASSERT_EQ(MoxReceiptSetStyle(builder, MOX_RECEIPT_BOLD), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddText(builder, "Corner Caf\xc3\xa9"), 0);
    ASSERT_EQ(MoxReceiptSetStyle(builder, 0), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddText(builder,
                                "A long line of text about the day's special soup, "
                                "which wraps onto a second line"),
              0);
    const uint32_t widths[] = {30, 4, 12};
    const int32_t alignments[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT,
                                  MOX_RECEIPT_ALIGN_RIGHT};
    ASSERT_EQ(MoxReceiptSetColumns(builder, 3, widths, alignments), MOX_RECEIPT_OK);
    const char* row[] = {"Soup of the day with fresh bread", "1", "4.50"};
    ASSERT_EQ(MoxReceiptAddRow(builder, row), 0);
    ASSERT_EQ(MoxReceiptAddRule(builder, MOX_RECEIPT_RULE_SINGLE), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptCut(builder, MOX_RECEIPT_CUT_PARTIAL), MOX_RECEIPT_OK);
    PrintOverNetwork(builder, printer);

    std::string rule;
    for (int column = 0; column < 48; ++column) rule += "\u2500";
    const std::vector<std::string> expected = {
        "Corner Caf\u00e9",
        "A long line of text about the day's special",
        "soup, which wraps onto a second line",
        "Soup of the day with fresh        1         4.50",
        "bread",
        rule,
    };
    EXPECT_EQ(printer.Printed().Lines(), expected);
    EXPECT_EQ(printer.Printed().Cuts(), 1);
}

// More than one writer's piece of 65535 bytes: the whole job arrives, in order.
TEST(ReceiptVirtualPrinterTest, JobLongerThanOnePieceArrivesWhole) {
    LoopbackPrinter printer(48);
    Builder builder;
    constexpr int Lines = 2500;
    std::vector<std::string> expected;
    for (int n = 1; n <= Lines; ++n) {
        expected.push_back("Line " + std::to_string(n) + " of a long receipt, padded out");
        ASSERT_EQ(MoxReceiptAddText(builder, expected.back().c_str()), 0);
    }
    uint32_t size = 0;
    ASSERT_EQ(MoxReceiptGetBytes(builder, nullptr, 0, &size), MOX_RECEIPT_OK);
    ASSERT_GT(size, 65535u);
    PrintOverNetwork(builder, printer);
    EXPECT_EQ(printer.Printed().Lines(), expected);
}

}  // namespace
}  // namespace mox::receipt::test
