#pragma once
// A receipt as lines of character cells, the way a terminal can show it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mox::escpos {

// Style bits of a cell.
inline constexpr std::uint8_t Bold = 1;
inline constexpr std::uint8_t Underlined = 2;
inline constexpr std::uint8_t Reversed = 4;
// Not printed matter: the bytes of a command the printer did not understand.
inline constexpr std::uint8_t Marker = 8;

// One character in UTF-8, held in the cell itself: a receipt of many cells allocates none of
// them one by one.
class Glyph {
  public:
    // The longest character in UTF-8.
    static constexpr std::size_t Capacity = 4;

    constexpr Glyph() = default;
    // Text longer than the room keeps the whole characters that fit.
    constexpr Glyph(std::string_view utf8) : size_(Fitting(utf8)) {
        std::copy_n(utf8.begin(), size_, bytes_.begin());
    }
    constexpr Glyph(const char* utf8) : Glyph(std::string_view(utf8)) {}
    constexpr explicit Glyph(char c) : bytes_{c}, size_(1) {}
    // In place, without a whole glyph copied over this one.
    constexpr Glyph& operator=(char c) {
        bytes_[0] = c;
        size_ = 1;
        return *this;
    }

    constexpr std::string_view View() const { return {bytes_.data(), size_}; }
    constexpr operator std::string_view() const { return View(); }
    constexpr bool operator==(std::string_view other) const { return View() == other; }

  private:
    static constexpr std::uint8_t Fitting(std::string_view utf8) {
        if (utf8.size() <= Capacity) return static_cast<std::uint8_t>(utf8.size());
        std::size_t size = Capacity;
        while (size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80) --size;
        return static_cast<std::uint8_t>(size);
    }

    std::array<char, Capacity> bytes_{};
    std::uint8_t size_ = 0;
};

struct Cell {
    Glyph glyph;
    std::uint8_t style = 0;
    // Columns taken: the character's width magnification, twice that for a double-byte
    // character.
    std::uint8_t width = 1;
    // Columns the glyph itself fills on a terminal: 2 for a double-byte character.
    std::uint8_t glyphColumns = 1;
};

// Lines of cells are made and copied in bulk: a cell stays plain data.
static_assert(std::is_trivially_copyable_v<Cell>);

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
