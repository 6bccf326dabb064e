/*
 * Keeps the print state that a job's setting commands build up, for a renderer to read when it
 * prints. Apply changes the fields one command at a time, in stream order, and its result tells
 * the caller whether the command was a setting. Parameters start at byte 2, after the two bytes
 * that name the command, except in GS ( k, whose length and function codes come first.
 */
#include "escpos/PrintSettings.h"

#include <algorithm>

namespace mox::escpos {
namespace {

constexpr int DefaultTabWidth = 8;
constexpr int DefaultTabCount = 32;

// n of the commands that take 0/1/2 or their digits '0'/'1'/'2'.
int Choice(std::uint8_t n) {
    // Both 1 and '1' (49) give 1. Other values come through unchecked, so each caller deals with
    // what is out of range.
    return n >= '0' ? n - '0' : n;
}

}  // namespace

std::vector<int> PrintSettings::DefaultTabStops() {
    std::vector<int> stops;
    for (int i = 1; i <= DefaultTabCount; ++i) stops.push_back(i * DefaultTabWidth);
    return stops;
}

int PrintSettings::SymbolOption(std::uint8_t cn, std::uint8_t fn, int fallback, int index) const {
    // Two bytes are stored for each function, so index must be 0 or 1.
    const auto found = symbolOptions.find({cn, fn});
    return found == symbolOptions.end() ? fallback : found->second[index];
}

bool PrintSettings::Apply(const Command& command) {
    const std::uint8_t n = command.At(2);
    switch (command.id) {
        case CommandId::Initialize:
            *this = PrintSettings{};
            // True does not end the caller's work here: ReceiptRenderer still clears its own line
            // buffer and Kanji state.
            return true;
        case CommandId::PrintMode:
            // One byte sets all five fields, so a clear bit turns its style off: 0x30 gives Font A
            // in double width and height, neither bold nor underlined.
            font = (n & 0x01) != 0 ? PrinterFont::B : PrinterFont::A;
            bold = (n & 0x08) != 0;
            heightMagnification = (n & 0x10) != 0 ? 2 : 1;
            widthMagnification = (n & 0x20) != 0 ? 2 : 1;
            underline = (n & 0x80) != 0 ? 1 : 0;
            return true;
        case CommandId::Font:
            font = (n & 1) != 0 ? PrinterFont::B : PrinterFont::A;
            return true;
        case CommandId::Underline:
            // A value out of range turns underlining off, whereas one for alignment leaves the
            // present alignment as it is.
            underline = Choice(n) == 1 || Choice(n) == 2 ? Choice(n) : 0;
            return true;
        case CommandId::Bold:
            bold = (n & 1) != 0;
            return true;
        case CommandId::DoubleStrike:
            doubleStrike = (n & 1) != 0;
            return true;
        case CommandId::Reverse:
            reverse = (n & 1) != 0;
            return true;
        case CommandId::UpsideDown:
            upsideDown = (n & 1) != 0;
            return true;
        case CommandId::CharacterSize:
            // Each three-bit field counts from 0, so sizes run from 1 to 8: 0x10 is double width
            // at normal height.
            widthMagnification = ((n >> 4) & 7) + 1;
            heightMagnification = (n & 7) + 1;
            return true;
        case CommandId::RightSpacing:
            rightSpacing = n;
            return true;
        case CommandId::Align:
            if (Choice(n) <= 2) alignment = static_cast<Alignment>(Choice(n));
            return true;
        case CommandId::CodeTable:
            codeTable = n;
            return true;
        case CommandId::TabPositions: {
            // A fall in the positions or a 33rd ends the list without a NUL.
            auto end = command.bytes.end();
            if (command.bytes.size() > 2 && command.bytes.back() == 0) --end;
            // Parameters 8, 16, 0 give stops at 8 and 16. Without parameters the list ends up
            // empty; the default stops do not come back. The min keeps the start within a command
            // shorter than two bytes.
            tabStops.assign(command.bytes.begin() + std::min<std::size_t>(2, command.bytes.size()),
                            end);
            return true;
        }
        case CommandId::LineSpacing:
            lineSpacing = n;
            return true;
        case CommandId::DefaultLineSpacing:
            lineSpacing = DefaultLineSpacing;
            return true;
        case CommandId::LeftMargin:
            leftMargin = static_cast<int>(command.Word(2));
            return true;
        case CommandId::PrintAreaWidth:
            printAreaWidth = static_cast<int>(command.Word(2));
            return true;
        case CommandId::BarcodeHeight:
            barcodeHeight = std::max<int>(1, n);
            return true;
        case CommandId::BarcodeWidth:
            barcodeModuleWidth = std::clamp<int>(n, 1, 6);
            return true;
        case CommandId::HriPosition:
            // The two low bits are independent: 3 sets the text both above and below, 0 neither.
            hriAbove = (Choice(n) & 1) != 0;
            hriBelow = (Choice(n) & 2) != 0;
            return true;
        case CommandId::HriFont:
            hriFont = (n & 1) != 0 ? PrinterFont::B : PrinterFont::A;
            return true;
        case CommandId::SymbolFunction: {
            // GS ( k pL pH cn fn parameters; the print function is the renderers' business.
            const std::uint8_t cn = command.At(5);
            const std::uint8_t fn = command.At(6);
            const std::uint8_t value = command.At(7);
            if (cn == QrCodeSymbol && fn == 'C') qrModuleSize = std::clamp<int>(value, 1, 16);
            if (cn == QrCodeSymbol && fn == 'E' && value >= '0' && value <= '3')
                qrErrorLevel = "LMQH"[value - '0'];
            // Module size and error level land here as well, as raw bytes before clamping; a later
            // command with the same cn and fn replaces them.
            if (fn < 'P') symbolOptions[{cn, fn}] = {value, command.At(8)};
            // New data replaces the old instead of adding to it, and printing does not clear it,
            // so one store can serve several prints.
            if (fn == 'P')
                symbolData[cn].assign(
                    command.bytes.begin() + std::min<std::size_t>(8, command.bytes.size()),
                    command.bytes.end());
            return fn != 'Q';
        }
        default:
            return false;
    }
}

}  // namespace mox::escpos
