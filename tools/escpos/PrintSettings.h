#pragma once
// What the setting commands of a job have chosen so far: fonts, styles, sizes, alignment, code
// table, tabs, line spacing, margins, and the parameters of barcodes and QR codes. Every renderer
// of a job keeps one and hands it each command.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "escpos/Command.h"

namespace mox::escpos {

enum class Alignment : std::uint8_t { Left, Center, Right };
enum class PrinterFont : std::uint8_t { A, B };

// cn of GS ( k for QR codes.
inline constexpr std::uint8_t QrCodeSymbol = 49;

struct PrintSettings {
    // Motion units at the default line spacing of ESC 2.
    static constexpr int DefaultLineSpacing = 30;

    std::uint8_t codeTable = 0;
    Alignment alignment = Alignment::Left;
    PrinterFont font = PrinterFont::A;
    bool bold = false;
    bool doubleStrike = false;
    int underline = 0;  // dots thick: 0, 1 or 2
    bool reverse = false;
    // ESC {: each line printed turned by 180 degrees.
    bool upsideDown = false;
    int widthMagnification = 1;
    int heightMagnification = 1;
    int rightSpacing = 0;
    int lineSpacing = DefaultLineSpacing;
    // In characters from the start of the line.
    std::vector<int> tabStops = DefaultTabStops();
    int leftMargin = 0;
    int printAreaWidth = 0;  // 0: to the right edge of the paper
    int barcodeHeight = 162;
    int barcodeModuleWidth = 3;
    bool hriAbove = false;
    bool hriBelow = false;
    PrinterFont hriFont = PrinterFont::A;
    int qrModuleSize = 3;
    char qrErrorLevel = 'L';
    // The data stored for each 2D symbol type (cn of GS ( k), printed by its print function.
    std::map<std::uint8_t, std::vector<std::uint8_t>> symbolData;
    // The first two parameter bytes of the other setting functions of GS ( k, by cn and fn.
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::array<std::uint8_t, 2>> symbolOptions;

    // Takes a setting command (ESC @ starts afresh); false for any other command.
    bool Apply(const Command& command);
    // The first parameter of GS ( k function fn for symbol type cn, or `fallback` when unset.
    int SymbolOption(std::uint8_t cn, std::uint8_t fn, int fallback, int index = 0) const;
    // Bold to the eye: emphasized or double-strike.
    bool Heavy() const { return bold || doubleStrike; }

    static std::vector<int> DefaultTabStops();
};

}  // namespace mox::escpos
