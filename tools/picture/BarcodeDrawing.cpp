#include "picture/BarcodeDrawing.h"

#include <zint.h>

#include <algorithm>
#include <utility>

#include "escpos/Barcodes.h"
#include "picture/ZintSymbol.h"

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
            return Encoding{BARCODE_CODE128, escpos::HumanReadableText(Code128, data)};
        case Gs1_128:
            // Its data is written as Code 128's, with the FNC1 selectors.
            return Encoding{BARCODE_GS1_128, escpos::HumanReadableText(Code128, data),
                            GS1_MODE | GS1PARENS_MODE};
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

std::optional<BarcodeBars> EncodeBarcode(std::uint8_t system, std::span<const std::uint8_t> data) {
    if (system <= 6) system = static_cast<std::uint8_t>(system + UpcA);
    const auto encoding = EncodingOf(system, data);
    if (!encoding) return std::nullopt;
    auto symbol = EncodeWithZint({encoding->symbology, encoding->data, encoding->inputMode});
    // Only the single-row symbologies of GS k.
    if (!symbol || symbol->modules.height != 1) return std::nullopt;
    return BarcodeBars{std::move(symbol->modules), std::move(symbol->text)};
}

}  // namespace mox::picture
