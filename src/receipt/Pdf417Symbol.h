#pragma once
// PDF417 symbols: the printer's own commands, and the modules zint makes of the data for a
// printer without them and to tell whether the data fit.

#include <cstdint>
#include <string>
#include <string_view>

#include "receipt/SymbolModules.h"

namespace mox::receipt {

// The light margin round a PDF417 symbol, in modules.
inline constexpr std::uint32_t Pdf417QuietModules = 2;
// A row is this many modules high.
inline constexpr std::uint32_t Pdf417RowHeightModules = 3;

// Columns and rows chosen by the printer, module width, row height, error correction level
// (0 to 8), the data stored, printed.
std::string Pdf417Commands(std::string_view data, std::uint32_t moduleDots,
                           std::uint32_t errorLevel);

// A row's modules per row of the symbol; columns 0 lets zint choose them. MOX_RECEIPT_TOO_LONG
// when no symbol of that level holds the data.
SymbolResult<ModuleGrid> Pdf417Modules(std::string_view data, std::uint32_t errorLevel,
                                       std::uint32_t columns = 0);

// The most data columns whose symbol is no wider than widthModules; 0 when not even one fits.
std::uint32_t Pdf417ColumnsWithin(std::uint32_t widthModules);

}  // namespace mox::receipt
