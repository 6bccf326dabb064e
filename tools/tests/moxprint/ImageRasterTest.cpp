/*
 * Checks the way from a picture file to printer bytes: ReadImageFile decodes PNG or JPEG,
 * RasterizeImage turns the pixels into black and white dots no wider than the paper, and
 * RasterCommands packs the dots into GS v 0 commands. Small fixtures are compared dot by dot,
 * while plain generated images test shares of black, transparency and scaling. The commands are
 * read back with the escpos decoder, so their fields are checked and not just their length.
 */
#include "moxprint/ImageRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Fixtures.h"
#include "escpos/Decoder.h"
#include "moxprint/Failures.h"
#include "moxprint/ImageFile.h"

namespace mox::print {
namespace {

using test::FixturePath;

// A bitmap as rows of '#' (black) and '.' (white).
std::vector<std::string> Rows(const Bitmap& bitmap) {
    // The dots lie row after row without padding, one element each, so dot (x, y) is at y * width
    // + x.
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x)
            row += bitmap.dots[std::size_t(y) * bitmap.width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

RgbaImage Solid(int width, int height, std::uint8_t level, std::uint8_t alpha = 255) {
    // Four bytes a pixel: the same level for red, green and blue makes a grey, then the alpha.
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {level, level, level, alpha});
    return image;
}

// ramp.png, 16 x 4: a grey ramp from black to white; grey 100; black whose alpha goes from
// transparent to opaque; red, green, blue and yellow, four pixels each.
TEST(ImageRasterTest, ThresholdDotsOfTheFixture) {
    // The paper is 576 dots wide and the picture 16, so no scaling blurs the result. Colours are
    // judged by brightness: red and blue turn black, green and yellow white.
    const Bitmap bitmap = RasterizeImage(ReadImageFile("--image", FixturePath("ramp.png")), 576,
                                         Dithering::Threshold);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "########........",
                                "################",
                                "........########",
                                "####....####....",
                            }));
}

TEST(ImageRasterTest, FloydSteinbergDotsOfTheFixture) {
    // Rounding errors pass on to neighbouring dots, also in the row below, so a change to one row
    // can alter the rows after it. Grey 100 shows the effect: 155 / 255 of 16 dots is 9.7, and its
    // row has 10 black ones.
    const Bitmap bitmap = RasterizeImage(ReadImageFile("--image", FixturePath("ramp.png")), 576,
                                         Dithering::FloydSteinberg);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{
                                "######.#.#......",
                                "#.#.#.#.#.#####.",
                                "......#.##.##.##",
                                "####.#.#####....",
                            }));
}

TEST(ImageRasterTest, DitheringKeepsTheShareOfBlack) {
    for (const std::uint8_t level : {32, 64, 128, 192, 224}) {
        const Bitmap bitmap = RasterizeImage(Solid(64, 64, level), 576, Dithering::FloydSteinberg);
        int black = 0;
        // Dots are 0 or 1, so their sum is the number of black ones. Level 64 should give 191 /
        // 255 of 4096, about 3068, and the tolerance is 2 percent of all dots, about 82.
        for (const std::uint8_t dot : bitmap.dots) black += dot;
        const double expected = (255.0 - level) / 255.0 * 64 * 64;
        EXPECT_NEAR(black, expected, 64 * 64 * 0.02) << int(level);
    }
}

TEST(ImageRasterTest, TransparentIsWhiteWhateverTheColour) {
    for (const Dithering dithering : {Dithering::Threshold, Dithering::FloydSteinberg}) {
        // Black with alpha 0: ignoring the alpha would print a solid black square.
        const Bitmap bitmap = RasterizeImage(Solid(8, 8, 0, 0), 576, dithering);
        EXPECT_EQ(std::count(bitmap.dots.begin(), bitmap.dots.end(), 1), 0);
    }
}

TEST(ImageRasterTest, AWideImageIsScaledDownToThePaperKeepingItsProportions) {
    // Starts white and opaque. The loops clear just the three colour bytes, because clearing the
    // alpha too would make the left half transparent and so white.
    RgbaImage image = Solid(1000, 500, 255);
    // The left half black.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            for (int c = 0; c < 3; ++c) image.pixels[(std::size_t(y) * 1000 + x) * 4 + c] = 0;
    const Bitmap bitmap = RasterizeImage(image, 384, Dithering::Threshold);
    // 1000 dots shrink to 384, so 500 rows become 500 x 384 / 1000 = 192. The edge at column 500
    // lands exactly on 192, which leaves no mixed column between the halves.
    EXPECT_EQ(bitmap.width, 384);
    EXPECT_EQ(bitmap.height, 192);
    const std::vector<std::string> rows = Rows(bitmap);
    EXPECT_EQ(rows.front(), std::string(192, '#') + std::string(192, '.'));
    EXPECT_EQ(rows.back(), rows.front());
    // A narrow one keeps its size.
    EXPECT_EQ(RasterizeImage(Solid(100, 7, 0), 384, Dithering::Threshold).width, 100);
}

TEST(ImageRasterTest, ReadsJpeg) {
    // 32 x 16: the left half black, the right half white.
    const Bitmap bitmap = RasterizeImage(ReadImageFile("--image", FixturePath("halves.jpg")), 576,
                                         Dithering::Threshold);
    ASSERT_EQ(bitmap.width, 32);
    ASSERT_EQ(bitmap.height, 16);
    for (const std::string& row : Rows(bitmap))
        EXPECT_EQ(row, std::string(16, '#') + std::string(16, '.'));
}

TEST(ImageRasterTest, RefusesWhatIsNoPicture) {
    const auto message = [](const std::string& path) {
        try {
            ReadImageFile("--image", path);
        } catch (const UsageError& error) {
            return std::string(error.what());
        }
        // Contains none of the expected fragments, so a file that is wrongly accepted fails the
        // check.
        return std::string("no error");
    };
    EXPECT_NE(message(FixturePath("missing.png")).find("cannot read the file"), std::string::npos);
    // This header exists and can be read, so the refusal comes from its content and not from a
    // missing file.
    EXPECT_NE(message(MOX_FIXTURES_DIR "/../moxprint/Fixtures.h").find("neither PNG nor JPEG"),
              std::string::npos);
    // The fixture cut short.
    const std::string cut = testing::TempDir() + "cut.png";
    {
        std::ifstream whole(FixturePath("logo.png"), std::ios::binary);
        // 400 bytes keep the PNG signature, so the file is still recognised as PNG and fails
        // later, in decoding.
        std::string head(400, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the file is read.
        std::ofstream(cut, std::ios::binary) << head;
    }
    EXPECT_NE(message(cut).find("cannot decode the PNG file"), std::string::npos);
    std::remove(cut.c_str());
}

TEST(ImageRasterTest, TallImagesGoInBandsOfWholeRows) {
    Bitmap bitmap(10, 600);
    bitmap.dots[0] = 1;                          // the first dot
    bitmap.dots[std::size_t(599) * 10 + 9] = 1;  // the last
    const std::vector<std::uint8_t> bytes = RasterCommands(bitmap);
    const std::vector<escpos::Command> commands = escpos::DecodeAll(bytes);
    ASSERT_EQ(commands.size(), 3u);
    // 600 rows split into 255 + 255 + 90.
    const int heights[] = {255, 255, 90};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(escpos::CommandName(commands[i]), "GS v 0");
        EXPECT_EQ(commands[i].At(3), 0);     // normal size
        EXPECT_EQ(commands[i].Word(4), 2u);  // 10 dots: 2 bytes a row
        EXPECT_EQ(commands[i].Word(6), unsigned(heights[i]));
    }
    // The data follows the 8 header bytes, and the leftmost dot is the top bit of its byte.
    EXPECT_EQ(commands[0].At(8), 0x80);
    EXPECT_EQ(commands[2].bytes.back(), 0x40);  // dot 9 of the last row; the rest is padding
}

}  // namespace
}  // namespace mox::print
