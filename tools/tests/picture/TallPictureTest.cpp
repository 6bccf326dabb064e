// Receipts taller than one PNG file holds: written as numbered files that read back as one
// picture, whatever the split cuts through.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PngReading.h"
#include "Probes.h"
#include "picture/JobPicture.h"

namespace mox::picture::test {
namespace {

using namespace std::string_literals;

const Rgb NoteRed{208, 0, 0};

// `rows` dots of blank paper, fed with ESC J.
std::string Feed(int rows) {
    std::string feed;
    for (; rows > 0; rows -= 255) feed += "\x1bJ"s + static_cast<char>(std::min(rows, 255));
    return feed;
}

PictureFile Draw(const std::string& stream, int cutterDots = 0) {
    auto job = StartJobPicture(Paper80mm, escpos::KanjiEncoding::ShiftJis, {}, cutterDots);
    for (const escpos::Command& command : escpos::DecodeAll(AsBytes(stream))) job->Apply(command);
    return job->Finish();
}

// Every file read back and laid one under the other; their heights in `heights`.
Decoded Stitched(const PictureFile& file, std::vector<int>& heights) {
    Decoded whole;
    std::vector<const std::vector<std::uint8_t>*> files{&file.png};
    for (const auto& more : file.more) files.push_back(&more);
    for (const auto* png : files) {
        const Decoded part = ReadPng(*png);
        heights.push_back(part.height);
        if (part.height == 0) return {};
        whole.width = part.width;
        whole.height += part.height;
        whole.rgb.insert(whole.rgb.end(), part.rgb.begin(), part.rgb.end());
    }
    return whole;
}

int Count(const Decoded& picture, int y, const Rgb& colour) {
    int count = 0;
    for (int x = 0; x < picture.width; ++x) count += picture.At(x, y) == colour ? 1 : 0;
    return count;
}

// An uncut receipt is its fed rows and a margin of 24 above and below.
TEST(TallPictureTest, FilesSplitAtTheBoundAndAddUpToTheReceipt) {
    struct Case {
        int fedRows;
        std::vector<int> heights;
    };
    for (const Case& c : {Case{100, {148}}, Case{MaxRowsPerFile - 48, {MaxRowsPerFile}},
                          Case{MaxRowsPerFile - 47, {MaxRowsPerFile, 1}},
                          Case{2 * MaxRowsPerFile + 10, {MaxRowsPerFile, MaxRowsPerFile, 58}}}) {
        const PictureFile file = Draw("\x1b@"s + Feed(c.fedRows));
        std::vector<int> heights;
        const Decoded whole = Stitched(file, heights);
        EXPECT_EQ(heights, c.heights) << c.fedRows;
        EXPECT_EQ(whole.height, file.height) << c.fedRows;
        EXPECT_EQ(file.height, c.fedRows + 48) << c.fedRows;
        EXPECT_EQ(whole.width, Paper80mm.paperDots) << c.fedRows;
        EXPECT_FALSE(file.clipped) << c.fedRows;
    }
}

// What is drawn across the split is the same, row for row, as at the top of a short receipt.
TEST(TallPictureTest, PrintCutBySplitGoesOnInTheNextFile) {
    struct Case {
        const char* what;
        std::string print;
        int rowsAboveSplit;
    };
    std::string raster = "\x1dv0\x00"s + Word(72) + Word(64);
    for (int i = 0; i < 72 * 64; ++i) raster += static_cast<char>((i * 37 + i / 72) & 0xFF);
    for (const Case& c :
         {Case{"double-height text", "\x1d!\x11TOTAL 3,20\n", 20},
          Case{"barcode", "\x1dh\x64\x1dkI\x0a{BABC-1234", 50}, Case{"raster image", raster, 1},
          Case{"qr code",
               "\x1d(k\x03\x00"
               "1C\x05\x1d(k\x08\x00"
               "1P0HELLO\x1d(k\x03\x00"
               "1Q0"s,
               70}}) {
        const std::string job = "\x1b@"s + c.print + "\n\x1dV\x00";
        const PictureFile shortOne = Draw(job);
        std::vector<int> heights;
        const Decoded reference = Stitched(shortOne, heights);
        ASSERT_EQ(heights.size(), 1U) << c.what;
        // The print starts below the top margin of 24.
        const int feed = MaxRowsPerFile - 24 - c.rowsAboveSplit;
        heights.clear();
        const Decoded tall = Stitched(Draw("\x1b@"s + Feed(feed) + job.substr(2)), heights);
        ASSERT_EQ(heights.size(), 2U) << c.what;
        ASSERT_EQ(tall.height, feed + reference.height) << c.what;
        EXPECT_GT(Count(tall, MaxRowsPerFile - 1, Rgb{0, 0, 0}), 0) << c.what;
        EXPECT_GT(Count(tall, MaxRowsPerFile, Rgb{0, 0, 0}), 0) << c.what;
        int differing = 0;
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x)
                differing += tall.At(x, feed + y) == reference.At(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// A cut without a feed goes through the print the knife's distance above the print line; its
// red line is drawn there even when that row is at the edge of the rows still held back, and at
// the edge of a file.
TEST(TallPictureTest, CutThroughPrintIsMarkedAtTheKnifeWhereverThatFalls) {
    struct Case {
        int cutterDots;
        int markRow;
    };
    for (const Case& c :
         {Case{12, 500}, Case{12, MaxRowsPerFile - 1}, Case{12, MaxRowsPerFile},
          Case{80, MaxRowsPerFile}, Case{300, MaxRowsPerFile - 1}, Case{300, MaxRowsPerFile + 1}}) {
        // A line takes 30 rows; the knife cuts at its bottom less the distance.
        const int feed = c.markRow - 24 - 30 + c.cutterDots;
        std::vector<int> heights;
        const Decoded picture =
            Stitched(Draw("\x1b@"s + Feed(feed) + "text\n\x1dV\x01", c.cutterDots), heights);
        ASSERT_GT(picture.height, c.markRow + 1) << c.cutterDots << " " << c.markRow;
        EXPECT_GT(Count(picture, c.markRow, NoteRed), picture.width / 2)
            << c.cutterDots << " " << c.markRow;
        EXPECT_EQ(Count(picture, c.markRow - 1, NoteRed), 0) << c.cutterDots << " " << c.markRow;
    }
}

}  // namespace
}  // namespace mox::picture::test
