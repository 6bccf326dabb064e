/*
 * Turns a request into a zint symbol and copies the result out as dots. Both public functions go
 * through Encoded, which fills in the options, runs the encoder and hands back an owning pointer,
 * null on failure. EncodeWithZint then reads the module bits straight from zint's record, while
 * DrawWithZint has zint paint a bitmap and keeps its dark pixels. The record is freed when either
 * function returns, so the results are copies.
 */
#include "picture/ZintSymbol.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace mox::picture {

namespace {

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Empty when zint refuses the data.
Symbol Encoded(const ZintRequest& request, float scale = 1, const std::string& primary = {}) {
    Symbol none(nullptr, ZBarcode_Delete);
    // The longest text taken is one short of the array, which leaves room for the zero written
    // after it.
    if (request.data.empty() || primary.size() >= sizeof(zint_symbol::primary)) return none;
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return none;
    symbol->symbology = request.symbology;
    symbol->input_mode = request.inputMode;
    symbol->option_1 = request.option1;
    symbol->option_2 = request.option2;
    symbol->option_3 = request.option3;
    symbol->scale = scale;
    std::copy(primary.begin(), primary.end(), symbol->primary);
    symbol->primary[primary.size()] = '\0';
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.data.data());
    // Codes below ZINT_ERROR are warnings, and a symbol encoded with one is still used.
    if (ZBarcode_Encode(symbol.get(), bytes, static_cast<int>(request.data.size())) >= ZINT_ERROR)
        return none;
    return symbol;
}

}  // namespace

std::optional<DotImage> DrawWithZint(const ZintRequest& request, float scale,
                                     const std::string& primary) {
    const Symbol symbol = Encoded(request, scale, primary);
    if (!symbol || ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR || symbol->bitmap == nullptr)
        return std::nullopt;
    // Compared as a sum over the three channels: 255 + 100 + 0 = 355 is below 384 and sets a dot,
    // 128 + 128 + 128 does not.
    constexpr int Dark = 128;
    DotImage drawn(symbol->bitmap_width, symbol->bitmap_height);
    // Three bytes, red green blue, a pixel.
    const unsigned char* pixel = symbol->bitmap;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x, pixel += 3)
            if (pixel[0] + pixel[1] + pixel[2] < 3 * Dark) drawn.Set(x, y);
    return drawn;
}

std::optional<ZintSymbol> EncodeWithZint(const ZintRequest& request) {
    const Symbol symbol = Encoded(request);
    if (!symbol) return std::nullopt;
    // Module 10 of a row, for example, is bit 2 of that row's byte 1.
    ZintSymbol encoded{DotImage(symbol->width, symbol->rows),
                       reinterpret_cast<const char*>(symbol->text)};
    // zint keeps each row's modules as bits, the lowest bit first.
    for (int y = 0; y < symbol->rows; ++y)
        for (int x = 0; x < symbol->width; ++x)
            if (((symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0) encoded.modules.Set(x, y);
    return encoded;
}

}  // namespace mox::picture
