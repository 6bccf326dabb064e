/*
 * Turns a line of cells into text and a string of style marks, and plain text into cells or rows.
 * Text and Styles both cut the line with ShownCells, so they stop at the same cell.
 */
#include "escpos/Receipt.h"

namespace mox::escpos {
namespace {

// Columns up to and including the last cell that shows something.
std::size_t ShownCells(const std::vector<Cell>& cells) {
    // A blank with a style, such as a reversed one, counts as shown.
    std::size_t shown = cells.size();
    while (shown > 0 && cells[shown - 1].glyph == " " && cells[shown - 1].style == 0) --shown;
    return shown;
}

}  // namespace

std::string ReceiptLine::Text() const {
    std::string text;
    const std::size_t shown = ShownCells(cells);
    for (std::size_t i = 0; i < shown; ++i) {
        text += cells[i].glyph;
        // A double-width A gets one blank after it (2 - 1). The width must not be below
        // glyphColumns, as the difference becomes an unsigned count.
        if (i + 1 < shown) text.append(cells[i].width - cells[i].glyphColumns, ' ');
    }
    return text;
}

std::string ReceiptLine::Styles() const {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string styles;
    const std::size_t shown = ShownCells(cells);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint8_t style = cells[i].style;
        const char mark = style == 0 ? '.' : Digits[style & 0xF];
        styles.append(i + 1 < shown ? cells[i].width : 1, mark);
    }
    return styles;
}

std::vector<Cell> AsciiCells(std::string_view text, std::uint8_t style) {
    std::vector<Cell> cells;
    cells.reserve(text.size());
    for (const char c : text) cells.push_back(Cell{Glyph(c), style});
    return cells;
}

std::vector<std::string> WrapAtBlanks(const std::string& text, std::size_t width) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        // The width must be at least 1, or the loop would never advance.
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size()) {
            // The search includes the character at end, so a word that exactly fills the row stays
            // whole: "hello world" at width 5 gives "hello" and "world". A word longer than the
            // row is split at the width.
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        rows.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return rows;
}

}  // namespace mox::escpos
