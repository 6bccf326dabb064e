#pragma once
// A table row laid out in lines of text: each cell wrapped in its column and aligned there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "receipt/LineWrapping.h"

namespace mox::receipt {

enum class Alignment : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

struct TableColumn {
    std::uint32_t width;
    Alignment alignment;
};

// One space stands between neighbouring columns.
std::uint32_t TableWidth(const std::vector<TableColumn>& columns);

// The text padded with spaces to width, placed as alignment says (a centred text that cannot
// sit exactly in the middle sits one space left of it).
std::u32string Aligned(std::u32string_view text, std::uint32_t width, Alignment alignment,
                       const WideCharacters& wide = {});

// The row's cells wrapped in their columns, not yet aligned: for each line of the row, each
// column's piece of it (empty below a shorter cell).
std::vector<std::vector<std::u32string>> WrapRow(const std::vector<TableColumn>& columns,
                                                 const std::vector<std::u32string>& cells,
                                                 const WideCharacters& wide = {});

// One line of a row from its pieces, each aligned in its column: TableWidth columns wide.
std::u32string RowLine(const std::vector<TableColumn>& columns,
                       const std::vector<std::u32string>& pieces, const WideCharacters& wide = {});

// A cell a column, a character one column or as wide says two; the row has as many lines as its
// tallest cell, and every line is TableWidth columns wide.
std::vector<std::u32string> LayOutRow(const std::vector<TableColumn>& columns,
                                      const std::vector<std::u32string>& cells,
                                      const WideCharacters& wide = {});

}  // namespace mox::receipt
