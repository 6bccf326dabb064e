#include "escpos/CommandTable.h"

#include <algorithm>
#include <array>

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
    CommandRule{Esc, "*", BitImage, R::BitImage, 0, "ESC *"},
    CommandRule{Esc, "-", Underline, R::Fixed, 1, "ESC -"},
    CommandRule{Esc, "2", DefaultLineSpacing, R::Fixed, 0, "ESC 2"},
    CommandRule{Esc, "3", LineSpacing, R::Fixed, 1, "ESC 3"},
    CommandRule{Esc, "=", SelectPeripheral, R::Fixed, 1, "ESC ="},
    CommandRule{Esc, "?", CancelUserCharacter, R::Fixed, 1, "ESC ?"},
    CommandRule{Esc, "@", Initialize, R::Fixed, 0, "ESC @"},
    CommandRule{Esc, "B", Buzzer, R::Fixed, 2, "ESC B"},
    CommandRule{Esc, "D", TabPositions, R::NulTerminated, 0, "ESC D"},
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

using Bytes = std::span<const std::uint8_t>;

std::uint64_t Word16(Bytes b, std::size_t i) {
    return b[i] | (b[i + 1] << 8);
}

std::uint64_t Word32(Bytes b, std::size_t i) {
    return Word16(b, i) | (Word16(b, i + 2) << 16);
}

// The length up to and including the first NUL at or after `from`.
std::optional<std::uint64_t> UpToNul(Bytes b, std::size_t from) {
    const auto nul = std::find(b.begin() + std::min(from, b.size()), b.end(), 0);
    if (nul == b.end()) return std::nullopt;
    return static_cast<std::uint64_t>(nul - b.begin()) + 1;
}

std::optional<std::uint64_t> UserCharactersLength(Bytes b) {
    if (b.size() < 3) return std::nullopt;
    const std::uint64_t rowBytes = b[0];
    const int count = b[2] >= b[1] ? b[2] - b[1] + 1 : 0;
    std::uint64_t length = 3;
    for (int i = 0; i < count; ++i) {
        if (b.size() <= length) return std::nullopt;
        length += 1 + rowBytes * b[length];
    }
    return length;
}

std::optional<std::uint64_t> NvImagesLength(Bytes b) {
    if (b.empty()) return std::nullopt;
    std::uint64_t length = 1;
    for (int i = 0; i < b[0]; ++i) {
        if (b.size() < length + 4) return std::nullopt;
        length += 4 + Word16(b, length) * Word16(b, length + 2) * 8;
    }
    return length;
}

std::optional<std::uint64_t> RealTimeCommandLength(Bytes b) {
    if (b.empty()) return std::nullopt;
    switch (b[0]) {
        case 1:
        case 2:
            return 3;
        case 7:
            return 2;
        case 8:
            return 8;
        default:
            return 1;
    }
}

}  // namespace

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

std::optional<std::uint64_t> ParamLength(const CommandRule& rule,
                                         std::span<const std::uint8_t> params) {
    const std::size_t f = rule.fixed;
    const auto needs = [&](std::size_t count) { return params.size() >= count; };
    switch (rule.rule) {
        case R::Fixed:
            return f;
        case R::Counted16:
            if (!needs(f + 2)) return std::nullopt;
            return f + 2 + Word16(params, f);
        case R::Counted32:
            if (!needs(f + 4)) return std::nullopt;
            return f + 4 + Word32(params, f);
        case R::NulTerminated:
            return UpToNul(params, f);
        case R::BitImage:
            if (!needs(3)) return std::nullopt;
            return 3 + Word16(params, 1) * (params[0] > 1 ? 3 : 1);
        case R::Barcode:
            if (!needs(1)) return std::nullopt;
            if (params[0] <= 6) return UpToNul(params, 1);
            if (!needs(2)) return std::nullopt;
            return 2 + params[1];
        case R::Raster:
            if (!needs(f + 4)) return std::nullopt;
            return f + 4 + Word16(params, f) * Word16(params, f + 2);
        case R::DownloadedImage:
            if (!needs(2)) return std::nullopt;
            return 2 + std::uint64_t{params[0]} * params[1] * 8;
        case R::Cut: {
            if (!needs(1)) return std::nullopt;
            const std::uint8_t m = params[0];
            return m == 0 || m == 1 || m == '0' || m == '1' ? 1 : 2;
        }
        case R::UserCharacters:
            return UserCharactersLength(params);
        case R::NvImages:
            return NvImagesLength(params);
        case R::RealTimeStatus:
            if (!needs(1)) return std::nullopt;
            return params[0] == 7 || params[0] == 8 ? 2 : 1;
        case R::RealTimeCommand:
            return RealTimeCommandLength(params);
    }
    return f;
}

}  // namespace mox::escpos
