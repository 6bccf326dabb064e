#include "picture/SymbolDrawing.h"

#include <zint.h>

#include <algorithm>
#include <string>

#include "picture/ZintSymbol.h"

namespace mox::picture {
namespace {

enum SymbolType : std::uint8_t { Pdf417 = 48, Aztec = 53, DataMatrix = 54 };

}  // namespace

std::optional<SymbolModules> EncodeSymbol(std::uint8_t cn, std::span<const std::uint8_t> data,
                                          const escpos::PrintSettings& settings) {
    const std::string text(data.begin(), data.end());
    const auto option = [&](std::uint8_t fn, int fallback, int low, int high, int index = 0) {
        return std::clamp(settings.SymbolOption(cn, fn, fallback, index), low, high);
    };
    switch (cn) {
        case Pdf417: {
            // Columns (A, 0 for as many as needed), module width (C), row height in module
            // widths (D), error correction level (E: 48, then 48 + level), truncated (F).
            const int width = option('C', 3, 2, 8);
            const int level =
                settings.SymbolOption(cn, 'E', 0) == 48 ? option('E', 49, 48, 56, 1) - 48 : -1;
            const bool truncated = settings.SymbolOption(cn, 'F', 0) == 1;
            const auto symbol = EncodeWithZint({truncated ? BARCODE_PDF417COMP : BARCODE_PDF417,
                                                text, DATA_MODE, level, option('A', 0, 0, 30)});
            if (!symbol) return std::nullopt;
            return SymbolModules{symbol->modules, width, width * option('D', 3, 2, 8)};
        }
        case Aztec:
        case DataMatrix: {
            // Module size (C); a DataMatrix is square unless its type (B) asks for a rectangle.
            const int module = option('C', 3, 2, 16);
            const bool rectangle = settings.SymbolOption(cn, 'B', 48) == 49;
            const auto symbol =
                EncodeWithZint({cn == Aztec ? BARCODE_AZTEC : BARCODE_DATAMATRIX, text, DATA_MODE,
                                -1, 0, cn == DataMatrix && !rectangle ? DM_SQUARE : 0});
            if (!symbol) return std::nullopt;
            return SymbolModules{symbol->modules, module, module};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace mox::picture
