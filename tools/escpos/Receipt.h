#pragma once
// A receipt as lines of character cells, the way a terminal can show it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::escpos {

// Style bits of a cell.
inline constexpr std::uint8_t Bold = 1;
inline constexpr std::uint8_t Underlined = 2;
inline constexpr std::uint8_t Reversed = 4;
// Not printed matter: the bytes of a command the printer did not understand.
inline constexpr std::uint8_t Marker = 8;

struct Cell {
    std::string glyph;  // UTF-8, one character
    std::uint8_t style = 0;
    // Columns taken: the character's width magnification, twice that for a double-byte
    // character.
    std::uint8_t width = 1;
    // Columns the glyph itself fills on a terminal: 2 for a double-byte character.
    std::uint8_t glyphColumns = 1;
};

enum class LineKind : std::uint8_t {
    Text,
    Cut,
    // The frame and labels of an image, barcode or 2D code.
    Box,
    // Something the printer did that leaves no print, such as a drawer pulse.
    Note,
};

struct ReceiptLine {
    LineKind kind = LineKind::Text;
    std::vector<Cell> cells;
    // The rest of the printed line before it: Font B fits more characters on the paper than the
    // text view has columns, so such a line goes on over the next.
    bool continued = false;

    // The glyphs, each cell padded to its width (a glyph of two columns counts as two), without
    // trailing blanks.
    std::string Text() const;
    // One character per column of Text(): '.' for a plain column, else the hexadecimal digit
    // of its style bits.
    std::string Styles() const;
};

// Rows of at most `width` characters, broken at blanks where a word would not fit.
std::vector<std::string> WrapAtBlanks(const std::string& text, std::size_t width);

// One cell per character of ASCII text.
std::vector<Cell> AsciiCells(std::string_view text, std::uint8_t style = 0);

}  // namespace mox::escpos
