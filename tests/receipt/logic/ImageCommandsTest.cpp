// The image commands read back dot by dot, as a printer would print them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "MoxReceipt.h"
#include "receipt/ImageCommands.h"
#include "tests/receipt/ReceiptTestSupport.h"
#include "tests/receipt/logic/DotRows.h"

namespace mox::receipt {
namespace {

using namespace std::string_literals;
using test::Hex;

// A profile of the width and command asked, whatever the table's printers are.
ReceiptProfile Printer(std::uint32_t widthDots, bool raster) {
    ReceiptProfile profile = *FindReceiptProfile(nullptr);
    profile.printWidthDots = widthDots;
    profile.rasterImage = raster;
    profile.bitImage = true;
    return profile;
}

// The page the commands print: bands of GS v 0 or ESC * 33 stacked, every other byte refused.
DotBitmap Printed(const std::string& bytes) {
    DotBitmap page;
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes.at(i)); };
    const auto word = [&](std::size_t i) { return at(i) | (at(i + 1) << 8); };
    // Every band is as wide as the first.
    const auto band = [&](std::uint32_t width, std::uint32_t bottom) {
        if (page.width == 0) page.width = width;
        EXPECT_EQ(width, page.width);
        page.height = bottom;
        page.dots.resize(std::size_t{page.width} * page.height);
    };
    const auto set = [&](std::uint32_t x, std::uint32_t y) {
        page.dots[std::size_t{y} * page.width + x] = 1;
    };
    std::uint32_t top = 0;
    std::size_t i = 0;
    if (bytes.starts_with("\x1b"
                          "3\x18"))
        i = 3;
    while (i < bytes.size()) {
        if (bytes.compare(i, 4, "\x1dv0\x00"s) == 0) {
            const std::uint32_t rowBytes = word(i + 4), rows = word(i + 6);
            band(rowBytes * 8, top + rows);
            for (std::uint32_t y = 0; y < rows; ++y)
                for (std::uint32_t x = 0; x < rowBytes * 8; ++x)
                    if (at(i + 8 + y * rowBytes + x / 8) & (0x80 >> (x % 8))) set(x, top + y);
            i += 8 + std::size_t{rowBytes} * rows;
            top += rows;
        } else if (bytes.compare(i, 3, "\x1b*\x21") == 0) {
            const std::uint32_t columns = word(i + 3);
            band(columns, top + 24);
            for (std::uint32_t x = 0; x < columns; ++x)
                for (std::uint32_t row = 0; row < 24; ++row)
                    if (at(i + 5 + x * 3 + row / 8) & (0x80 >> (row % 8))) set(x, top + row);
            i += 5 + std::size_t{columns} * 3;
            EXPECT_EQ(at(i), 0x0A) << "each band ends its line";
            ++i;
            top += 24;
        } else if (bytes.compare(i, 2,
                                 "\x1b"
                                 "2") == 0 &&
                   i + 2 == bytes.size()) {
            break;
        } else {
            ADD_FAILURE() << "unexpected byte at " << i << ": " << Hex(bytes.substr(i, 8));
            break;
        }
    }
    return page;
}

// White beyond the page.
bool PrintedDot(const DotBitmap& page, std::uint32_t x, std::uint32_t y) {
    return x < page.width && y < page.height && page.dots[std::size_t{y} * page.width + x] != 0;
}

std::size_t RealTimePairs(const std::string& bytes) {
    std::size_t pairs = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0x10 &&
            (bytes[i + 1] == 0x04 || bytes[i + 1] == 0x05 || bytes[i + 1] == 0x14))
            ++pairs;
    return pairs;
}

TEST(ImageCommands, RasterBandIsRowsOfBitsHighBitFirstPaddedWhite) {
    const DotBitmap bitmap = FromRows({"#.........", ".........#"});
    EXPECT_EQ(Hex(ImageCommands(bitmap, Printer(16, true), MOX_RECEIPT_ALIGN_LEFT)),
              "1D 76 30 00 02 00 02 00 80 00 00 40");
}

TEST(ImageCommands, BitImageIsColumnsOfThreeBytesBetweenLineSpacingAndItsRestoring) {
    const DotBitmap bitmap = FromRows({"#..", "...", "..#"});
    EXPECT_EQ(Hex(ImageCommands(bitmap, Printer(16, false), MOX_RECEIPT_ALIGN_LEFT)),
              "1B 33 18 1B 2A 21 03 00 80 00 00 00 00 00 20 00 00 0A 1B 32");
}

struct Placement {
    const char* name;
    std::int32_t alignment;
    std::uint32_t expectedLeft;
};

class ImagePlacement : public testing::TestWithParam<std::tuple<Placement, bool>> {};

// A 5-dot picture on a 20-dot line: its first dot lands where the alignment puts it.
TEST_P(ImagePlacement, FirstDotWhereAlignmentPutsIt) {
    const auto& [placement, raster] = GetParam();
    const DotBitmap bitmap = FromRows({"#...#", "#####"});
    const DotBitmap page = Printed(ImageCommands(bitmap, Printer(20, raster), placement.alignment));
    for (std::uint32_t x = 0; x < 24; ++x) {
        const bool inside = x >= placement.expectedLeft && x < placement.expectedLeft + 5;
        EXPECT_EQ(PrintedDot(page, x, 1), inside) << "dot " << x;
        EXPECT_EQ(PrintedDot(page, x, 0), inside && bitmap.dots[x - placement.expectedLeft])
            << "dot " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, ImagePlacement,
    testing::Combine(testing::Values(Placement{"Left", MOX_RECEIPT_ALIGN_LEFT, 0},
                                     Placement{"Centre", MOX_RECEIPT_ALIGN_CENTRE, 7},
                                     Placement{"Right", MOX_RECEIPT_ALIGN_RIGHT, 15}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Raster" : "BitImage");
    });

class ImageRoundTrip : public testing::TestWithParam<bool> {};

// Random pictures taller than a band print every dot, bar the few the guard clears, and carry
// no real-time pair.
TEST_P(ImageRoundTrip, EveryDotPrintsAndNoRealTimePairRemains) {
    std::mt19937 random(7);
    for (const std::uint32_t height : {1u, 24u, 25u, 255u, 256u, 600u}) {
        DotBitmap bitmap{37, height, std::vector<std::uint8_t>(37 * std::size_t{height})};
        for (auto& dot : bitmap.dots) dot = random() % 4 == 0;
        const std::string bytes =
            ImageCommands(bitmap, Printer(64, GetParam()), MOX_RECEIPT_ALIGN_LEFT);
        EXPECT_EQ(RealTimePairs(bytes), 0u);
        const DotBitmap page = Printed(bytes);
        ASSERT_GE(page.height, height);
        std::size_t lost = 0;
        for (std::uint32_t y = 0; y < page.height; ++y)
            for (std::uint32_t x = 0; x < page.width; ++x) {
                const bool wanted = x < 37 && y < height && bitmap.dots[y * 37 + x];
                const bool printed = PrintedDot(page, x, y);
                EXPECT_FALSE(printed && !wanted) << x << "," << y;
                lost += wanted && !printed;
            }
        EXPECT_LE(lost * 100, bitmap.dots.size()) << "height " << height;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ImageRoundTrip, testing::Bool(),
                         [](const auto& info) { return info.param ? "Raster" : "BitImage"; });

TEST(ImageCommands, RasterBandsHoldAtMost343Rows) {
    DotBitmap bitmap{8, 800, std::vector<std::uint8_t>(8 * 800)};
    const std::string bytes = ImageCommands(bitmap, Printer(8, true), MOX_RECEIPT_ALIGN_LEFT);
    EXPECT_EQ(Hex(bytes.substr(0, 8)), "1D 76 30 00 01 00 57 01");
    EXPECT_EQ(Hex(bytes.substr(8 + 343, 8)), "1D 76 30 00 01 00 57 01");
    EXPECT_EQ(Hex(bytes.substr(2 * (8 + 343), 8)), "1D 76 30 00 01 00 72 00");
    EXPECT_EQ(bytes.size(), 3 * 8 + 800u);
}

struct GuardCase {
    const char* name;
    // One row of 16 dots: its two bytes.
    const char* row;
    const char* expectedData;
};

class RealTimeGuard : public testing::TestWithParam<GuardCase> {};

// DLE then EOT, ENQ or DC4 loses the DLE byte's dot; any other neighbour keeps it.
TEST_P(RealTimeGuard, DleDotClearedOnlyBeforeARealTimeByte) {
    const DotBitmap bitmap = FromRows({GetParam().row});
    const std::string bytes = ImageCommands(bitmap, Printer(16, true), MOX_RECEIPT_ALIGN_LEFT);
    EXPECT_EQ(Hex(bytes.substr(8)), GetParam().expectedData);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RealTimeGuard,
                         testing::Values(GuardCase{"Eot", "...#.........#..", "00 04"},
                                         GuardCase{"Enq", "...#.........#.#", "00 05"},
                                         GuardCase{"Dc4", "...#.......#.#..", "00 14"},
                                         GuardCase{"DleDle", "...#.......#....", "10 10"},
                                         GuardCase{"Other", "...#........##..", "10 0C"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageCommands, GuardCoversBitImageColumnsToo) {
    // Column 0 ends in DLE (its third byte), column 1 begins with EOT.
    DotBitmap bitmap{2, 24, std::vector<std::uint8_t>(48)};
    bitmap.dots[(16 + 3) * 2 + 0] = 1;  // column 0, third byte, 0x10
    bitmap.dots[5 * 2 + 1] = 1;         // column 1, first byte, 0x04
    EXPECT_EQ(Hex(ImageCommands(bitmap, Printer(8, false), MOX_RECEIPT_ALIGN_LEFT)),
              "1B 33 18 1B 2A 21 02 00 00 00 00 04 00 00 0A 1B 32");
}

TEST(ImageCommands, WiderThanTheLineIsCutAtItsEnd) {
    const DotBitmap bitmap = FromRows({"##########"});
    EXPECT_EQ(Hex(ImageCommands(bitmap, Printer(8, true), MOX_RECEIPT_ALIGN_RIGHT)),
              "1D 76 30 00 01 00 01 00 FF");
}

TEST(ImageCommands, EmptyBitmapSendsNothing) {
    EXPECT_EQ(ImageCommands(DotBitmap{}, Printer(8, true), MOX_RECEIPT_ALIGN_LEFT), "");
    EXPECT_EQ(ImageCommands(DotBitmap{}, Printer(8, false), MOX_RECEIPT_ALIGN_LEFT), "");
}

}  // namespace
}  // namespace mox::receipt
