// The builder's QR codes, PDF417 symbols and barcodes: each as the printer's own command where
// the profile has it and its bytes carry no real-time command, else drawn as an image.

#include <optional>

#include "MoxReceipt.h"
#include "receipt/Barcodes.h"
#include "receipt/LineWrapping.h"
#include "receipt/Pdf417Symbol.h"
#include "receipt/QrSymbol.h"
#include "receipt/RealTimeCommands.h"
#include "receipt/ReceiptBuilder.h"
#include "receipt/ZintEncoding.h"

namespace mox::receipt {
namespace {

constexpr std::uint32_t MaxQrModuleDots = 16;
constexpr std::uint32_t MinPdf417ModuleDots = 2;
constexpr std::uint32_t MaxPdf417ModuleDots = 8;
constexpr std::uint32_t MaxPdf417ErrorLevel = 8;
constexpr std::uint32_t MaxBarcodeModuleDots = 6;
constexpr std::uint32_t MaxBarcodeHeightDots = 255;
// The light margin either side of drawn bars, in modules.
constexpr std::uint32_t BarcodeQuietModules = 10;

std::optional<SymbolFailure> Outside(const std::string& what, std::uint32_t value,
                                     std::uint32_t low, std::uint32_t high) {
    if (value >= low && value <= high) return std::nullopt;
    return SymbolFailure{MOX_RECEIPT_BAD_SIZE, what + " " + std::to_string(value) + " is outside " +
                                                   std::to_string(low) + " to " +
                                                   std::to_string(high)};
}

std::string TooWide(const std::string& what, std::uint32_t dots, std::uint32_t paperDots) {
    return what + " is " + std::to_string(dots) + " dots wide; the paper takes " +
           std::to_string(paperDots);
}

// Nothing when the result holds its value.
template <typename Value>
const SymbolFailure* FailureOf(const SymbolResult<Value>& result) {
    return std::get_if<SymbolFailure>(&result);
}

}  // namespace

std::int32_t ReceiptBuilder::AddQrCode(const std::string& data, std::uint32_t moduleDots,
                                       std::int32_t errorLevel) {
    if (auto bad = Outside("a QR module of", moduleDots, 1, MaxQrModuleDots)) {
        return Fail(bad->code, bad->words);
    }
    if (errorLevel < MOX_RECEIPT_QR_LEVEL_L || errorLevel > MOX_RECEIPT_QR_LEVEL_H) {
        return Fail(MOX_RECEIPT_BAD_VALUE, "QR error level " + std::to_string(errorLevel) +
                                               " is not L (0), M (1), Q (2) or H (3)");
    }
    if (data.empty()) return Fail(MOX_RECEIPT_BAD_DATA, "a QR code needs data");
    const auto modules = QrModules(data, errorLevel);
    if (const auto* failure = FailureOf(modules)) return Fail(failure->code, failure->words);
    const ModuleGrid& grid = std::get<ModuleGrid>(modules);
    const std::string commands = QrCommands(data, moduleDots, errorLevel);
    if (profile_.nativeQr && !HoldsRealTimeCommand(commands)) {
        const std::uint32_t width = grid.width * moduleDots;
        if (width > profile_.printWidthDots) {
            return Fail(MOX_RECEIPT_BAD_SIZE,
                        TooWide("the QR code", width, profile_.printWidthDots));
        }
        AddNativeSymbol(commands);
        return Succeed(MOX_RECEIPT_OK);
    }
    return AddDrawnSymbol(DrawModules(grid, moduleDots, moduleDots, QrQuietModules, QrQuietModules),
                          "the QR code");
}

std::int32_t ReceiptBuilder::AddPdf417(const std::string& data, std::uint32_t moduleDots,
                                       std::uint32_t errorLevel) {
    if (auto bad =
            Outside("a PDF417 module of", moduleDots, MinPdf417ModuleDots, MaxPdf417ModuleDots)) {
        return Fail(bad->code, bad->words);
    }
    if (errorLevel > MaxPdf417ErrorLevel) {
        return Fail(MOX_RECEIPT_BAD_VALUE, "PDF417 error correction level " +
                                               std::to_string(errorLevel) + " is not 0 to 8");
    }
    if (data.empty()) return Fail(MOX_RECEIPT_BAD_DATA, "a PDF417 symbol needs data");
    // Whether a symbol holds the data at all, with as many columns as the paper takes.
    const std::uint32_t columns =
        Pdf417ColumnsWithin(profile_.printWidthDots / moduleDots - 2 * Pdf417QuietModules);
    if (columns == 0) {
        return Fail(MOX_RECEIPT_BAD_SIZE, "a PDF417 symbol of modules " +
                                              std::to_string(moduleDots) +
                                              " dots wide does not fit the paper's " +
                                              std::to_string(profile_.printWidthDots) + " dots");
    }
    auto modules = Pdf417Modules(data, errorLevel);
    const auto fits = [&](const ModuleGrid& grid) {
        return (grid.width + 2 * Pdf417QuietModules) * moduleDots <= profile_.printWidthDots;
    };
    if (const auto* grid = std::get_if<ModuleGrid>(&modules); grid != nullptr && !fits(*grid)) {
        modules = Pdf417Modules(data, errorLevel, columns);
        // zint widens a symbol that would need more rows than there can be.
        if (grid = std::get_if<ModuleGrid>(&modules); grid != nullptr && !fits(*grid)) {
            return Fail(MOX_RECEIPT_TOO_LONG,
                        std::to_string(data.size()) + " bytes are more than a PDF417 symbol of " +
                            std::to_string(columns) + " columns, as the paper takes, holds at " +
                            "error level " + std::to_string(errorLevel));
        }
    }
    if (const auto* failure = FailureOf(modules)) return Fail(failure->code, failure->words);
    const std::string commands = Pdf417Commands(data, moduleDots, errorLevel);
    if (profile_.nativePdf417 && !HoldsRealTimeCommand(commands)) {
        AddNativeSymbol(commands);
        return Succeed(MOX_RECEIPT_OK);
    }
    const std::uint32_t rowDots = Pdf417RowHeightModules * moduleDots;
    return AddDrawnSymbol(DrawModules(std::get<ModuleGrid>(modules), moduleDots, rowDots,
                                      Pdf417QuietModules, Pdf417QuietModules),
                          "the PDF417 symbol");
}

std::int32_t ReceiptBuilder::AddBarcode(std::int32_t type, std::string_view data,
                                        std::uint32_t moduleDots, std::uint32_t heightDots,
                                        std::int32_t digits) {
    if (auto bad = Outside("a bar module of", moduleDots, 1, MaxBarcodeModuleDots)) {
        return Fail(bad->code, bad->words);
    }
    if (auto bad = Outside("a barcode height of", heightDots, 1, MaxBarcodeHeightDots)) {
        return Fail(bad->code, bad->words);
    }
    if (digits < MOX_RECEIPT_DIGITS_BELOW || digits > MOX_RECEIPT_DIGITS_BOTH) {
        return Fail(MOX_RECEIPT_BAD_VALUE,
                    "digits position " + std::to_string(digits) + " is not 0 to 3");
    }
    const auto checked = CheckBarcode(type, data);
    if (const auto* failure = FailureOf(checked)) return Fail(failure->code, failure->words);
    const CheckedBarcode& barcode = std::get<CheckedBarcode>(checked);
    const std::string commands = BarcodeCommands(barcode, moduleDots, heightDots, digits);
    if (!HoldsRealTimeCommand(commands)) {
        AddNativeSymbol(commands);
        return Succeed(MOX_RECEIPT_OK);
    }
    const auto encoded = EncodeWithZint({barcode.zintSymbology, barcode.zintData});
    if (const auto* failure = FailureOf(encoded)) return Fail(failure->code, failure->words);
    const ZintSymbol& symbol = std::get<ZintSymbol>(encoded);
    // The digits as the printer would print them: lines of their own in font A.
    const bool above = digits == MOX_RECEIPT_DIGITS_ABOVE || digits == MOX_RECEIPT_DIGITS_BOTH;
    const bool below = digits == MOX_RECEIPT_DIGITS_BELOW || digits == MOX_RECEIPT_DIGITS_BOTH;
    return AddDrawnSymbol(DrawModules(symbol.grid, moduleDots, heightDots, BarcodeQuietModules, 0),
                          "the barcode", above ? symbol.text : "", below ? symbol.text : "");
}

void ReceiptBuilder::AddNativeSymbol(std::string_view commands) {
    PrintModes modes = printerHas_;
    modes.alignment = wanted_.alignment;
    job_ += ModeChanges(printerHas_, modes);
    printerHas_ = modes;
    job_ += commands;
}

std::int32_t ReceiptBuilder::AddDrawnSymbol(const DotBitmap& bitmap, const std::string& what,
                                            std::string_view linesAbove,
                                            std::string_view linesBelow) {
    if (bitmap.width > profile_.printWidthDots) {
        return Fail(MOX_RECEIPT_BAD_SIZE, TooWide(what, bitmap.width, profile_.printWidthDots));
    }
    if (!profile_.rasterImage && !profile_.bitImage) {
        return Fail(MOX_RECEIPT_NOT_SUPPORTED,
                    "the printer of profile " + std::string(profile_.name) +
                        " has no command for " + what + " nor for images");
    }
    if (!linesAbove.empty()) AddPlainLines(linesAbove);
    AddBitmap(bitmap);
    if (!linesBelow.empty()) AddPlainLines(linesBelow);
    return Succeed(MOX_RECEIPT_OK);
}

void ReceiptBuilder::AddPlainLines(std::string_view ascii) {
    PrintModes modes;
    modes.alignment = wanted_.alignment;
    const std::u32string text(ascii.begin(), ascii.end());
    AddLines(WrapWords(text, profile_.columnsFontA), modes);
}

}  // namespace mox::receipt
