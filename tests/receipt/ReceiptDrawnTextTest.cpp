// Text no code table holds, and Hebrew and Arabic, drawn: the job read back as the printer
// would take it, its ESC * bands decoded to dots.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MoxReceipt.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::string_literals;

// A band's dots, row by row, '#' black.
using Band = std::vector<std::string>;

// What a line's bytes are to the printer: text, an inline ESC * 33 band, an alignment, a
// table switch, a picture (GS v 0), the line's end.
struct Piece {
    std::string kind;
    std::string text;
    Band band;
};

constexpr std::size_t BandRows = 24;

Band DecodeBitImage(const std::string& job, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(job.at(i)); };
    const std::size_t width = byte(at + 3) | byte(at + 4) << 8;
    at += 5;
    EXPECT_LE(at + width * 3, job.size()) << "the band runs past the job";
    Band band(BandRows, std::string(width, '.'));
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t row = 0; row < BandRows; ++row)
            if (byte(at + x * 3 + row / 8) & (0x80 >> (row % 8))) band[row][x] = '#';
    at += width * 3;
    return band;
}

// The job after its start (ESC @ ESC t n) in pieces; a GS v 0 picture is one piece whose
// text is its height in rows.
std::vector<Piece> Pieces(const std::string& job) {
    std::vector<Piece> pieces;
    const auto text = [&](char c) {
        if (pieces.empty() || pieces.back().kind != "text") pieces.push_back({"text", "", {}});
        pieces.back().text += c;
    };
    std::size_t at = 5;
    while (at < job.size()) {
        if (job.compare(at, 3, "\x1b*\x21") == 0) {
            pieces.push_back({"band", "", DecodeBitImage(job, at)});
        } else if (job.compare(at, 2,
                               "\x1b"
                               "a") == 0) {
            pieces.push_back({"align", std::to_string(job.at(at + 2)), {}});
            at += 3;
        } else if (job.compare(at, 2, "\x1bt") == 0) {
            at += 3;
        } else if (job.compare(at, 4, "\x1dv0\x00"s) == 0) {
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(job.at(i)); };
            const std::size_t rowBytes = byte(at + 4) | byte(at + 5) << 8;
            const std::size_t rows = byte(at + 6) | byte(at + 7) << 8;
            pieces.push_back({"picture", std::to_string(rows), {}});
            at += 8 + rowBytes * rows;
        } else if (job.compare(at, 2, "\x1d!") == 0) {
            at += 3;
        } else if (job[at] == '\n') {
            pieces.push_back({"end", "", {}});
            ++at;
        } else {
            text(job[at++]);
        }
    }
    return pieces;
}

std::string Kinds(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& piece : pieces) {
        if (!out.empty()) out += ' ';
        out += piece.kind;
        if (!piece.text.empty()) out += "(" + piece.text + ")";
    }
    return out;
}

bool HasInk(const Band& band) {
    return std::any_of(band.begin(), band.end(),
                       [](const std::string& row) { return row.find('#') != std::string::npos; });
}

std::vector<Piece> PiecesOf(const char* profile, const char* utf8, int32_t expectedResult = 0) {
    Builder builder(profile);
    EXPECT_EQ(MoxReceiptAddText(builder, utf8), expectedResult) << MoxReceiptLastError(builder);
    return Pieces(JobBytes(builder));
}

// The band that one line holding only `utf8` gets.
Band BandOf(const char* utf8) {
    const std::vector<Piece> pieces = PiecesOf(nullptr, utf8);
    const auto band = std::find_if(pieces.begin(), pieces.end(),
                                   [](const Piece& piece) { return piece.kind == "band"; });
    EXPECT_NE(band, pieces.end()) << utf8 << ": " << Kinds(pieces);
    return band == pieces.end() ? Band{} : band->band;
}

Band SideBySide(const std::vector<Band>& bands) {
    Band out(BandRows);
    for (const Band& band : bands)
        for (std::size_t row = 0; row < BandRows; ++row) out[row] += band.at(row);
    return out;
}

struct DrawnCase {
    const char* name;
    const char* profile;
    const char* utf8;
    // The pieces in order, as Kinds writes them.
    const char* kinds;
};

void PrintTo(const DrawnCase& row, std::ostream* out) {
    *out << row.name;
}

class DrawnLine : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnLine, TextAndBandsInOrderOnOneLine) {
    const std::vector<Piece> pieces = PiecesOf(GetParam().profile, GetParam().utf8);
    EXPECT_EQ(Kinds(pieces), GetParam().kinds);
    for (const Piece& piece : pieces) {
        if (piece.kind == "band") {
            EXPECT_TRUE(HasInk(piece.band)) << "an empty band";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DrawnLine,
    ::testing::Values(
        DrawnCase{"SmileBetweenLatin", nullptr, "Hi \xe2\x98\xba ok",
                  "text(Hi ) band text( ok) end"},
        DrawnCase{"DevanagariAfterLatin", nullptr,
                  "ok \xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
                  "text(ok ) band end"},
        DrawnCase{"HebrewRightAligned", nullptr, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                  "align(2) band end"},
        DrawnCase{"ArabicRightAligned", nullptr, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",
                  "align(2) band end"},
        // Tables hold Hebrew here (CP862), and it is drawn all the same: printed from a table
        // it would come out backwards.
        DrawnCase{"HebrewDrawnThoughATableHoldsIt", VirtualProfile,
                  "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "align(2) band end"},
        // The digits read left to right at the line's left, as text; the word after them.
        DrawnCase{"DigitsInHebrewStayText", nullptr, "\xd7\x9e\xd7\x97\xd7\x99\xd7\xa8 50",
                  "align(2) text(50) band end"},
        DrawnCase{"HebrewInALatinLineKeepsItsAlignment", nullptr,
                  "Total \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d ok", "text(Total ) band text( ok) end"},
        // A number after Hebrew reads with it: it goes to the Hebrew's left.
        DrawnCase{"NumberAfterHebrewGoesToItsLeft", nullptr,
                  "Total \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 5", "text(Total 5) band end"},
        // This printer's tables have Σ (CP437) but not λ or κ.
        DrawnCase{"GreekWithoutATableIsDrawn", FewTablesProfile, "\xce\xa3\xce\xbb\xce\xba",
                  "text(\xe4) band end"},
        DrawnCase{"LinesEachDrawnAndBackToTheAlignment", nullptr,
                  "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\nok",
                  "align(2) band end align(0) text(ok) end"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text every table holds comes out as it did before drawing: drawing on or off, the same bytes.
TEST(DrawnText, TextTheTablesHoldIsNotDrawn) {
    for (const char* text :
         {"Caf\xc3\xa9 4,50 \xe2\x82\xac", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
          "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"}) {
        Builder drawing, notDrawing;
        ASSERT_EQ(MoxReceiptSetTextDrawing(notDrawing, 0), MOX_RECEIPT_OK);
        EXPECT_EQ(MoxReceiptAddText(drawing, text), 0);
        EXPECT_EQ(MoxReceiptAddText(notDrawing, text), 0);
        EXPECT_EQ(Hex(JobBytes(drawing)), Hex(JobBytes(notDrawing))) << text;
    }
}

TEST(DrawnText, BandIsTheLineHeightAndAsWideAsItsWidthSays) {
    const Band smile = BandOf("\xe2\x98\xba");
    ASSERT_EQ(smile.size(), BandRows);
    // Drawn alone and between text, the same dots: the width read from nL nH held exactly them.
    const std::vector<Piece> pieces = PiecesOf(nullptr, "a \xe2\x98\xba b");
    ASSERT_EQ(Kinds(pieces), "text(a ) band text( b) end");
    EXPECT_EQ(pieces[1].band, smile);
    EXPECT_GT(smile.front().size(), 4u);
}

TEST(DrawnText, ArabicIsShaped) {
    const Band word = BandOf("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
    // Its letters alone, placed right to left as the word reads: م ا ل س from the left.
    const Band letters = SideBySide(
        {BandOf("\xd9\x85"), BandOf("\xd8\xa7"), BandOf("\xd9\x84"), BandOf("\xd8\xb3")});
    ASSERT_TRUE(HasInk(word));
    EXPECT_NE(word, letters) << "joined letters take other forms than alone";
}

TEST(DrawnText, HebrewIsInVisualOrder) {
    const Band alef = BandOf("\xd7\x90"), bet = BandOf("\xd7\x91"), gimel = BandOf("\xd7\x92");
    EXPECT_EQ(BandOf("\xd7\x90\xd7\x91\xd7\x92"), SideBySide({gimel, bet, alef}));
    EXPECT_NE(BandOf("\xd7\x90\xd7\x91\xd7\x92"), SideBySide({alef, bet, gimel}));
}

// Drawn, a Hangul syllable is as wide as two of the printer's characters: wrapped by one column
// each, 30 of them would make a band past the paper's edge, where the printer drops it.
TEST(DrawnText, WideDrawnCharactersWrapAtTwoColumnsEach) {
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xed\x95\x9c";  // U+D55C
    const std::vector<Piece> pieces = PiecesOf(nullptr, thirty.c_str());
    ASSERT_EQ(Kinds(pieces), "band end band end");
    constexpr std::size_t GenericPrintWidthDots = 512;
    for (const std::size_t i : {0, 2}) EXPECT_LE(pieces[i].band[0].size(), GenericPrintWidthDots);
    // 42 columns hold 21 of them, so the second line has the other 9.
    EXPECT_GT(pieces[0].band[0].size(), 2 * pieces[2].band[0].size());
}

TEST(DrawnText, MagnifiedLineIsOnePictureOfItsHeight) {
    Builder builder;
    ASSERT_EQ(MoxReceiptSetSize(builder, 2, 2), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptAddText(builder, "Hi \xe2\x98\xba"), 0);
    EXPECT_EQ(Kinds(Pieces(JobBytes(builder))), "picture(48)");
}

struct OffCase {
    const char* name;
    // Between creating and the text: off, or off then Reset (which turns it on again).
    bool reset;
    const char* kinds;
    int32_t replaced;
};

void PrintTo(const OffCase& row, std::ostream* out) {
    *out << row.name;
}

class DrawingSwitch : public ::testing::TestWithParam<OffCase> {};

TEST_P(DrawingSwitch, OffPrintsQuestionMarksAndCountsThem) {
    Builder builder;
    ASSERT_EQ(MoxReceiptSetTextDrawing(builder, 0), MOX_RECEIPT_OK);
    if (GetParam().reset) {
        ASSERT_EQ(MoxReceiptReset(builder), MOX_RECEIPT_OK);
    }
    EXPECT_EQ(MoxReceiptAddText(builder, "Hi \xe2\x98\xba \xe0\xa4\xa8\xe0\xa4\xae"),
              GetParam().replaced);
    EXPECT_EQ(Kinds(Pieces(JobBytes(builder))), GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(Switch, DrawingSwitch,
                         ::testing::Values(OffCase{"Off", false,
                                                   "text(Hi ? ?"
                                                   "?) end",
                                                   3},
                                           OffCase{"OnAgainAfterReset", true,
                                                   "text(Hi ) band text( ) band end", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnText, SwitchTakesOnlyZeroOrOne) {
    Builder builder;
    EXPECT_EQ(MoxReceiptSetTextDrawing(builder, 2), MOX_RECEIPT_BAD_VALUE);
    EXPECT_STRNE(MoxReceiptLastError(builder), "");
    EXPECT_EQ(MoxReceiptSetTextDrawing(nullptr, 1), MOX_RECEIPT_NO_BUILDER);
}

TEST(DrawnText, ControlCharactersInADrawnLineAreCounted) {
    EXPECT_EQ(Kinds(PiecesOf(nullptr, "a\t\xe2\x98\xba", 1)), "text(a?) band end");
}

// Table rows with drawn cells: the columns stay in the caller's order, each drawn cell takes its
// column's width in dots, so text after it starts where the column does.
constexpr std::size_t ColumnDots = 12;
const char* const Shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
const char* const Toda = "\xd7\xaa\xd7\x95\xd7\x93\xd7\x94";

// Where each piece of the row's first line starts, in dots from the line's left.
struct Placed {
    Piece piece;
    std::size_t left;
    std::size_t right;
};

std::vector<Placed> RowLine(const std::vector<const char*>& cells, std::vector<uint32_t> widths,
                            std::vector<int32_t> alignments) {
    Builder builder;
    EXPECT_EQ(MoxReceiptSetColumns(builder, static_cast<uint32_t>(widths.size()), widths.data(),
                                   alignments.data()),
              MOX_RECEIPT_OK);
    EXPECT_EQ(MoxReceiptAddRow(builder, cells.data()), 0) << MoxReceiptLastError(builder);
    std::vector<Placed> placed;
    std::size_t at = 0;
    for (const Piece& piece : Pieces(JobBytes(builder))) {
        if (piece.kind == "end") break;
        const std::size_t width = piece.kind == "text"   ? piece.text.size() * ColumnDots
                                  : piece.kind == "band" ? piece.band.front().size()
                                                         : 0;
        placed.push_back({piece, at, at + width});
        at += width;
    }
    return placed;
}

// The dots from the line's left where `text` starts and ends within the row's text.
std::pair<std::size_t, std::size_t> TextAt(const std::vector<Placed>& line,
                                           const std::string& text) {
    for (const Placed& placed : line) {
        const std::size_t found = placed.piece.text.find(text);
        if (placed.piece.kind == "text" && found != std::string::npos) {
            const std::size_t left = placed.left + found * ColumnDots;
            return {left, left + text.size() * ColumnDots};
        }
    }
    ADD_FAILURE() << text << " is not in the row";
    return {};
}

std::size_t LineEnd(const std::vector<Placed>& line) {
    return line.empty() ? 0 : line.back().right;
}

struct RowCase {
    const char* name;
    std::vector<const char*> cells;
    std::vector<int32_t> alignments;
    // The Latin text in the row, and where it must start and end in columns of the line.
    const char* latin;
    std::size_t startColumn;
    std::size_t endColumn;
};

void PrintTo(const RowCase& row, std::ostream* out) {
    *out << row.name;
}

class DrawnRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(DrawnRow, LatinCellStaysInItsColumn) {
    const RowCase& row = GetParam();
    const std::vector<Placed> line = RowLine(row.cells, {20, 8}, row.alignments);
    ASSERT_FALSE(line.empty());
    for (const Placed& placed : line) {
        EXPECT_NE(placed.piece.kind, "align") << "no alignment of its own for the row";
    }
    const auto [left, right] = TextAt(line, row.latin);
    EXPECT_EQ(left, row.startColumn * ColumnDots);
    EXPECT_EQ(right, row.endColumn * ColumnDots);
    EXPECT_EQ(LineEnd(line), 29 * ColumnDots) << "the row is as wide as its columns";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DrawnRow,
    ::testing::Values(RowCase{"HebrewThenPriceLeft", {Shalom, "12.50"}, {0, 0}, "12.50", 21, 26},
                      RowCase{"HebrewThenPriceRight", {Shalom, "12.50"}, {0, 2}, "12.50", 24, 29},
                      RowCase{"HebrewRightThenPrice", {Shalom, "12.50"}, {2, 1}, "12.50", 22, 27},
                      RowCase{"SmileThenWord", {"a \xe2\x98\xba b", "ok"}, {1, 0}, "ok", 21, 23},
                      RowCase{"PriceThenHebrew", {"12.50", Shalom}, {2, 0}, "12.50", 15, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether inner's dots stand somewhere in outer, row for row.
bool Holds(const Band& outer, const Band& inner) {
    const std::size_t width = inner.front().size();
    for (std::size_t x = 0; x + width <= outer.front().size(); ++x) {
        bool all = true;
        for (std::size_t row = 0; row < BandRows && all; ++row)
            all = outer[row].compare(x, width, inner[row]) == 0;
        if (all) return true;
    }
    return false;
}

TEST(DrawnRow, TwoHebrewCellsKeepTheirOrder) {
    const std::vector<Placed> line = RowLine({Shalom, Toda}, {20, 8}, {0, 0});
    std::vector<Placed> bands;
    for (const Placed& placed : line) {
        if (placed.piece.kind == "band" && HasInk(placed.piece.band)) bands.push_back(placed);
    }
    ASSERT_EQ(bands.size(), 2u) << "one band of ink a cell";
    EXPECT_LT(bands[0].left, 20 * ColumnDots) << "the first cell's word in the first column";
    EXPECT_GE(bands[1].left, 21 * ColumnDots) << "the second cell's word in the second column";
    EXPECT_TRUE(Holds(bands[0].piece.band, BandOf(Shalom)));
    EXPECT_TRUE(Holds(bands[1].piece.band, BandOf(Toda)));
}

TEST(DrawnRow, DrawnCellWiderThanItsColumnIsCutToIt) {
    ASSERT_GT(BandOf("\xe2\x98\xba").front().size(), ColumnDots);
    const std::vector<Placed> line = RowLine({"\xe2\x98\xba", "ok"}, {1, 8}, {0, 0});
    const auto [left, right] = TextAt(line, "ok");
    EXPECT_EQ(left, 2 * ColumnDots);
    EXPECT_EQ(right, 4 * ColumnDots);
    EXPECT_EQ(LineEnd(line), 10 * ColumnDots);
}

}  // namespace
}  // namespace mox::receipt::test
