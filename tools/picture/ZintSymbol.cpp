#include "picture/ZintSymbol.h"

#include <zint.h>

#include <memory>

namespace mox::picture {

std::optional<ZintSymbol> EncodeWithZint(const ZintRequest& request) {
    if (request.data.empty()) return std::nullopt;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          ZBarcode_Delete);
    if (!symbol) return std::nullopt;
    symbol->symbology = request.symbology;
    symbol->input_mode = request.inputMode;
    symbol->option_1 = request.option1;
    symbol->option_2 = request.option2;
    symbol->option_3 = request.option3;
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.data.data());
    if (ZBarcode_Encode(symbol.get(), bytes, static_cast<int>(request.data.size())) >= ZINT_ERROR)
        return std::nullopt;
    ZintSymbol encoded{DotImage(symbol->width, symbol->rows),
                       reinterpret_cast<const char*>(symbol->text)};
    // zint keeps each row's modules as bits, the lowest bit first.
    for (int y = 0; y < symbol->rows; ++y)
        for (int x = 0; x < symbol->width; ++x)
            if (((symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0) encoded.modules.Set(x, y);
    return encoded;
}

}  // namespace mox::picture
