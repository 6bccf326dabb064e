// render reads and decodes its job a piece at a time: whatever the pieces, and whether the job
// comes from a file or a pipe, it shows the receipt the whole job shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "moxprint/CommandStream.h"
#include "moxprint/Failures.h"
#include "moxprint/ReceiptPresenter.h"
#include "moxprint/ReceiptTextView.h"
#include "tests/escpos/Streams.h"

namespace mox::print {
namespace {

using namespace std::string_literals;

constexpr int Columns = 48;
constexpr int CutterDots = 80;

std::string WorkPath(const std::string& name) {
    return std::string(MOX_TEST_WORK_DIR) + "/" + name;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A raster image whose body is far longer than a piece, so that it spans several.
std::string LargeImage() {
    const int widthBytes = 72;
    const int height = 2000;
    std::string image = "\x1dv0";
    image += {'\0', static_cast<char>(widthBytes), '\0', static_cast<char>(height & 0xFF),
              static_cast<char>(height >> 8)};
    for (int i = 0; i < widthBytes * height; ++i) image += static_cast<char>(i * 37 % 251);
    return image;
}

// Every stream the decoder and renderer tests know, one after another, a large image among
// them, and a command the job ends inside.
std::string MixedJob() {
    std::string job;
    for (const escpos::test::RenderCase& c : escpos::test::RenderCases) job += c.bytes;
    job += LargeImage();
    for (const escpos::test::DecodeCase& c : escpos::test::DecodeCases) job += c.bytes;
    return job + "\x1dv0\x00\x10\x00\x10\x00unfinished"s;
}

// The receipt as render showed it before it read in pieces: every command decoded at once.
std::string ShownWhole(const std::string& job) {
    const auto commands =
        escpos::DecodeAll({reinterpret_cast<const std::uint8_t*>(job.data()), job.size()});
    std::string shown = PaperTop(Columns) + "\n";
    for (const escpos::ReceiptLine& line :
         escpos::RenderReceipt(commands, Columns, escpos::KanjiEncoding::ShiftJis, {}, CutterDots))
        shown += PaperLine(line, Columns, false) + "\n";
    return shown;
}

std::string ShownInPieces(const std::string& path, std::size_t readBytes, std::size_t decodeBytes) {
    const std::string shownPath = path + ".shown";
    std::FILE* out = std::fopen(shownPath.c_str(), "wb");
    {
        ReceiptTextView view(out, Columns, {}, CutterDots, false);
        CommandStream stream([&](const escpos::Command& command) { view.Apply(command); },
                             decodeBytes);
        InputPieces input("render", path, readBytes);
        stream.FeedAll(input);
        stream.Finish();
        view.Finish();
    }
    std::fclose(out);
    std::string shown = ReadWhole(shownPath);
    std::remove(shownPath.c_str());
    return shown;
}

struct PieceCase {
    const char* name;
    std::size_t readBytes;
    std::size_t decodeBytes;
};

TEST(RenderStreamingTest, ShowsWhatTheWholeJobShowsWhateverThePieces) {
    const std::string job = MixedJob();
    const std::string path = WorkPath("mox-render-pieces.bin");
    WriteWhole(path, job);
    const std::string whole = ShownWhole(job);
    ASSERT_NE(whole.find("full cut"), std::string::npos) << whole;
    const PieceCase cases[] = {
        {"a byte at a time", 1, 1},
        {"two bytes, decoded one at a time", 2, 1},
        {"three bytes", 3, 3},
        {"seven bytes, decoded five at a time", 7, 5},
        {"a piece of 64 bytes", 64, 64},
        {"4 KiB read, decoded 100 at a time", 4096, 100},
        {"the usual pieces", InputPieceBytes, InputPieceBytes},
        {"the whole job in one piece", job.size() + 1, job.size() + 1},
    };
    for (const PieceCase& c : cases)
        EXPECT_EQ(ShownInPieces(path, c.readBytes, c.decodeBytes), whole) << c.name;
    std::remove(path.c_str());
}

TEST(RenderStreamingTest, AJobThroughAPipeShowsWhatItsFileShows) {
    std::string job;
    while (job.size() < 3 * InputPieceBytes + 1) job += MixedJob();
    const std::string path = WorkPath("mox-render-pipe.bin");
    WriteWhole(path, job);
    const std::string moxprint = MOX_MOXPRINT;
    // The shell's pipe, read through /dev/stdin as any other file.
    const auto render = [&](const std::string& feeding, const std::string& operand) {
        const std::string shown = WorkPath("mox-render-pipe.txt");
        const std::string command = feeding + "'" + moxprint + "' render " + operand + " >" + shown;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string text = ReadWhole(shown);
        std::remove(shown.c_str());
        return text;
    };
    const std::string fromFile = render("", path);
    ASSERT_NE(fromFile.find("full cut"), std::string::npos);
    EXPECT_EQ(render("cat '" + path + "' | ", "/dev/stdin"), fromFile);
    std::remove(path.c_str());
}

struct UnreadableCase {
    const char* name;
    std::string path;
    const char* reason;
};

// Before anything of the receipt is shown.
TEST(RenderStreamingTest, AFileThatCannotBeReadIsNamedAtOnce) {
    const UnreadableCase cases[] = {
        {"no such file", WorkPath("no-such-job.bin"), "(No such file or directory)"},
        {"a folder", MOX_TEST_WORK_DIR, "(Is a directory)"},
    };
    for (const UnreadableCase& c : cases) {
        try {
            InputPieces input("render", c.path);
            ADD_FAILURE() << c.name << " was opened";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), "render " + c.path + ": cannot read the file " +
                                                     c.reason +
                                                     "; give the path of a file that exists")
                << c.name;
        }
    }
}

}  // namespace
}  // namespace mox::print
