#pragma once
// What the symbol encoders share: a symbol's modules, why one cannot be made, and the modules
// drawn as dots for the image commands.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "receipt/ImageCommands.h"

namespace mox::receipt {

// One byte a module, 1 for dark, row after row.
struct ModuleGrid {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> modules;

    bool At(std::uint32_t x, std::uint32_t y) const { return modules[y * width + x] != 0; }
};

// A MoxReceipt.h code and the words for it.
struct SymbolFailure {
    std::int32_t code;
    std::string words;
};

template <typename Value>
using SymbolResult = std::variant<Value, SymbolFailure>;

// Each module moduleWidth x moduleHeight dots, inside a light margin of quietX modules left and
// right and quietY above and below.
DotBitmap DrawModules(const ModuleGrid& grid, std::uint32_t moduleWidth, std::uint32_t moduleHeight,
                      std::uint32_t quietX, std::uint32_t quietY);

}  // namespace mox::receipt
