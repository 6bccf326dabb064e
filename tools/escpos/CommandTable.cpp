#include "escpos/CommandTable.h"

#include <algorithm>
#include <array>

#include "escpos/Barcodes.h"

namespace mox::escpos {
namespace {

using enum CommandId;
using R = ParamRule;

// Where a selector is the start of a longer one ("(" and "(k"), the longer comes first.
constexpr std::array Rules{
    CommandRule{Dle, "\x04", RealTimeStatus, R::RealTimeStatus, 0, "DLE EOT"},
    CommandRule{Dle, "\x05", RealTimeRequest, R::Fixed, 1, "DLE ENQ"},
    CommandRule{Dle, "\x14", RealTimeCommand, R::RealTimeCommand, 0, "DLE DC4"},

    CommandRule{Esc, "\x0c", PagePrint, R::Fixed, 0, "ESC FF"},
    CommandRule{Esc, " ", RightSpacing, R::Fixed, 1, "ESC SP"},
    CommandRule{Esc, "!", PrintMode, R::Fixed, 1, "ESC !"},
    CommandRule{Esc, "$", AbsolutePosition, R::Fixed, 2, "ESC $"},
    CommandRule{Esc, "%", UserCharacterSet, R::Fixed, 1, "ESC %"},
    CommandRule{Esc, "&", DefineUserCharacters, R::UserCharacters, 0, "ESC &"},
    CommandRule{Esc, "(", EscExtendedFunction, R::Counted16, 1, "ESC ("},
    CommandRule{Esc, "*", BitImage, R::BitImage, 0, "ESC *"},
    CommandRule{Esc, "-", Underline, R::Fixed, 1, "ESC -"},
    CommandRule{Esc, "2", DefaultLineSpacing, R::Fixed, 0, "ESC 2"},
    CommandRule{Esc, "3", LineSpacing, R::Fixed, 1, "ESC 3"},
    CommandRule{Esc, "=", SelectPeripheral, R::Fixed, 1, "ESC ="},
    CommandRule{Esc, "?", CancelUserCharacter, R::Fixed, 1, "ESC ?"},
    CommandRule{Esc, "@", Initialize, R::Fixed, 0, "ESC @"},
    CommandRule{Esc, "B", Buzzer, R::Fixed, 2, "ESC B"},
    CommandRule{Esc, "D", TabPositions, R::TabStops, 0, "ESC D"},
    CommandRule{Esc, "E", Bold, R::Fixed, 1, "ESC E"},
    CommandRule{Esc, "G", DoubleStrike, R::Fixed, 1, "ESC G"},
    CommandRule{Esc, "J", FeedUnits, R::Fixed, 1, "ESC J"},
    CommandRule{Esc, "L", PageMode, R::Fixed, 0, "ESC L"},
    CommandRule{Esc, "M", Font, R::Fixed, 1, "ESC M"},
    CommandRule{Esc, "R", InternationalSet, R::Fixed, 1, "ESC R"},
    CommandRule{Esc, "S", StandardMode, R::Fixed, 0, "ESC S"},
    CommandRule{Esc, "T", PrintDirection, R::Fixed, 1, "ESC T"},
    CommandRule{Esc, "V", Rotate, R::Fixed, 1, "ESC V"},
    CommandRule{Esc, "W", PrintArea, R::Fixed, 8, "ESC W"},
    CommandRule{Esc, "Z", TwoDimensionalCode, R::Counted16, 3, "ESC Z"},
    CommandRule{Esc, "\\", RelativePosition, R::Fixed, 2, "ESC \\"},
    CommandRule{Esc, "a", Align, R::Fixed, 1, "ESC a"},
    CommandRule{Esc, "c", PaperSensor, R::Fixed, 2, "ESC c"},
    CommandRule{Esc, "d", FeedLines, R::Fixed, 1, "ESC d"},
    CommandRule{Esc, "e", ReverseFeed, R::Fixed, 1, "ESC e"},
    CommandRule{Esc, "i", LegacyPartialCut, R::Fixed, 0, "ESC i"},
    CommandRule{Esc, "m", LegacyPartialCut, R::Fixed, 0, "ESC m"},
    CommandRule{Esc, "p", DrawerPulse, R::Fixed, 3, "ESC p"},
    CommandRule{Esc, "r", PrintColor, R::Fixed, 1, "ESC r"},
    CommandRule{Esc, "t", CodeTable, R::Fixed, 1, "ESC t"},
    CommandRule{Esc, "{", UpsideDown, R::Fixed, 1, "ESC {"},

    CommandRule{Fs, "!", KanjiMode, R::Fixed, 1, "FS !"},
    CommandRule{Fs, "&", KanjiModeOn, R::Fixed, 0, "FS &"},
    CommandRule{Fs, "(", KanjiExtendedFunction, R::Counted16, 1, "FS ("},
    CommandRule{Fs, "-", KanjiUnderline, R::Fixed, 1, "FS -"},
    CommandRule{Fs, ".", KanjiModeOff, R::Fixed, 0, "FS ."},
    CommandRule{Fs, "2", DefineKanji, R::Fixed, 74, "FS 2"},
    CommandRule{Fs, "C", KanjiCodeSystem, R::Fixed, 1, "FS C"},
    CommandRule{Fs, "S", KanjiSpacing, R::Fixed, 2, "FS S"},
    CommandRule{Fs, "W", KanjiQuadruple, R::Fixed, 1, "FS W"},
    CommandRule{Fs, "p", NvImagePrint, R::Fixed, 2, "FS p"},
    CommandRule{Fs, "q", NvImageDefine, R::NvImages, 0, "FS q"},

    CommandRule{Gs, "!", CharacterSize, R::Fixed, 1, "GS !"},
    CommandRule{Gs, "$", AbsoluteVerticalPosition, R::Fixed, 2, "GS $"},
    CommandRule{Gs, "(k", SymbolFunction, R::Counted16, 0, "GS ( k"},
    CommandRule{Gs, "(L", GraphicsFunction, R::Counted16, 0, "GS ( L"},
    CommandRule{Gs, "(", ExtendedFunction, R::Counted16, 1, "GS ("},
    CommandRule{Gs, "*", DefineDownloadedImage, R::DownloadedImage, 0, "GS *"},
    CommandRule{Gs, "/", PrintDownloadedImage, R::Fixed, 1, "GS /"},
    CommandRule{Gs, "8L", ExtendedGraphicsFunction, R::Counted32, 0, "GS 8 L"},
    CommandRule{Gs, ":", Macro, R::Fixed, 0, "GS :"},
    CommandRule{Gs, "B", Reverse, R::Fixed, 1, "GS B"},
    CommandRule{Gs, "E", HeadControl, R::Fixed, 1, "GS E"},
    CommandRule{Gs, "H", HriPosition, R::Fixed, 1, "GS H"},
    CommandRule{Gs, "I", PrinterId, R::Fixed, 1, "GS I"},
    CommandRule{Gs, "L", LeftMargin, R::Fixed, 2, "GS L"},
    CommandRule{Gs, "P", MotionUnits, R::Fixed, 2, "GS P"},
    CommandRule{Gs, "T", LineStartPosition, R::Fixed, 1, "GS T"},
    CommandRule{Gs, "V", Cut, R::Cut, 0, "GS V"},
    CommandRule{Gs, "W", PrintAreaWidth, R::Fixed, 2, "GS W"},
    CommandRule{Gs, "Z", SymbolType, R::Fixed, 1, "GS Z"},
    CommandRule{Gs, "\\", RelativeVerticalPosition, R::Fixed, 2, "GS \\"},
    CommandRule{Gs, "^", ExecuteMacro, R::Fixed, 3, "GS ^"},
    CommandRule{Gs, "a", AutomaticStatusBack, R::Fixed, 1, "GS a"},
    CommandRule{Gs, "b", Smoothing, R::Fixed, 1, "GS b"},
    CommandRule{Gs, "f", HriFont, R::Fixed, 1, "GS f"},
    CommandRule{Gs, "g", MaintenanceCounter, R::Fixed, 4, "GS g"},
    CommandRule{Gs, "h", BarcodeHeight, R::Fixed, 1, "GS h"},
    CommandRule{Gs, "k", Barcode, R::Barcode, 0, "GS k"},
    CommandRule{Gs, "r", TransmitStatus, R::Fixed, 1, "GS r"},
    CommandRule{Gs, "v0", RasterImage, R::Raster, 1, "GS v 0"},
    CommandRule{Gs, "w", BarcodeWidth, R::Fixed, 1, "GS w"},
};

struct CountedFunction {
    std::uint8_t prefix;
    char letter;
    std::string_view name;
};

// The functions the command reference names in the three families.
constexpr std::array CountedFunctions{
    CountedFunction{Esc, 'A', "beeper"},
    CountedFunction{Esc, 'Y', "batch print"},
    CountedFunction{Fs, 'A', "Kanji character style"},
    CountedFunction{Fs, 'C', "character encoding"},
    CountedFunction{Fs, 'E', "receipt enhancement"},
    CountedFunction{Fs, 'L', "paper layout"},
    CountedFunction{Fs, 'e', "automatic status back of optional functions"},
    CountedFunction{Gs, 'A', "test print"},
    CountedFunction{Gs, 'C', "user NV memory"},
    CountedFunction{Gs, 'D', "real-time command enable"},
    CountedFunction{Gs, 'E', "user setup"},
    CountedFunction{Gs, 'H', "request response or status"},
    CountedFunction{Gs, 'K', "print control"},
    CountedFunction{Gs, 'L', "graphics"},
    CountedFunction{Gs, 'M', "customize values"},
    CountedFunction{Gs, 'N', "character effects"},
    CountedFunction{Gs, 'P', "page mode control"},
    CountedFunction{Gs, 'Q', "graphics drawing"},
    CountedFunction{Gs, 'k', "2D symbol"},
};

using Bytes = std::span<const std::uint8_t>;

std::uint64_t Word16(Bytes b, std::size_t i) {
    return b[i] | (b[i + 1] << 8);
}

std::uint64_t Word32(Bytes b, std::size_t i) {
    return Word16(b, i) | (Word16(b, i + 2) << 16);
}

constexpr std::size_t MaxTabStops = 32;

ParamExtent Known(std::uint64_t length) {
    return {length, length};
}

ParamExtent Needs(std::uint64_t count) {
    return {std::nullopt, count};
}

// A command ended by a byte value: one more byte is needed to tell.
ParamExtent Scan(std::optional<std::uint64_t> length, Bytes b) {
    return length ? Known(*length) : Needs(b.size() + 1);
}

std::optional<std::uint64_t> TabStopsLength(Bytes b, std::size_t scanned) {
    for (std::size_t i = scanned; i < b.size(); ++i) {
        if (b[i] == 0) return i + 1;
        if (i > 0 && b[i] <= b[i - 1]) return i;
        if (i + 1 == MaxTabStops) return i + 1;
    }
    return std::nullopt;
}

// Each character's header sits after the data of the one before, so the walk asks for the
// bytes up to the next header.
ParamExtent UserCharactersLength(Bytes b) {
    if (b.size() < 3) return Needs(3);
    const std::uint64_t rowBytes = b[0];
    const int count = b[2] >= b[1] ? b[2] - b[1] + 1 : 0;
    std::uint64_t length = 3;
    for (int i = 0; i < count; ++i) {
        if (b.size() <= length) return Needs(length + 1);
        length += 1 + rowBytes * b[length];
    }
    return Known(length);
}

ParamExtent NvImagesLength(Bytes b) {
    if (b.empty()) return Needs(1);
    std::uint64_t length = 1;
    for (int i = 0; i < b[0]; ++i) {
        if (b.size() < length + 4) return Needs(length + 4);
        length += 4 + Word16(b, length) * Word16(b, length + 2) * 8;
    }
    return Known(length);
}

ParamExtent RealTimeCommandLength(Bytes b) {
    if (b.empty()) return Needs(1);
    switch (b[0]) {
        case 1:
        case 2:
            return Known(3);
        case 7:
            return Known(2);
        case 8:
            return Known(8);
        default:
            return Known(1);
    }
}

}  // namespace

std::string_view CountedFunctionName(std::uint8_t prefix, std::uint8_t letter) {
    const auto found = std::find_if(CountedFunctions.begin(), CountedFunctions.end(),
                                    [&](const CountedFunction& function) {
                                        return function.prefix == prefix &&
                                               static_cast<std::uint8_t>(function.letter) == letter;
                                    });
    return found == CountedFunctions.end() ? std::string_view() : found->name;
}

bool IsCommandPrefix(std::uint8_t byte) {
    return byte == Dle || byte == Esc || byte == Fs || byte == Gs;
}

CommandMatch FindCommand(std::uint8_t prefix, std::span<const std::uint8_t> rest) {
    if (rest.empty()) return {CommandMatch::Outcome::NeedMore};
    for (const CommandRule& rule : Rules) {
        if (rule.prefix != prefix || rule.selector[0] != rest[0]) continue;
        const std::size_t shared = std::min(rule.selector.size(), rest.size());
        if (!std::equal(rule.selector.begin(), rule.selector.begin() + shared, rest.begin()))
            continue;
        if (shared < rule.selector.size()) return {CommandMatch::Outcome::NeedMore};
        return {CommandMatch::Outcome::Found, &rule};
    }
    return {CommandMatch::Outcome::Unknown};
}

ParamExtent ParamLength(const CommandRule& rule, std::span<const std::uint8_t> params,
                        std::size_t scanned) {
    const std::size_t f = rule.fixed;
    const auto has = [&](std::size_t count) { return params.size() >= count; };
    switch (rule.rule) {
        case R::Fixed:
            return Known(f);
        case R::Counted16:
            if (!has(f + 2)) return Needs(f + 2);
            return Known(f + 2 + Word16(params, f));
        case R::Counted32:
            if (!has(f + 4)) return Needs(f + 4);
            return Known(f + 4 + Word32(params, f));
        case R::TabStops:
            return Scan(TabStopsLength(params, scanned), params);
        case R::BitImage:
            if (!has(3)) return Needs(3);
            return Known(3 + Word16(params, 1) * (params[0] > 1 ? 3 : 1));
        case R::Barcode:
            if (!has(1)) return Needs(1);
            if (IsNulEndedBarcode(params[0]))
                return Scan(NulEndedBarcodeLength(params, scanned), params);
            if (!has(2)) return Needs(2);
            return Known(CountedBarcodeLength(params[0], params[1]));
        case R::Raster:
            if (!has(f + 4)) return Needs(f + 4);
            return Known(f + 4 + Word16(params, f) * Word16(params, f + 2));
        case R::DownloadedImage:
            if (!has(2)) return Needs(2);
            return Known(2 + std::uint64_t{params[0]} * params[1] * 8);
        case R::Cut: {
            if (!has(1)) return Needs(1);
            const std::uint8_t m = params[0];
            return Known(m == 0 || m == 1 || m == '0' || m == '1' ? 1 : 2);
        }
        case R::UserCharacters:
            return UserCharactersLength(params);
        case R::NvImages:
            return NvImagesLength(params);
        case R::RealTimeStatus:
            if (!has(1)) return Needs(1);
            return Known(params[0] == 7 || params[0] == 8 ? 2 : 1);
        case R::RealTimeCommand:
            return RealTimeCommandLength(params);
    }
    return Known(f);
}

}  // namespace mox::escpos
