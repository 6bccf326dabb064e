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

std::vector<std::u32string> LayOutRow(const std::vector<TableColumn>& columns,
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
    std::vector<std::u32string> lines(height);
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) lines[row] += U' ';
            const std::u32string_view piece =
                row < wrapped[i].size() ? wrapped[i][row] : std::u32string_view{};
            lines[row] += Aligned(piece, columns[i].width, columns[i].alignment, wide);
        }
    }
    return lines;
}

}  // namespace mox::receipt
