#include "picture/SymbolDrawing.h"

#include <zint.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "picture/ZintSymbol.h"

namespace mox::picture {
namespace {

enum SymbolType : std::uint8_t { Pdf417 = 48, MaxiCode = 50, Aztec = 53, DataMatrix = 54 };

// zint's drawing at this scale is about the inch a MaxiCode measures, at 203 dpi.
constexpr float MaxiCodeScale = 0.7F;
constexpr char GroupSeparator = '\x1d';

// Modes 2 and 3 carry a postal code, a country and a class of service before the rest, each
// field ended by GS, after the header "[)>" RS "01" GS and two digits of a year when there is
// one. Nothing when the data does not start so.
struct PostalRequest {
    ZintRequest request;
    std::string primary;
};
std::optional<PostalRequest> PostalMaxiCode(std::string text, int mode) {
    ZintRequest request{BARCODE_MAXICODE, {}, DATA_MODE, mode, 0, 0};
    static constexpr std::string_view Header =
        "[)>\x1e"
        "01\x1d";
    if (text.starts_with(Header) && text.size() >= Header.size() + 2 &&
        std::isdigit(static_cast<unsigned char>(text[Header.size()])) &&
        std::isdigit(static_cast<unsigned char>(text[Header.size() + 1]))) {
        // zint writes the header back, told its year.
        request.option2 = std::stoi(text.substr(Header.size(), 2)) + 1;
        text.erase(0, Header.size() + 2);
    }
    std::string fields[3];
    for (std::string& field : fields) {
        const std::size_t end = text.find(GroupSeparator);
        if (end == std::string::npos) return std::nullopt;
        field = text.substr(0, end);
        text.erase(0, end + 1);
    }
    request.data = text.empty() ? std::string(1, ' ') : text;
    return PostalRequest{request, fields[0] + fields[1] + fields[2]};
}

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
        case MaxiCode: {
            // Mode (A): 50 to 54 for modes 2 to 6.
            const int mode = option('A', 50, 50, 54) - 48;
            const auto request =
                mode <= 3 ? PostalMaxiCode(text, mode)
                          : PostalRequest{{BARCODE_MAXICODE, text, DATA_MODE, mode, 0, 0}, {}};
            if (!request) return std::nullopt;
            auto drawn = DrawWithZint(request->request, MaxiCodeScale, request->primary);
            if (!drawn) return std::nullopt;
            return SymbolModules{std::move(*drawn), 1, 1};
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
