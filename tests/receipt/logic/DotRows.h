#pragma once
// A bitmap written as rows of '#' (black) and '.' (white).

#include <string>
#include <vector>

#include "receipt/ImageCommands.h"

namespace mox::receipt {

inline DotBitmap FromRows(const std::vector<std::string>& rows) {
    DotBitmap bitmap{static_cast<std::uint32_t>(rows.front().size()),
                     static_cast<std::uint32_t>(rows.size()),
                     {}};
    for (const std::string& row : rows)
        for (char c : row) bitmap.dots.push_back(c == '#' ? 1 : 0);
    return bitmap;
}

}  // namespace mox::receipt
