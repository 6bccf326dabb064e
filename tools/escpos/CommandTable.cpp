#include "escpos/CommandTable.h"

#include <algorithm>
#include <array>

namespace mox::escpos {
namespace {

using enum CommandId;
using R = ParamRule;

// Where a selector is the start of a longer one ("(" and "(k"), the longer comes first.
constexpr std::array Specs{
    CommandSpec{Dle, "\x04", RealTimeStatus, R::RealTimeStatus, 0, "DLE EOT"},
    CommandSpec{Dle, "\x05", RealTimeRequest, R::Fixed, 1, "DLE ENQ"},
    CommandSpec{Dle, "\x14", RealTimeCommand, R::RealTimeCommand, 0, "DLE DC4"},

    CommandSpec{Esc, "\x0c", PagePrint, R::Fixed, 0, "ESC FF"},
    CommandSpec{Esc, " ", RightSpacing, R::Fixed, 1, "ESC SP"},
    CommandSpec{Esc, "!", PrintMode, R::Fixed, 1, "ESC !"},
    CommandSpec{Esc, "$", AbsolutePosition, R::Fixed, 2, "ESC $"},
    CommandSpec{Esc, "%", UserCharacterSet, R::Fixed, 1, "ESC %"},
    CommandSpec{Esc, "&", DefineUserCharacters, R::UserCharacters, 0, "ESC &"},
    CommandSpec{Esc, "*", BitImage, R::BitImage, 0, "ESC *"},
    CommandSpec{Esc, "-", Underline, R::Fixed, 1, "ESC -"},
    CommandSpec{Esc, "2", DefaultLineSpacing, R::Fixed, 0, "ESC 2"},
    CommandSpec{Esc, "3", LineSpacing, R::Fixed, 1, "ESC 3"},
    CommandSpec{Esc, "=", SelectPeripheral, R::Fixed, 1, "ESC ="},
    CommandSpec{Esc, "?", CancelUserCharacter, R::Fixed, 1, "ESC ?"},
    CommandSpec{Esc, "@", Initialize, R::Fixed, 0, "ESC @"},
    CommandSpec{Esc, "B", Buzzer, R::Fixed, 2, "ESC B"},
    CommandSpec{Esc, "D", TabPositions, R::NulTerminated, 0, "ESC D"},
    CommandSpec{Esc, "E", Bold, R::Fixed, 1, "ESC E"},
    CommandSpec{Esc, "G", DoubleStrike, R::Fixed, 1, "ESC G"},
    CommandSpec{Esc, "J", FeedUnits, R::Fixed, 1, "ESC J"},
    CommandSpec{Esc, "L", PageMode, R::Fixed, 0, "ESC L"},
    CommandSpec{Esc, "M", Font, R::Fixed, 1, "ESC M"},
    CommandSpec{Esc, "R", InternationalSet, R::Fixed, 1, "ESC R"},
    CommandSpec{Esc, "S", StandardMode, R::Fixed, 0, "ESC S"},
    CommandSpec{Esc, "T", PrintDirection, R::Fixed, 1, "ESC T"},
    CommandSpec{Esc, "V", Rotate, R::Fixed, 1, "ESC V"},
    CommandSpec{Esc, "W", PrintArea, R::Fixed, 8, "ESC W"},
    CommandSpec{Esc, "Z", TwoDimensionalCode, R::Counted16, 3, "ESC Z"},
    CommandSpec{Esc, "\\", RelativePosition, R::Fixed, 2, "ESC \\"},
    CommandSpec{Esc, "a", Align, R::Fixed, 1, "ESC a"},
    CommandSpec{Esc, "c", PaperSensor, R::Fixed, 2, "ESC c"},
    CommandSpec{Esc, "d", FeedLines, R::Fixed, 1, "ESC d"},
    CommandSpec{Esc, "e", ReverseFeed, R::Fixed, 1, "ESC e"},
    CommandSpec{Esc, "i", LegacyPartialCut, R::Fixed, 0, "ESC i"},
    CommandSpec{Esc, "m", LegacyPartialCut, R::Fixed, 0, "ESC m"},
    CommandSpec{Esc, "p", DrawerPulse, R::Fixed, 3, "ESC p"},
    CommandSpec{Esc, "r", PrintColor, R::Fixed, 1, "ESC r"},
    CommandSpec{Esc, "t", CodeTable, R::Fixed, 1, "ESC t"},
    CommandSpec{Esc, "{", UpsideDown, R::Fixed, 1, "ESC {"},

    CommandSpec{Fs, "!", KanjiMode, R::Fixed, 1, "FS !"},
    CommandSpec{Fs, "&", KanjiModeOn, R::Fixed, 0, "FS &"},
    CommandSpec{Fs, "-", KanjiUnderline, R::Fixed, 1, "FS -"},
    CommandSpec{Fs, ".", KanjiModeOff, R::Fixed, 0, "FS ."},
    CommandSpec{Fs, "2", DefineKanji, R::Fixed, 74, "FS 2"},
    CommandSpec{Fs, "C", KanjiCodeSystem, R::Fixed, 1, "FS C"},
    CommandSpec{Fs, "S", KanjiSpacing, R::Fixed, 2, "FS S"},
    CommandSpec{Fs, "W", KanjiQuadruple, R::Fixed, 1, "FS W"},
    CommandSpec{Fs, "p", NvImagePrint, R::Fixed, 2, "FS p"},
    CommandSpec{Fs, "q", NvImageDefine, R::NvImages, 0, "FS q"},

    CommandSpec{Gs, "!", CharacterSize, R::Fixed, 1, "GS !"},
    CommandSpec{Gs, "$", AbsoluteVerticalPosition, R::Fixed, 2, "GS $"},
    CommandSpec{Gs, "(k", SymbolFunction, R::Counted16, 0, "GS ( k"},
    CommandSpec{Gs, "(L", GraphicsFunction, R::Counted16, 0, "GS ( L"},
    CommandSpec{Gs, "(", ExtendedFunction, R::Counted16, 1, "GS ("},
    CommandSpec{Gs, "*", DefineDownloadedImage, R::DownloadedImage, 0, "GS *"},
    CommandSpec{Gs, "/", PrintDownloadedImage, R::Fixed, 1, "GS /"},
    CommandSpec{Gs, "8L", ExtendedGraphicsFunction, R::Counted32, 0, "GS 8 L"},
    CommandSpec{Gs, ":", Macro, R::Fixed, 0, "GS :"},
    CommandSpec{Gs, "B", Reverse, R::Fixed, 1, "GS B"},
    CommandSpec{Gs, "E", HeadControl, R::Fixed, 1, "GS E"},
    CommandSpec{Gs, "H", HriPosition, R::Fixed, 1, "GS H"},
    CommandSpec{Gs, "I", PrinterId, R::Fixed, 1, "GS I"},
    CommandSpec{Gs, "L", LeftMargin, R::Fixed, 2, "GS L"},
    CommandSpec{Gs, "P", MotionUnits, R::Fixed, 2, "GS P"},
    CommandSpec{Gs, "T", LineStartPosition, R::Fixed, 1, "GS T"},
    CommandSpec{Gs, "V", Cut, R::Cut, 0, "GS V"},
    CommandSpec{Gs, "W", PrintAreaWidth, R::Fixed, 2, "GS W"},
    CommandSpec{Gs, "Z", SymbolType, R::Fixed, 1, "GS Z"},
    CommandSpec{Gs, "\\", RelativeVerticalPosition, R::Fixed, 2, "GS \\"},
    CommandSpec{Gs, "^", ExecuteMacro, R::Fixed, 3, "GS ^"},
    CommandSpec{Gs, "a", AutomaticStatusBack, R::Fixed, 1, "GS a"},
    CommandSpec{Gs, "b", Smoothing, R::Fixed, 1, "GS b"},
    CommandSpec{Gs, "f", HriFont, R::Fixed, 1, "GS f"},
    CommandSpec{Gs, "g", MaintenanceCounter, R::Fixed, 4, "GS g"},
    CommandSpec{Gs, "h", BarcodeHeight, R::Fixed, 1, "GS h"},
    CommandSpec{Gs, "k", Barcode, R::Barcode, 0, "GS k"},
    CommandSpec{Gs, "r", TransmitStatus, R::Fixed, 1, "GS r"},
    CommandSpec{Gs, "v0", RasterImage, R::Raster, 1, "GS v 0"},
    CommandSpec{Gs, "w", BarcodeWidth, R::Fixed, 1, "GS w"},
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
    for (const CommandSpec& spec : Specs) {
        if (spec.prefix != prefix || spec.selector[0] != rest[0]) continue;
        const std::size_t shared = std::min(spec.selector.size(), rest.size());
        if (!std::equal(spec.selector.begin(), spec.selector.begin() + shared, rest.begin()))
            continue;
        if (shared < spec.selector.size()) return {CommandMatch::Outcome::NeedMore};
        return {CommandMatch::Outcome::Found, &spec};
    }
    return {CommandMatch::Outcome::Unknown};
}

std::optional<std::uint64_t> ParamLength(const CommandSpec& spec,
                                         std::span<const std::uint8_t> params) {
    const std::size_t f = spec.fixed;
    const auto needs = [&](std::size_t count) { return params.size() >= count; };
    switch (spec.rule) {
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
