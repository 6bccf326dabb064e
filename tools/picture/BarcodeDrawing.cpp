#include "picture/BarcodeDrawing.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace mox::picture {
namespace {

// GS k's function B numbers; function A's 0-6 are the first seven of them.
enum System : std::uint8_t {
    UpcA = 65,
    UpcE,
    Ean13,
    Ean8,
    Code39,
    Itf,
    Codabar,
    Code93,
    Code128,
    Gs1_128,
    DataBarOmni,
    DataBarTruncated,
    DataBarLimited,
    DataBarExpanded,
    Code128Auto,
};

struct Encoding {
    int symbology;
    std::string data;
    int inputMode = DATA_MODE;
};

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits with or without their check digit: zint's plain form computes it, the _CHK form
// checks it.
std::optional<Encoding> Digits(const std::string& text, std::size_t withoutCheck, int plain,
                               int checked) {
    if (!AllDigits(text)) return std::nullopt;
    if (text.size() == withoutCheck) return Encoding{plain, text};
    if (text.size() == withoutCheck + 1) return Encoding{checked, text};
    return std::nullopt;
}

std::string Trimmed(std::string text, char mark) {
    if (!text.empty() && text.front() == mark) text.erase(0, 1);
    if (!text.empty() && text.back() == mark) text.pop_back();
    return text;
}

std::optional<Encoding> EncodingOf(std::uint8_t system, std::span<const std::uint8_t> data) {
    const std::string text(data.begin(), data.end());
    switch (system) {
        case UpcA:
            return Digits(text, 11, BARCODE_UPCA, BARCODE_UPCA_CHK);
        case UpcE:
            // Six digits, or with the number system first and the check digit last.
            if (text.size() == 6 && AllDigits(text)) return Encoding{BARCODE_UPCE, text};
            return Digits(text, 7, BARCODE_UPCE, BARCODE_UPCE_CHK);
        case Ean13:
            return Digits(text, 12, BARCODE_EANX, BARCODE_EANX_CHK);
        case Ean8:
            return Digits(text, 7, BARCODE_EANX, BARCODE_EANX_CHK);
        case Code39:
            // The printer adds the start and stop characters when they are left out.
            return Encoding{BARCODE_CODE39, Trimmed(text, '*')};
        case Itf:
            // Digits go in pairs; an odd last one is not printed.
            if (!AllDigits(text) || text.size() < 2) return std::nullopt;
            return Encoding{BARCODE_C25INTER, text.substr(0, text.size() & ~std::size_t{1})};
        case Codabar:
            return Encoding{BARCODE_CODABAR, text};
        case Code93:
            return Encoding{BARCODE_CODE93, text};
        case Code128:
            return Encoding{BARCODE_CODE128, Code128Characters(data)};
        case Gs1_128:
            return Encoding{BARCODE_GS1_128, Code128Characters(data), GS1_MODE | GS1PARENS_MODE};
        case DataBarOmni:
        case DataBarTruncated:
            return Encoding{BARCODE_DBAR_OMN, text};
        case DataBarLimited:
            return Encoding{BARCODE_DBAR_LTD, text};
        case DataBarExpanded:
            return Encoding{BARCODE_DBAR_EXP, text, GS1_MODE | GS1PARENS_MODE};
        case Code128Auto:
            return Encoding{BARCODE_CODE128, text};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string Code128Characters(std::span<const std::uint8_t> data) {
    std::string characters;
    bool codeSetC = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t byte = data[i];
        if (byte == '{' && i + 1 < data.size()) {
            const std::uint8_t what = data[++i];
            if (what == 'C') codeSetC = true;
            if (what == 'A' || what == 'B') codeSetC = false;
            if (what == '{') characters += '{';
            // Shifts and function characters change the bars, not the text.
            continue;
        }
        if (codeSetC) {
            if (byte > 99) continue;
            characters += static_cast<char>('0' + byte / 10);
            characters += static_cast<char>('0' + byte % 10);
        } else {
            characters += static_cast<char>(byte);
        }
    }
    return characters;
}

std::optional<BarcodeBars> EncodeBarcode(std::uint8_t system, std::span<const std::uint8_t> data) {
    if (system <= 6) system = static_cast<std::uint8_t>(system + UpcA);
    const auto encoding = EncodingOf(system, data);
    if (!encoding || encoding->data.empty()) return std::nullopt;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          ZBarcode_Delete);
    if (!symbol) return std::nullopt;
    symbol->symbology = encoding->symbology;
    symbol->input_mode = encoding->inputMode;
    const auto* bytes = reinterpret_cast<const unsigned char*>(encoding->data.data());
    if (ZBarcode_Encode(symbol.get(), bytes, static_cast<int>(encoding->data.size())) >= ZINT_ERROR)
        return std::nullopt;
    BarcodeBars bars{DotImage::Blank(symbol->width, 1),
                     reinterpret_cast<const char*>(symbol->text)};
    // zint keeps each row's modules as bits, the lowest bit first.
    for (int x = 0; x < symbol->width; ++x)
        if (((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0) bars.modules.Set(x, 0);
    return bars;
}

}  // namespace mox::picture
