// A job printed through MoxPrinterDll to moxprint's virtual printer, served in this process over
// loopback TCP: the receipt it prints has the lines the builder laid out, and its pictures are
// where and as large as asked, with no real-time request hidden in their dots.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MoxPrinterDll.h"
#include "escpos/Decoder.h"
#include "moxprint/VirtualPrinter.h"
#include "picture/PictureRenderer.h"
#include "platform/Sockets.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint32_t ConnectTimeoutMs = 3000;
constexpr auto JobEndWait = 20s;
constexpr auto AnswerWait = 5s;

// The text lines of every job, and how many jobs have ended.
class PrintedLines final : public print::ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int, const std::vector<escpos::ReceiptLine>& lines) override {
        const std::lock_guard lock{mutex_};
        for (const escpos::ReceiptLine& line : lines) {
            if (line.kind == escpos::LineKind::Text) lines_.push_back(line.Text());
            if (line.kind == escpos::LineKind::Cut) ++cuts_;
            if (line.kind == escpos::LineKind::Box || line.kind == escpos::LineKind::Note)
                others_.push_back(line.Text());
        }
    }
    void JobEnded(int, const print::JobSummary& summary) override {
        const std::lock_guard lock{mutex_};
        ++ended_;
        statusReplies_ += summary.statusReplies;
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
    // The boxes drawn for images and symbols, and the notes, together in order.
    std::string BoxesAndNotes() const {
        const std::lock_guard lock{mutex_};
        std::string all;
        for (const std::string& line : others_) all += line + "\n";
        return all;
    }
    int StatusReplies() const {
        const std::lock_guard lock{mutex_};
        return statusReplies_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<std::string> others_;
    int cuts_ = 0;
    int ended_ = 0;
    int statusReplies_ = 0;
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

// Connects to the printer, prints the builder's job and closes, which ends the job. With
// `answerWanted`, waits first for a byte of answer and gives back what came.
std::string PrintOverNetwork(MoxReceipt* builder, LoopbackPrinter& printer,
                             bool answerWanted = false) {
    std::string answer;
    EXPECT_EQ(InitNetSev(), 1);
    const int32_t handle = ConnectNetPortEx(127, 0, 0, 1, printer.Port(), ConnectTimeoutMs);
    EXPECT_GE(handle, 1);
    if (handle < 1) return answer;
    EXPECT_EQ(MoxReceiptPrint(builder, MOX_KIND_NET, static_cast<uint32_t>(handle)), MOX_RECEIPT_OK)
        << MoxReceiptLastError(builder);
    for (auto until = std::chrono::steady_clock::now() + AnswerWait;
         answerWanted && answer.empty() && std::chrono::steady_clock::now() < until;) {
        char buffer[16];
        const int32_t got = ReadFromNetPort(static_cast<uint32_t>(handle), buffer, sizeof buffer);
        if (got > 0)
            answer.assign(buffer, static_cast<std::size_t>(got));
        else
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(CloseNetPor(static_cast<uint32_t>(handle)), 1);
    EXPECT_EQ(CloseNetServ(), 1);
    EXPECT_TRUE(printer.Printed().WaitForJobEnd());
    return answer;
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

// Kanji mode as the virtual printer reads it: the Japanese text comes back, lines broken where
// two columns a kanji fill them.
TEST(ReceiptVirtualPrinterTest, JapaneseTextPrintsInKanjiMode) {
    LoopbackPrinter printer(48);
    Builder builder(VirtualProfile);
    std::string thirtyKanji;
    for (int n = 0; n < 30; ++n) thirtyKanji += "\u6f22";
    ASSERT_EQ(MoxReceiptAddText(builder, "\u9818\u53ce\u66f8\u3067\u3059"), 0);
    ASSERT_EQ(MoxReceiptAddText(builder, "Total \u5408\u8a08 \u00a5100"), 0);
    ASSERT_EQ(MoxReceiptAddText(builder, thirtyKanji.c_str()), 0);
    ASSERT_EQ(MoxReceiptAddText(builder, "OK"), 0);
    PrintOverNetwork(builder, printer);
    const std::vector<std::string> expected = {
        "\u9818\u53ce\u66f8\u3067\u3059", "Total \u5408\u8a08 \u00a5100",
        thirtyKanji.substr(0, 24 * 3), thirtyKanji.substr(24 * 3), "OK"};
    EXPECT_EQ(printer.Printed().Lines(), expected);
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

// A row of 24 pixels whose dots are the bytes 10 04 01 where nothing guards them: DLE EOT 1.
constexpr uint8_t W = 255;
constexpr uint8_t DleEotRow[24] = {W, W, W, 0, W, W, W, W, W, W, W, W,
                                   W, 0, W, W, W, W, W, W, W, W, W, 0};

// The same dots sent raw, as a careless encoder would: GS v 0 of three bytes and one row.
TEST(ReceiptVirtualPrinterTest, RealTimeBytesInsideRawImageDataAreAnswered) {
    LoopbackPrinter printer(48);
    Builder builder(VirtualProfile);
    const std::string raw = "\x1dv0\x00\x03\x00\x01\x00\x10\x04\x01"s;
    ASSERT_EQ(MoxReceiptAddRaw(builder, raw.data(), static_cast<uint32_t>(raw.size())),
              MOX_RECEIPT_OK);
    const std::string answer = PrintOverNetwork(builder, printer, true);
    ASSERT_EQ(answer.size(), 1u) << "DLE EOT 1 gets one status byte";
    EXPECT_EQ(static_cast<uint8_t>(answer[0]) & 0x93, 0x12) << "the fixed bits of a status byte";
    EXPECT_EQ(printer.Printed().StatusReplies(), 1);
    EXPECT_NE(printer.Printed().BoxesAndNotes().find("DLE EOT inside the data of GS v 0"),
              std::string::npos)
        << printer.Printed().BoxesAndNotes();
}

TEST(ReceiptVirtualPrinterTest, TheSamePictureThroughTheBuilderIsNotAnsweredAndPrints) {
    LoopbackPrinter printer(48);
    Builder builder(VirtualProfile);
    ASSERT_EQ(
        MoxReceiptAddImageGrey(builder, DleEotRow, 24, 1, 24, 0, MOX_RECEIPT_DITHER_THRESHOLD),
        MOX_RECEIPT_OK);
    EXPECT_EQ(PrintOverNetwork(builder, printer), "");
    EXPECT_EQ(printer.Printed().StatusReplies(), 0);
    EXPECT_EQ(printer.Printed().BoxesAndNotes().find("real-time"), std::string::npos);
    EXPECT_NE(printer.Printed().BoxesAndNotes().find("raster image 24 x 1"), std::string::npos)
        << printer.Printed().BoxesAndNotes();
}

// DLE DC4 inside image data: the buffers cleared, so that text the image's declared length would
// have swallowed prints, and a drawer pulse noted.
TEST(ReceiptVirtualPrinterTest, RealTimeCommandsInsideImageDataAreActedOn) {
    LoopbackPrinter printer(48);
    Builder builder(VirtualProfile);
    // The buffers cleared first: what came before goes, and "after" is text, not dots.
    const std::string raw =
        "\x1dv0\x00\x14\x00\x01\x00\x10\x14\x08\x01\x03\x14\x01\x06\x02\x08"
        "after\n\0\0\0\0"
        "\x1dv0\x00\x05\x00\x01\x00\x10\x14\x01\x00\x02"s;
    ASSERT_EQ(MoxReceiptAddRaw(builder, raw.data(), static_cast<uint32_t>(raw.size())),
              MOX_RECEIPT_OK);
    PrintOverNetwork(builder, printer);
    const std::string notes = printer.Printed().BoxesAndNotes();
    EXPECT_NE(notes.find("real-time cash drawer pulse on pin 2: 200 ms"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("real-time DLE DC4 inside the data of GS v 0"), std::string::npos)
        << notes;
    EXPECT_EQ(printer.Printed().Lines(), std::vector<std::string>{"after"});
}

// Where the black dots of a job's picture lie, drawn as the virtual printer draws it.
struct InkBox {
    int left = -1, top = -1, width = 0, height = 0;
    bool solid = true;  // every dot inside is black
};

InkBox InkOf(MoxReceipt* builder, int printDots) {
    const std::string job = JobBytes(builder);
    picture::PictureRenderer renderer(printDots);
    for (const escpos::Command& command :
         escpos::DecodeAll({reinterpret_cast<const uint8_t*>(job.data()), job.size()}))
        renderer.Apply(command);
    renderer.Finish();
    const picture::DotCanvas& canvas = renderer.Canvas();
    int left = canvas.Width(), right = -1, top = canvas.Rows(), bottom = -1;
    for (int y = 0; y < canvas.Rows(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    InkBox box{left, top, right - left + 1, bottom - top + 1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) box.solid = box.solid && canvas.At(x, y);
    return box;
}

struct PictureCase {
    const char* name;
    const char* profile;
    int printDots;
    int32_t alignment;
    uint32_t width, height, widthDots;
    InkBox expected;
};

// A black picture: where the printer's dots land and how many there are.
class PicturePlacement : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PicturePlacement, BlackPictureLandsWhereAndAsLargeAsAsked) {
    const PictureCase& c = GetParam();
    Builder builder(c.profile);
    const std::vector<uint8_t> black(std::size_t{c.width} * c.height, 0);
    ASSERT_EQ(MoxReceiptSetAlignment(builder, c.alignment), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddImageGrey(builder, black.data(), c.width, c.height, c.width, c.widthDots,
                                     MOX_RECEIPT_DITHER_FLOYD_STEINBERG),
              MOX_RECEIPT_OK)
        << MoxReceiptLastError(builder);
    const InkBox box = InkOf(builder, c.printDots);
    EXPECT_EQ(box.left, c.expected.left);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
    EXPECT_TRUE(box.solid) << "no white row or column: bands touch";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PicturePlacement,
                         ::testing::Values(PictureCase{"EnlargedCentred",
                                                       VirtualProfile,
                                                       576,
                                                       MOX_RECEIPT_ALIGN_CENTRE,
                                                       10,
                                                       5,
                                                       40,
                                                       {268, 0, 40, 20}},
                                           PictureCase{"OwnWidthRight",
                                                       VirtualProfile,
                                                       576,
                                                       MOX_RECEIPT_ALIGN_RIGHT,
                                                       30,
                                                       300,
                                                       0,
                                                       {546, 0, 30, 300}},
                                           PictureCase{"WiderThanPaperShrunkToIt",
                                                       VirtualProfile,
                                                       576,
                                                       MOX_RECEIPT_ALIGN_LEFT,
                                                       1000,
                                                       100,
                                                       0,
                                                       {0, 0, 576, 58}},
                                           PictureCase{"AskedWiderThanPaper",
                                                       VirtualProfile,
                                                       576,
                                                       MOX_RECEIPT_ALIGN_CENTRE,
                                                       100,
                                                       10,
                                                       2000,
                                                       {0, 0, 576, 58}},
                                           PictureCase{"BitImageBandsTouch",
                                                       Page437Profile,
                                                       576,
                                                       MOX_RECEIPT_ALIGN_LEFT,
                                                       20,
                                                       30,
                                                       40,
                                                       {0, 0, 40, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::receipt::test
