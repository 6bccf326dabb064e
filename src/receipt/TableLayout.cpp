#include "receipt/TableLayout.h"

#include <algorithm>

#include "receipt/LineWrapping.h"

namespace mox::receipt {

std::uint32_t TableWidth(const std::vector<TableColumn>& columns) {
    std::uint32_t width = 0;
    for (const TableColumn& column : columns) width += column.width;
    return columns.empty() ? 0 : width + static_cast<std::uint32_t>(columns.size() - 1);
}

std::string Aligned(const std::string& text, std::uint32_t width, Alignment alignment) {
    const std::size_t room = width > text.size() ? width - text.size() : 0;
    std::size_t before = 0;
    if (alignment == Alignment::Right) before = room;
    if (alignment == Alignment::Centre) before = room / 2;
    return std::string(before, ' ') + text + std::string(room - before, ' ');
}

std::vector<std::string> LayOutRow(const std::vector<TableColumn>& columns,
                                   const std::vector<std::string>& cells) {
    std::vector<std::vector<std::string>> wrapped;
    std::size_t height = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        wrapped.push_back(WrapWords(cells[i], columns[i].width));
        height = std::max(height, wrapped.back().size());
    }
    std::vector<std::string> lines(height);
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) lines[row] += ' ';
            const std::string& piece = row < wrapped[i].size() ? wrapped[i][row] : std::string{};
            lines[row] += Aligned(piece, columns[i].width, columns[i].alignment);
        }
    }
    return lines;
}

}  // namespace mox::receipt
