#include "picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include "Probes.h"
#include "picture/BarcodeDrawing.h"

namespace mox::picture::test {
namespace {

using namespace std::string_literals;

const std::string Init = "\x1b@";
const std::string Centre =
    "\x1b"
    "a\x01";
const std::string Right =
    "\x1b"
    "a\x02";

// A finder pattern of a QR code, 7 x 7 modules with its corner at (left, top): a dark ring, a
// light ring, a dark 3 x 3 centre, and the light separator around it.
void ExpectFinderPattern(const Printed& printed, int left, int top, int module,
                         const std::string& where) {
    for (int my = -1; my <= 7; ++my) {
        for (int mx = -1; mx <= 7; ++mx) {
            const bool inside = mx >= 0 && mx <= 6 && my >= 0 && my <= 6;
            const bool ring = mx == 0 || mx == 6 || my == 0 || my == 6;
            const bool centre = mx >= 2 && mx <= 4 && my >= 2 && my <= 4;
            const bool dark = inside && (ring || centre);
            const int x = left + mx * module;
            const int y = top + my * module;
            if (x < 0 || y < 0) continue;
            // Every dot of the module, not only one.
            for (int dy = 0; dy < module; ++dy)
                for (int dx = 0; dx < module; ++dx)
                    ASSERT_EQ(printed.At(x + dx, y + dy), dark)
                        << where << " finder, module (" << mx << ", " << my << ")";
        }
    }
}

TEST(QrCodeTest, FinderPatternsSitAtTheCornersInTheModuleSize) {
    // "HELLO" at level M fits version 1: 21 x 21 modules.
    const Printed printed(Init + QrCode("HELLO", 4, 'M'));
    EXPECT_EQ(printed.Renderer().FedRows(), 21 * 4);
    const Box box = printed.Bounds();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.Width(), 21 * 4);
    EXPECT_EQ(box.Height(), 21 * 4);
    ExpectFinderPattern(printed, 0, 0, 4, "top left");
    ExpectFinderPattern(printed, 14 * 4, 0, 4, "top right");
    ExpectFinderPattern(printed, 0, 14 * 4, 4, "bottom left");
}

TEST(QrCodeTest, CentredSymbolAndItsSizeFollowTheCommands) {
    const Printed printed(Init + Centre + QrCode("HELLO", 6, 'M'));
    const int width = 21 * 6;
    const int left = (Dots80mm - width) / 2;
    EXPECT_EQ(printed.Bounds().left, left);
    EXPECT_EQ(printed.Bounds().Width(), width);
    ExpectFinderPattern(printed, left, 0, 6, "top left");
}

TEST(QrCodeTest, HigherErrorLevelNeedsALargerSymbol) {
    const std::string data = "https://example.com/r/0042";
    const Printed low(Init + QrCode(data, 1, 'L'));
    const Printed high(Init + QrCode(data, 1, 'H'));
    // Version 2 (25 modules) holds it at L, version 4 (33) at H.
    EXPECT_EQ(low.Bounds().Width(), 25);
    EXPECT_EQ(high.Bounds().Width(), 33);
}

TEST(QrCodeTest, PrintWithoutStoredDataPrintsNothing) {
    const Printed printed(Init + SymbolFunction("1Q0") + "after\n");
    // Only the text line: no symbol above it.
    EXPECT_EQ(printed.Renderer().FedRows(), 30);
}

TEST(SymbolTest, DataMatrixHasItsFinderAndClockEdges) {
    // cn 54: module size 4, store, print.
    const Printed printed(Init + SymbolFunction("6C\x04") + SymbolFunction("6P0HELLO WORLD") +
                          SymbolFunction("6Q0"));
    const Box box = printed.Bounds();
    ASSERT_EQ(box.Width(), box.Height());
    ASSERT_EQ(box.Width() % 4, 0);
    const int size = box.Width() / 4;
    EXPECT_GE(size, 10);
    const auto module = [&](int x, int y) { return printed.At(box.left + x * 4 + 1, y * 4 + 1); };
    for (int i = 0; i < size; ++i) {
        EXPECT_TRUE(module(0, i)) << "left edge, row " << i;
        EXPECT_TRUE(module(i, size - 1)) << "bottom edge, column " << i;
        EXPECT_EQ(module(i, 0), i % 2 == 0) << "top clock, column " << i;
        EXPECT_EQ(module(size - 1, i), i % 2 == 1) << "right clock, row " << i;
    }
}

TEST(SymbolTest, Pdf417RowsStartWithTheStartPatternInTheirHeight) {
    // cn 48: module width 2, rows 4 module widths high.
    const Printed printed(Init + SymbolFunction("0C\x02") + SymbolFunction("0D\x04") +
                          SymbolFunction("0P0PDF417 on a receipt") + SymbolFunction("0Q0"));
    const int rows = printed.Renderer().FedRows();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(rows % 8, 0);
    for (int y = 0; y < rows; y += 8) {
        // A bar of 8 modules, then a space.
        EXPECT_EQ(printed.DotsIn(y, y + 8, 0, 16), 16 * 8) << "row at " << y;
        EXPECT_EQ(printed.DotsIn(y, y + 8, 16, 18), 0) << "row at " << y;
    }
}

// Runs of dots along row y between x = left and right.
int RunsBetween(const Printed& printed, int y, int left, int right) {
    int runs = 0;
    for (int x = left; x < right; ++x)
        if (printed.At(x, y) && (x == left || !printed.At(x - 1, y))) ++runs;
    return runs;
}

struct MaxiCodeCase {
    std::string name;
    std::string mode;  // n of function A: '2' to '6' for modes 2 to 6
    std::string data;
};

void PrintTo(const MaxiCodeCase& c, std::ostream* out) {
    *out << c.name;
}

class MaxiCodeTest : public testing::TestWithParam<MaxiCodeCase> {};

// About an inch square, hexagons round a bull's eye of three dark rings.
TEST_P(MaxiCodeTest, IsDrawnAroundItsBullsEye) {
    const Printed printed(Init + Centre + SymbolFunction("2A" + GetParam().mode) +
                          SymbolFunction("2P0" + GetParam().data) + SymbolFunction("2Q0"));
    const Box box = printed.Bounds();
    EXPECT_GT(box.Width(), 190);
    EXPECT_LT(box.Width(), 250);
    EXPECT_GT(box.Height(), 180);
    EXPECT_LT(box.Height(), 240);
    EXPECT_NEAR(box.left + box.Width() / 2, Dots80mm / 2, 4);
    // Through the centre, the bull's eye takes 28 % of the width: its three rings, each
    // crossed twice.
    const int middle = box.top + box.Height() / 2;
    const int reach = box.Width() * 15 / 100;
    const int centre = box.left + box.Width() / 2;
    EXPECT_EQ(RunsBetween(printed, middle, centre - reach, centre + reach), 6);
}

INSTANTIATE_TEST_SUITE_P(Modes, MaxiCodeTest,
                         testing::Values(MaxiCodeCase{"Mode4", "4", "MaxiCode on a receipt"},
                                         MaxiCodeCase{"Mode5", "5", "12345"},
                                         MaxiCodeCase{"Mode2Postal", "2",
                                                      "152382802\x1d"
                                                      "840\x1d"
                                                      "001\x1dParcel"},
                                         MaxiCodeCase{"Mode3WithHeader", "3",
                                                      "[)>\x1e"
                                                      "01\x1d"
                                                      "96B1050\x1d"
                                                      "826\x1d"
                                                      "001\x1d"
                                                      "Box"}),
                         [](const auto& info) { return info.param.name; });

TEST(MaxiCodeTest, PostalModeWithoutItsFieldsPrintsNothing) {
    const Printed printed(Init + SymbolFunction("2A2") + SymbolFunction("2P0no postal fields") +
                          SymbolFunction("2Q0") + "after\n");
    EXPECT_EQ(printed.Renderer().FedRows(), 30);
}

struct BarcodeCase {
    std::string name;
    std::string command;  // GS k and its data
    int bars;
    int modules;  // from the first bar's left edge to the last bar's right edge
};

void PrintTo(const BarcodeCase& c, std::ostream* out) {
    *out << c.name;
}

class BarcodeTest : public testing::TestWithParam<BarcodeCase> {};

TEST_P(BarcodeTest, HasTheBarsOfItsSymbology) {
    const int module = 2;
    const int height = 40;
    const Printed printed(Init + "\x1dw\x02\x1dh\x28" + GetParam().command);
    EXPECT_EQ(printed.Renderer().FedRows(), height);
    EXPECT_EQ(printed.RunsInRow(0), GetParam().bars);
    EXPECT_EQ(printed.RunsInRow(height - 1), GetParam().bars);
    EXPECT_EQ(printed.Bounds().Width(), GetParam().modules * module);
    EXPECT_EQ(printed.Bounds().Height(), height);
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeTest,
    testing::Values(
        // 95 modules: three guard patterns of 2 bars, 12 digits of 2 bars each.
        BarcodeCase{"Ean13",
                    "\x1dkC\x0c"
                    "590123412345",
                    30, 95},
        BarcodeCase{"Ean13WithCheckDigit",
                    "\x1dkC\x0d"
                    "5901234123457",
                    30, 95},
        BarcodeCase{"Ean13FunctionA",
                    "\x1dk\x02"
                    "590123412345\0"s,
                    30, 95},
        BarcodeCase{"UpcA",
                    "\x1dkA\x0b"
                    "03600029145",
                    30, 95},
        // 67 modules: three guards and 8 digits.
        BarcodeCase{"Ean8",
                    "\x1dkD\x07"
                    "9638507",
                    22, 67},
        // *ABC*: five characters of five bars, three of nine elements wide (two modules), and a
        // gap between characters.
        BarcodeCase{"Code39",
                    "\x1dkE\x03"
                    "ABC",
                    25, 5 * 12 + 4},
        // Start, three characters, check: three bars each; the stop has four; 11 modules each,
        // the stop 13, less its last module of space.
        BarcodeCase{"Code128SetB", "\x1dkI\x05{BABC", 19, 5 * 11 + 13},
        BarcodeCase{"Code128SetC", "\x1dkI\x05{C\x0c\x22\x38", 19, 5 * 11 + 13}),
    [](const auto& info) { return info.param.name; });

TEST(BarcodeTest, HumanReadableTextGoesBelowOrAbove) {
    const std::string ean =
        "\x1dh\x28\x1dkC\x0c"
        "590123412345";
    const Printed none(Init + ean);
    const Printed below(Init + "\x1dH\x02" + ean);
    const Printed both(Init + "\x1dH\x03" + ean);
    const Printed fontB(Init +
                        "\x1dH\x02\x1d"
                        "f\x01" +
                        ean);
    EXPECT_EQ(none.Renderer().FedRows(), 40);
    // The text, 13 digits of Font A under the bars, a few dots apart.
    const int textRows = below.Renderer().FedRows() - 40;
    EXPECT_GT(textRows, 24);
    EXPECT_LT(textRows, 32);
    EXPECT_GT(below.DotsIn(40, below.Renderer().FedRows()), 100);
    EXPECT_EQ(below.Bounds(40).Width() > 13 * 8, true);
    EXPECT_EQ(both.Renderer().FedRows(), 40 + 2 * textRows);
    EXPECT_LT(fontB.Renderer().FedRows(), below.Renderer().FedRows());
}

TEST(BarcodeTest, TextWiderThanTheBarsStaysOnThePaper) {
    // One-dot modules: 95 dots of bars under 13 digits of 12 dots.
    const Printed printed(Init +
                          "\x1dw\x01\x1dh\x28\x1dH\x02\x1dkC\x0c"
                          "590123412345");
    // Every digit, as many dots as the same digits printed as text.
    const int digits = Printed(Init + "5901234123457").DotsIn(0, 24);
    EXPECT_EQ(printed.DotsIn(40, printed.Renderer().FedRows()), digits);
    EXPECT_LT(printed.Bounds(40).left, 3);
}

TEST(BarcodeTest, DataTheSymbologyCannotHoldPrintsNothing) {
    // Letters in an EAN-13, and a length it does not have.
    for (const std::string& bad : {"\x1dkC\x0c"
                                   "59012341234X"s,
                                   "\x1dkC\x05"
                                   "12345"s}) {
        const Printed printed(Init + bad + "x\n");
        EXPECT_EQ(printed.Renderer().FedRows(), 30) << bad;
    }
}

// A printer prints nothing for a wrong check digit; the picture says why over the paper.
TEST(BarcodeTest, WrongCheckDigitPrintsNothingAndIsNoted) {
    struct Case {
        std::string command;
        std::string said;
    };
    for (const Case& c : {Case{"\x1dkC\x0d"
                               "5901234123450",
                               "EAN-13 not printed: check digit 0 should be 7"},
                          Case{"\x1dk\x03"
                               "96385070\0"s,
                               "EAN-8 not printed: check digit 0 should be 4"},
                          Case{"\x1dkA\x0c"
                               "036000291453",
                               "UPC-A not printed: check digit 3 should be 2"}}) {
        const Printed printed(Init + c.command + "x\n");
        EXPECT_EQ(printed.Renderer().FedRows(), 30) << c.said;
        ASSERT_EQ(printed.Renderer().Notes().size(), 1U) << c.said;
        const NoteMark& note = printed.Renderer().Notes()[0];
        EXPECT_EQ(note.row, 0);
        // Font B, a cell of 9 dots a character.
        EXPECT_EQ(note.text.width, static_cast<int>(c.said.size()) * 9) << c.said;
    }
    EXPECT_TRUE(Printed(Init + "\x1dkC\x0d"
                               "5901234123457")
                    .Renderer()
                    .Notes()
                    .empty());
}

// The dots of one line of text, printed in a style.
int DotsOfLine(const std::string& style, const std::string& text) {
    return Printed(Init + style + text + "\n").DotsIn(0, 30);
}

TEST(TextTest, BoldDrawsMoreDotsThanRegular) {
    const std::string text = "Hamburg 0123";
    const int regular = DotsOfLine("", text);
    EXPECT_GT(regular, 200);
    EXPECT_GT(DotsOfLine("\x1b"
                         "E\x01",
                         text),
              regular * 5 / 4);
    EXPECT_GT(DotsOfLine("\x1bG\x01", text), regular * 5 / 4);
    EXPECT_GT(DotsOfLine("\x1b!\x08", text), regular * 5 / 4);
}

TEST(TextTest, CharactersTakeTheirFontCells) {
    // Font A 12 x 24, Font B 9 x 17: a run of full blocks fills exactly its cells.
    const std::string blocks = "\x1bt\x00\xdb\xdb\xdb\xdb\n"s;
    const Box a = Printed(Init + blocks).Bounds();
    const Box b = Printed(Init + "\x1bM\x01" + blocks).Bounds();
    EXPECT_EQ(a.Width(), 4 * 12);
    EXPECT_EQ(b.Width(), 4 * 9);
    EXPECT_EQ(a.left, 0);
    EXPECT_GE(a.Height(), 22);
    EXPECT_LE(a.Height(), 24);
    EXPECT_GE(b.Height(), 15);
    EXPECT_LE(b.Height(), 17);
}

TEST(TextTest, SizesMagnifyEachDot) {
    const Box normal = Printed(Init + "W\n").Bounds();
    const Box doubled = Printed(Init + "\x1d!\x11W\n").Bounds();
    const Box wideOnly = Printed(Init + "\x1d!\x30W\n").Bounds();
    EXPECT_EQ(doubled.Width(), normal.Width() * 2);
    EXPECT_EQ(doubled.Height(), normal.Height() * 2);
    EXPECT_EQ(wideOnly.Width(), normal.Width() * 4);
    EXPECT_EQ(wideOnly.Height(), normal.Height());
    // A double-height line feeds its own height, more than the line spacing.
    EXPECT_EQ(Printed(Init + "\x1d!\x01W\n").Renderer().FedRows(), 48);
}

TEST(TextTest, UnderlineRunsUnderEveryCellInItsThickness) {
    for (const int thickness : {1, 2}) {
        const Printed printed(Init + "\x1b-" + std::string(1, static_cast<char>(thickness)) +
                              "a b\n");
        for (int row = 24 - thickness; row < 24; ++row)
            EXPECT_EQ(printed.DotsIn(row, row + 1, 0, 36), 36) << "row " << row;
        EXPECT_EQ(printed.DotsIn(24 - thickness - 1, 24 - thickness, 12, 24), 0)
            << "the blank's cell holds only the line";
    }
}

TEST(TextTest, ReverseIsLightOnDark) {
    const Printed printed(Init +
                          "\x1d"
                          "B\x01"
                          "A \n");
    // The blank's cell is all dark; the letter's cell dark around a light letter.
    EXPECT_EQ(printed.DotsIn(0, 24, 12, 24), 12 * 24);
    const int letterCell = printed.DotsIn(0, 24, 0, 12);
    EXPECT_GT(letterCell, 12 * 24 / 2);
    EXPECT_LT(letterCell, 12 * 24);
}

TEST(TextTest, AlignmentPlacesTheLine) {
    const Box left = Printed(Init + "MM\n").Bounds();
    const Box centred = Printed(Init + Centre + "MM\n").Bounds();
    const Box right = Printed(Init + Right + "MM\n").Bounds();
    EXPECT_LT(left.left, 3);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, Dots80mm / 2.0, 2);
    EXPECT_GT(right.right, Dots80mm - 4);
    EXPECT_EQ(right.Width(), left.Width());
}

TEST(TextTest, LinesWrapAtThePaperWidthOfTheirFont) {
    const std::string sixty(60, 'x');
    // 48 Font A characters on 576 dots, 64 of Font B; 32 of Font A on 384.
    EXPECT_EQ(Printed(Init + sixty + "\n").Renderer().FedRows(), 2 * 30);
    EXPECT_EQ(Printed(Init + "\x1bM\x01" + sixty + "\n").Renderer().FedRows(), 30);
    EXPECT_EQ(Printed(Init + sixty + "\n", 384).Renderer().FedRows(), 2 * 30);
    EXPECT_EQ(Printed(Init + std::string(65, 'x') + "\x1bM\x01\n").Renderer().FedRows(), 2 * 30);
}

TEST(TextTest, KanjiTakeDoubleCellsAndDrawTheirCharacters) {
    // FS &, then Shift-JIS: 日 is 93 FA. 24 of 24 dots fill a line of 576; the 25th wraps.
    const std::string kanji = "\x93\xfa";
    std::string line;
    for (int i = 0; i < 24; ++i) line += kanji;
    EXPECT_EQ(Printed(Init + "\x1c&" + line + "\n").Renderer().FedRows(), 30);
    EXPECT_EQ(Printed(Init + "\x1c&" + line + kanji + "\n").Renderer().FedRows(), 60);
    const Printed one(Init + "\x1c&" + kanji + "\n");
    const Box box = one.Bounds();
    EXPECT_GT(box.Width(), 12);
    EXPECT_LE(box.right, 24);
    EXPECT_GT(one.DotsIn(0, 24), 40);
    // FS . ends Kanji mode: the same bytes are two characters of the code table, two lines.
    EXPECT_EQ(Printed(Init + "\x1c&\x1c." + line + kanji + "\n").Renderer().FedRows(), 60);
    EXPECT_EQ(Printed(Init + "\x1c&\x1c." + line + line + kanji + "\n").Renderer().FedRows(), 90);
}

TEST(TextTest, LineSpacingAndFeeds) {
    EXPECT_EQ(Printed(Init + "a\nb\n").Renderer().FedRows(), 60);
    // The end of the job prints what waits in the line buffer, without a feed after it.
    EXPECT_EQ(Printed(Init + "a\nb").Renderer().FedRows(), 30 + 24);
    EXPECT_EQ(Printed(Init + "\x1b"
                             "3\x40"
                             "a\nb\n")
                  .Renderer()
                  .FedRows(),
              128);
    EXPECT_EQ(Printed(Init + "\x1b"
                             "d\x03")
                  .Renderer()
                  .FedRows(),
              90);
    EXPECT_EQ(Printed(Init + "\x1bJ\x50").Renderer().FedRows(), 80);
}

TEST(ImageTest, RasterImagePrintsItsDots) {
    // Two bytes wide, three rows: a diagonal pattern and a full byte.
    const std::string rows = "\x80\x01\x40\x02\xff\x00"s;
    const Printed printed(Init + "\x1dv0\x00"s + Word(2) + Word(3) + rows);
    EXPECT_EQ(printed.Renderer().FedRows(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto byte = static_cast<std::uint8_t>(rows[y * 2 + x / 8]);
            EXPECT_EQ(printed.At(x, y), (byte & (0x80 >> (x % 8))) != 0) << x << ", " << y;
        }
    EXPECT_EQ(printed.DotsIn(0, 3), 2 + 2 + 8);
}

TEST(ImageTest, RasterScalesAndAligns) {
    const Printed printed(Init + Centre + "\x1dv0\x03" + Word(1) + Word(2) + "\xf0\x0f"s);
    EXPECT_EQ(printed.Renderer().FedRows(), 4);
    const int left = (Dots80mm - 16) / 2;
    EXPECT_EQ(printed.Bounds().left, left);
    EXPECT_EQ(printed.DotsIn(0, 2, left, left + 8), 16);
    EXPECT_EQ(printed.DotsIn(2, 4, left + 8, left + 16), 16);
    EXPECT_EQ(printed.DotsIn(0, 4), 32);
}

TEST(ImageTest, BitImageStripesJoinIntoOneImage) {
    // Three 24-dot stripes of solid columns at line spacing 0: 72 rows without a gap.
    std::string job = Init +
                      "\x1b"
                      "3\x00"s;
    for (int stripe = 0; stripe < 3; ++stripe)
        job += "\x1b*\x21" + Word(10) + std::string(30, '\xff') + "\n";
    const Printed printed(job);
    EXPECT_EQ(printed.Renderer().FedRows(), 72);
    EXPECT_EQ(printed.DotsIn(0, 72), 10 * 72);
    // The 8-dot modes print each bit three dots high, single density two dots wide.
    const Printed eight(Init +
                        "\x1b"
                        "3\x00\x1b*\x00"s +
                        Word(4) + "\x81\x81\x81\x81\n");
    EXPECT_EQ(eight.Renderer().FedRows(), 24);
    EXPECT_EQ(eight.DotsIn(0, 3), 8 * 3);
    EXPECT_EQ(eight.DotsIn(3, 21), 0);
    EXPECT_EQ(eight.DotsIn(21, 24), 8 * 3);
}

struct InlineBandCase {
    const char* name;
    std::string alignment;
    int lineLeft;  // of text, band and text together: 88 dots
};

class InlineBandTest : public testing::TestWithParam<InlineBandCase> {};

// ESC * 33 between characters goes into the line where it stands: the text after it moves on by
// the band's width, and the line is aligned as a whole.
TEST_P(InlineBandTest, BandPrintsBetweenTheGlyphsOfItsLine) {
    constexpr int BandColumns = 40;
    constexpr int TextDots = 2 * 12;
    const auto dark = [](int column) { return column % 3 != 2; };
    std::string band = "\x1b*\x21" + Word(BandColumns);
    for (int column = 0; column < BandColumns; ++column)
        band += std::string(3, dark(column) ? '\xff' : '\0');
    const Printed printed(Init + GetParam().alignment + "HI" + band + "HI\n");
    const Printed text(Init + "HI\n");
    const int left = GetParam().lineLeft;
    const int bandLeft = left + TextDots;
    const int after = bandLeft + BandColumns;

    EXPECT_EQ(printed.Renderer().FedRows(), 30) << "one line";
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < BandColumns; ++column)
            ASSERT_EQ(printed.At(bandLeft + column, row), dark(column))
                << "band column " << column << ", row " << row;
        for (int x = 0; x < TextDots; ++x) {
            ASSERT_EQ(printed.At(left + x, row), text.At(x, row)) << "before, " << x << ", " << row;
            ASSERT_EQ(printed.At(after + x, row), text.At(x, row)) << "after, " << x << ", " << row;
        }
    }
    EXPECT_GT(text.DotsIn(0, 24, 0, TextDots), 0);
    EXPECT_EQ(printed.DotsIn(0, 30), printed.DotsIn(0, 24, left, after + TextDots))
        << "nothing outside the line";
}

INSTANTIATE_TEST_SUITE_P(Alignments, InlineBandTest,
                         testing::Values(InlineBandCase{"Left", "", 0},
                                         InlineBandCase{"Centred", Centre, (Dots80mm - 88) / 2},
                                         InlineBandCase{"Right", Right, Dots80mm - 88}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTest, StoredGraphicsPrintWhenAskedFor) {
    // GS ( L: store 8 x 2 dots in rows, then print them.
    const std::string store = "\x1d(L"s + Word(12) +
                              "0p0\x01\x01"
                              "1" +
                              Word(8) + Word(2) + "\xaa\x55";
    const std::string print =
        "\x1d(L\x02\x00"
        "02"s;
    EXPECT_EQ(Printed(Init + store).Renderer().FedRows(), 0);
    const Printed printed(Init + store + print);
    EXPECT_EQ(printed.Renderer().FedRows(), 2);
    EXPECT_TRUE(printed.At(0, 0));
    EXPECT_FALSE(printed.At(1, 0));
    EXPECT_TRUE(printed.At(1, 1));
    EXPECT_EQ(printed.DotsIn(0, 2), 8);
}

TEST(ImageTest, DownloadedImageIsInColumns) {
    // GS * 1 1: 8 x 8 dots, each byte a column top to bottom; the first column full, the second
    // only its top dot. GS / 3 prints it at quadruple size.
    const std::string define = "\x1d*\x01\x01\xff\x80"s + std::string(6, '\0');
    const Printed printed(Init + define + "\x1d/\x03");
    EXPECT_EQ(printed.Renderer().FedRows(), 16);
    EXPECT_EQ(printed.DotsIn(0, 16, 0, 2), 2 * 16);
    EXPECT_EQ(printed.DotsIn(0, 2, 2, 4), 2 * 2);
    EXPECT_EQ(printed.DotsIn(0, 16), 2 * 16 + 2 * 2);
}

TEST(PaperTest, CutsAreKeptWhereTheKnifeWent) {
    const Printed printed(Init +
                          "a\n\x1dV\x01"
                          "b\n\x1dVA\x10");
    ASSERT_EQ(printed.Renderer().Cuts().size(), 2u);
    EXPECT_EQ(printed.Renderer().Cuts()[0].row, 30);
    EXPECT_TRUE(printed.Renderer().Cuts()[0].partial);
    // Mode 65 feeds 16 dots first and cuts fully.
    EXPECT_EQ(printed.Renderer().Cuts()[1].row, 76);
    EXPECT_FALSE(printed.Renderer().Cuts()[1].partial);
}

struct KnifeCase {
    std::string name;
    std::string stream;
    int cutRow;
    int throughRow;  // -1: the knife cut blank paper
};

void PrintTo(const KnifeCase& c, std::ostream* out) {
    *out << c.name;
}

class KnifeTest : public testing::TestWithParam<KnifeCase> {};

// The knife 80 dots above the print line.
TEST_P(KnifeTest, CutsWhereTheKnifeIsAndMarksPrintItWentThrough) {
    PictureRenderer renderer(Dots80mm);
    renderer.SetCutterDistance(80);
    for (const escpos::Command& command : escpos::DecodeAll(AsBytes(Init + GetParam().stream)))
        renderer.Apply(command);
    renderer.Finish();
    ASSERT_EQ(renderer.Cuts().size(), 1U);
    EXPECT_EQ(renderer.Cuts()[0].row, GetParam().cutRow);
    EXPECT_EQ(renderer.Cuts()[0].throughRow, GetParam().throughRow);
    EXPECT_EQ(renderer.Notes().size(), GetParam().throughRow >= 0 ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, KnifeTest,
    testing::Values(KnifeCase{"LineThenCut", "a\n\x1dV\x01", 30, 0},
                    KnifeCase{"LinesShortOfTheKnife", "a\n\n\n\x1dV\x01", 90, 10},
                    KnifeCase{"LinesPastTheKnife", "a\n\n\n\n\x1dV\x01", 120, -1},
                    KnifeCase{"UnitsPastTheKnife", "a\n\x1bJ\x50\x1dV\x00"s, 110, -1},
                    // Function B feeds the print line up to the knife, and n units past it.
                    KnifeCase{"FeedToTheKnife", "a\n\x1dVB\x00"s, 110, -1},
                    KnifeCase{"FeedToTheKnifeAndPast", "a\n\x1dVA\x10", 126, -1}),
    [](const auto& info) { return info.param.name; });

TEST(PaperTest, AJobLongerThanThePictureStopsAtItsEnd) {
    std::string job = Init;
    for (int i = 0; i < 200; ++i) job += "line\n";
    // A raster declaring far more rows than it brings, too.
    job += "\x1dv0\x00"s + Word(72) + Word(60000) + std::string(1000, '\xff');
    const Printed printed(job, Dots80mm, 1000);
    EXPECT_TRUE(printed.Renderer().Clipped());
    EXPECT_EQ(printed.Renderer().FedRows(), 1000);
    EXPECT_EQ(printed.Renderer().Canvas().Rows(), 1000);
    EXPECT_FALSE(Printed(Init + "line\n").Renderer().Clipped());
}

// ESC { turns each line by 180 degrees where it prints: the last character first, at the other
// edge, head down.
TEST(TextTest, UpsideDownTurnsEachLine) {
    const Printed upright(Init + "Ab1\n");
    const Printed turned(Init +
                         "\x1b{\x01"
                         "Ab1\n");
    ASSERT_EQ(turned.Renderer().FedRows(), 30);
    int compared = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < Dots80mm; ++x) {
            ASSERT_EQ(turned.At(Dots80mm - 1 - x, 23 - y), upright.At(x, y)) << x << ", " << y;
            compared += upright.At(x, y) ? 1 : 0;
        }
    EXPECT_GT(compared, 50);
    // Turned back, the next line is upright again.
    const Printed back(Init +
                       "\x1b{\x01"
                       "Ab1\n\x1b{\x00"
                       "Ab1\n"s);
    EXPECT_EQ(back.Bounds(30, 60).left, upright.Bounds().left);
    EXPECT_EQ(back.DotsIn(30, 60), upright.DotsIn(0, 30));
}

// Where the printer stopped and went on: a dashed line across the paper between what printed
// before and after, with its words under it.
TEST(MarkTest, ADashedLineAndItsTextGoBetweenTheLines) {
    PictureRenderer renderer(Dots80mm);
    const auto apply = [&](const std::string& stream) {
        for (const escpos::Command& command : escpos::DecodeAll(AsBytes(stream)))
            renderer.Apply(command);
    };
    apply("before\n");
    const int markTop = renderer.FedRows();
    renderer.Mark("stopped: paper out");
    const int markBottom = renderer.FedRows();
    apply("after\n");
    renderer.Finish();

    const auto dashedRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            int runs = 0;
            for (int x = 0; x < Dots80mm; ++x)
                if (renderer.Canvas().At(x, y) && (x == 0 || !renderer.Canvas().At(x - 1, y)))
                    ++runs;
            if (runs == Dots80mm / 12) ++rows;
        }
        return rows;
    };
    EXPECT_EQ(dashedRows(markTop, markBottom), 2);
    EXPECT_EQ(dashedRows(0, markTop), 0);
    EXPECT_EQ(dashedRows(markBottom, renderer.FedRows()), 0);
    // The words take a line of their own, and "after" comes under them.
    int textDots = 0;
    for (int y = markTop + 10; y < markBottom; ++y)
        for (int x = 0; x < Dots80mm; ++x) textDots += renderer.Canvas().At(x, y) ? 1 : 0;
    EXPECT_GT(textDots, 200);
    EXPECT_GE(markBottom - markTop, 30 + 10);
    EXPECT_GT(renderer.FedRows(), markBottom);
}

}  // namespace
}  // namespace mox::picture::test
