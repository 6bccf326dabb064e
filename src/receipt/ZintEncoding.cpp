#include "receipt/ZintEncoding.h"

#include <zint.h>

#include <memory>

#include "MoxReceipt.h"

namespace mox::receipt {

SymbolResult<ZintSymbol> EncodeWithZint(const ZintRequest& request) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          ZBarcode_Delete);
    if (!symbol) return SymbolFailure{MOX_RECEIPT_NO_MEMORY, "out of memory"};
    symbol->symbology = request.symbology;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = request.option1;
    symbol->option_2 = request.option2;
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.data.data());
    const int result = ZBarcode_Encode(symbol.get(), bytes, static_cast<int>(request.data.size()));
    if (result == ZINT_ERROR_MEMORY) return SymbolFailure{MOX_RECEIPT_NO_MEMORY, "out of memory"};
    if (result >= ZINT_ERROR) {
        return SymbolFailure{
            result == ZINT_ERROR_TOO_LONG ? MOX_RECEIPT_TOO_LONG : MOX_RECEIPT_BAD_DATA,
            symbol->errtxt};
    }
    ZintSymbol encoded;
    encoded.grid.width = static_cast<std::uint32_t>(symbol->width);
    encoded.grid.height = static_cast<std::uint32_t>(symbol->rows);
    encoded.grid.modules.resize(static_cast<std::size_t>(symbol->width) * symbol->rows);
    // zint keeps each row's modules as bits, the lowest bit first.
    for (int y = 0; y < symbol->rows; ++y) {
        for (int x = 0; x < symbol->width; ++x) {
            encoded.grid.modules[y * symbol->width + x] =
                (symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1;
        }
    }
    encoded.text = reinterpret_cast<const char*>(symbol->text);
    return encoded;
}

}  // namespace mox::receipt
