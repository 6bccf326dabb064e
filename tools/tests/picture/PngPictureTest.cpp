// The PNG files: what libpng reads back from them, and what a barcode reader finds in them.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "PngReading.h"
#include "Probes.h"
#include "picture/JobPicture.h"
#include "picture/PngWriter.h"

namespace mox::picture::test {
namespace {

using namespace std::string_literals;

TEST(PngWriterTest, EveryPaletteIndexReadsBackAsItsColour) {
    // Four colours that differ in every channel or nearly so, which makes a swapped channel or a
    // wrong index show up as another colour.
    const std::array palette{Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{10, 200, 30}, Rgb{1, 2, 3}};
    // 7 columns, so that the packed rows end inside a byte.
    const auto file = EncodePng(7, 3, palette, [](int y, std::uint8_t* row) {
        // The index steps by one along a row and from row to row: row 0 is 0 1 2 3 0 1 2, row 1
        // starts at 1. A shifted or repeated row therefore cannot match.
        for (int x = 0; x < 7; ++x) row[x] = static_cast<std::uint8_t>((x + y) % 4);
    });
    const Decoded decoded = ReadPng(file);
    // The sizes are asserted, not just expected, because a failed read gives an empty picture and
    // At would then index past its data.
    ASSERT_EQ(decoded.width, 7);
    ASSERT_EQ(decoded.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_TRUE(decoded.At(x, y) == palette[(x + y) % 4]);
}

PictureFile Draw(const std::string& stream, const PaperSize& paper = Paper80mm) {
    auto job = StartJobPicture(paper);
    for (const escpos::Command& command : escpos::DecodeAll(AsBytes(stream))) job->Apply(command);
    return job->Finish();
}

TEST(JobPictureTest, PrintAreaSitsInTheMiddleOfThePaper) {
    // A full-width raster row: 576 dots in the 640 of 80 mm paper, 384 in the 464 of 58 mm.
    for (const PaperSize& paper : {Paper80mm, Paper58mm}) {
        const std::string row(static_cast<std::size_t>(paper.printDots / 8), '\xff');
        // The s suffix keeps the command's closing NUL, which a plain literal would lose. Word
        // puts the low byte first: 576 dots are 72 bytes, sent as 48 00 in hex.
        const Decoded decoded =
            ReadPng(Draw("\x1dv0\x00"s + Word(paper.printDots / 8) + Word(1) + row, paper).png);
        ASSERT_EQ(decoded.width, paper.paperDots);
        // 32 dots each side on 80 mm paper, (640 - 576) / 2, and 40 on 58 mm, (464 - 384) / 2.
        const int margin = (paper.paperDots - paper.printDots) / 2;
        // Walks down the first printable column to the printed row, so the test does not depend on
        // the height of the top margin.
        int y = 0;
        while (y < decoded.height && decoded.At(margin, y) == Rgb{255, 255, 255}) ++y;
        ASSERT_LT(y, decoded.height) << "no printed row";
        EXPECT_TRUE(decoded.At(margin - 1, y) == (Rgb{255, 255, 255}));
        EXPECT_TRUE(decoded.At(margin + paper.printDots - 1, y) == (Rgb{0, 0, 0}));
        EXPECT_TRUE(decoded.At(margin + paper.printDots, y) == (Rgb{255, 255, 255}));
    }
}

TEST(JobPictureTest, FullCutTearsThePaper) {
    const PictureFile cut = Draw("\x1b@text\n\x1dV\x00"s);
    const PictureFile uncut = Draw("\x1b@text\n"s);
    const Decoded torn = ReadPng(cut.png);
    const Decoded whole = ReadPng(uncut.png);
    ASSERT_GT(torn.height, 0);
    // The last row of a torn job shows the desk across the paper; of an uncut one, paper.
    int desk = 0;
    // Counts the dots that are not white; the total equals the width only when no paper is left in
    // the row.
    for (int x = 0; x < torn.width; ++x)
        desk += torn.At(x, torn.height - 1) == Rgb{255, 255, 255} ? 0 : 1;
    EXPECT_EQ(desk, torn.width);
    EXPECT_TRUE(whole.At(0, whole.height - 1) == (Rgb{255, 255, 255}));
    EXPECT_FALSE(cut.clipped);
}

// Notes are red, never black: a wrong check digit's words where the barcode would be, and a
// cut through print marked where the knife, above the print line, went.
TEST(JobPictureTest, NotesAndCutsThroughPrintAreRed) {
    struct Case {
        std::string stream;
        int cutterDots;
        bool red;
    };
    const Rgb red{208, 0, 0};
    // The first twelve digits weigh up to 83, so 7 is the right check digit and 0 the wrong one.
    // In the fourth case the paper is fed 160 dots, which puts a knife 80 dots above the print
    // line in blank paper under the text.
    for (const Case& c : {Case{"\x1b@\x1dkC\x0d"
                               "5901234123450",
                               0, true},
                          Case{"\x1b@\x1dkC\x0d"
                               "5901234123457",
                               0, false},
                          Case{"\x1b@text\n\x1dV\x01"s, 80, true},
                          Case{"\x1b@text\n\x1bJ\xa0\x1dV\x01"s, 80, false},
                          Case{"\x1b@text\n\x1dV\x01"s, 0, false}}) {
        auto job = StartJobPicture(Paper80mm, escpos::KanjiEncoding::ShiftJis, {}, c.cutterDots);
        for (const escpos::Command& command : escpos::DecodeAll(AsBytes(c.stream)))
            job->Apply(command);
        const Decoded decoded = ReadPng(job->Finish().png);
        ASSERT_GT(decoded.height, 0);
        int redDots = 0;
        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x) redDots += decoded.At(x, y) == red ? 1 : 0;
        EXPECT_EQ(redDots > 100, c.red) << testing::PrintToString(c.stream) << ": " << redDots;
    }
}

// zbarimg's reading of a PNG file: "QR-Code:TEXT" lines.
std::string Scan(const std::vector<std::uint8_t>& png) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Named after the running test, so tests run at the same time do not share a file. Scan must
    // be called from inside a test, or there is no name to take.
    const std::filesystem::path path = testing::TempDir() + "mox-scan-" + test->name() + ".png";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // zbarimg opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const std::string command = MOX_ZBARIMG " -q '" + path.string() + "' 2>/dev/null";
    std::string output;
    // pclose runs when the if ends, so zbarimg has finished before its file is removed. If popen
    // fails, the output stays empty and the caller's comparison fails.
    if (const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
        pipe) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
            output.append(buffer, got);
    }
    std::filesystem::remove(path);
    return output;
}

TEST(ScanTest, QrCodeReadsBackAsItsText) {
    for (const char level : {'L', 'M', 'Q', 'H'}) {
        const std::string data = "https://example.com/r/0042?table=7&level="s + level;
        // The literal is split after \x1b because the following a is a hex digit and would be
        // taken into the escape.
        const std::string scanned = Scan(Draw("\x1b@\x1b"
                                              "a\x01" +
                                              QrCode(data, 4, level))
                                             .png);
        EXPECT_EQ(scanned, "QR-Code:" + data + "\n") << level;
    }
}

TEST(ScanTest, BarcodesReadBackAsTheirData) {
    // Each barcode command gives its data length: 12, 10 and 4. EAN-13 gets twelve digits, so the
    // 7 read back is a computed check digit; {B selects a Code 128 set and is not part of the
    // text.
    const std::string job =
        "\x1b@\x1dH\x02\x1dkC\x0c"
        "590123412345"
        "\x1dkI\x0a{BABC-1234"
        "\x1dkE\x04"
        "MOX1";
    const std::string scanned = Scan(Draw(job).png);
    // Searched for one by one, so the order in which zbarimg lists the symbols does not matter.
    EXPECT_NE(scanned.find("EAN-13:5901234123457\n"), std::string::npos) << scanned;
    EXPECT_NE(scanned.find("CODE-128:ABC-1234\n"), std::string::npos) << scanned;
    EXPECT_NE(scanned.find("CODE-39:MOX1\n"), std::string::npos) << scanned;
}

}  // namespace
}  // namespace mox::picture::test
