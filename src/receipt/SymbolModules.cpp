#include "receipt/SymbolModules.h"

namespace mox::receipt {

DotBitmap DrawModules(const ModuleGrid& grid, std::uint32_t moduleWidth, std::uint32_t moduleHeight,
                      std::uint32_t quietX, std::uint32_t quietY) {
    DotBitmap bitmap;
    bitmap.width = (grid.width + 2 * quietX) * moduleWidth;
    bitmap.height = (grid.height + 2 * quietY) * moduleHeight;
    bitmap.dots.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);
    for (std::uint32_t y = 0; y < grid.height; ++y) {
        for (std::uint32_t x = 0; x < grid.width; ++x) {
            if (!grid.At(x, y)) continue;
            const std::uint32_t left = (x + quietX) * moduleWidth;
            const std::uint32_t top = (y + quietY) * moduleHeight;
            for (std::uint32_t row = top; row < top + moduleHeight; ++row) {
                std::fill_n(bitmap.dots.begin() + row * bitmap.width + left, moduleWidth, 1);
            }
        }
    }
    return bitmap;
}

}  // namespace mox::receipt
