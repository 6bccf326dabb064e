#include "receipt/TableLayout.h"

#include <algorithm>

namespace mox::receipt {

std::uint32_t TableWidth(const std::vector<TableColumn>& columns) {
    std::uint32_t width = 0;
    for (const TableColumn& column : columns) width += column.width;
    return columns.empty() ? 0 : width + static_cast<std::uint32_t>(columns.size() - 1);
}

std::u32string Aligned(std::u32string_view text, std::uint32_t width, Alignment alignment,
                       const WideCharacters& wide) {
    const std::size_t columns = ColumnsOf(text, wide);
    const std::size_t room = width > columns ? width - columns : 0;
    std::size_t before = 0;
    if (alignment == Alignment::Right) before = room;
    if (alignment == Alignment::Centre) before = room / 2;
    std::u32string out(before, U' ');
    out += text;
    out.append(room - before, U' ');
    return out;
}

std::vector<std::vector<std::u32string>> WrapRow(const std::vector<TableColumn>& columns,
                                                 const std::vector<std::u32string>& cells,
                                                 const WideCharacters& wide) {
    std::vector<std::u32string> withoutReturns(columns.size());
    std::vector<std::vector<std::u32string_view>> wrapped;
    std::size_t height = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        wrapped.push_back(
            WrapWords(WithoutReturns(cells[i], withoutReturns[i]), columns[i].width, wide));
        height = std::max(height, wrapped.back().size());
    }
    std::vector<std::vector<std::u32string>> lines(height,
                                                   std::vector<std::u32string>(columns.size()));
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (row < wrapped[i].size()) lines[row][i] = wrapped[i][row];
    return lines;
}

std::u32string RowLine(const std::vector<TableColumn>& columns,
                       const std::vector<std::u32string>& pieces, const WideCharacters& wide) {
    std::u32string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += U' ';
        line += Aligned(pieces[i], columns[i].width, columns[i].alignment, wide);
    }
    return line;
}

std::vector<std::u32string> LayOutRow(const std::vector<TableColumn>& columns,
                                      const std::vector<std::u32string>& cells,
                                      const WideCharacters& wide) {
    std::vector<std::u32string> lines;
    for (const std::vector<std::u32string>& pieces : WrapRow(columns, cells, wide))
        lines.push_back(RowLine(columns, pieces, wide));
    return lines;
}

}  // namespace mox::receipt
