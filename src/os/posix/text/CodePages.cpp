// The two conversions: the pages and flags Windows checks, text that needs no conversion, UTF-7
// and UTF-8 by hand, the rest through iconv.

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "os/Platform.h"
#include "os/TextPieces.h"
#include "os/posix/Errors.h"
#include "os/posix/text/CodePageNames.h"
#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"
#include "os/posix/text/Narrowing.h"
#include "os/posix/text/Utf7.h"
#include "os/posix/text/Utf8.h"
#include "os/posix/text/Widening.h"

namespace mox::platform {

namespace {

using namespace posix;

constexpr const char* NativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::nullopt_t FailConversion(Dword error) noexcept {
    SetLastError(error);
    return std::nullopt;
}

// The converted bytes as a text of units; nothing when an int cannot count them, as Windows'
// converters cannot.
template <typename Text>
std::optional<Text> Deliver(ConversionBuffer& converted) {
    using Unit = typename Text::value_type;
    const std::size_t units = converted.Size() / sizeof(Unit);
    if (units > INT_MAX) return FailConversion(ErrorNotEnoughMemory);
    if constexpr (sizeof(Unit) == 1) {
        return Text(converted.Data(), units);
    } else {
        Text text(units, Unit{});
        if (units > 0) std::memcpy(text.data(), converted.Data(), units * sizeof(Unit));
        return text;
    }
}

// In blocks without an early exit, so that it compiles to vector instructions.
std::size_t AsciiPrefixLength(const char16_t* text, std::size_t units) noexcept {
    constexpr std::size_t Block = 16;
    std::size_t length = 0;
    for (; length + Block <= units; length += Block) {
        std::uint16_t high = 0;
        for (std::size_t i = 0; i < Block; ++i) high |= text[length + i];
        if (high >= 0x80) break;
    }
    while (length < units && text[length] < 0x80) ++length;
    return length;
}

std::size_t AsciiPrefixLength(const char* text, std::size_t size) noexcept {
    std::size_t length = 0;
    while (length < size && static_cast<unsigned char>(text[length]) < 0x80) ++length;
    return length;
}

// The conversion itself, appended to output; false with the last error set. The iconv
// converter is opened at the first unit that needs it and kept for the pieces after. Throws
// std::bad_alloc.
bool Narrow(std::uint32_t codePage, const CodePage& page, const NarrowingRules& rules,
            std::u16string_view wide, std::optional<IconvConverter>& converter,
            ConversionBuffer& output) {
    if (codePage == CpUtf7) {
        EncodeUtf7(wide, output);
        return true;
    }
    if (IsUtf8Charset(page.charset)) return EncodeUtf8(wide, rules.strict, output);
    // Room for a text of a single-byte or double-byte page up front, so that a long one is not
    // copied as the buffer grows; room not written to costs no memory.
    output.Reserve(wide.size() * (page.singleByte ? 1 : 2));
    // ASCII needs no iconv in a page that keeps it; the rest goes on from where it stops.
    const std::size_t ascii = page.asciiAsIs ? AsciiPrefixLength(wide.data(), wide.size()) : 0;
    output.Reserve(ascii);
    for (std::size_t i = 0; i < ascii; ++i) output.Tail()[i] = static_cast<char>(wide[i]);
    output.Advance(ascii);
    if (ascii == wide.size()) return true;
    if (!converter) converter.emplace(page.charset, "WCHAR_T");
    if (!converter->IsOpen()) {
        SetLastError(ErrorInvalidParameter);
        return false;
    }
    return NarrowText(*converter, rules, wide.substr(ascii), output);
}

bool Widen(std::uint32_t codePage, const CodePage& page, const WideningRules& rules,
           std::string_view narrow, ConversionBuffer& output) {
    if (codePage == CpUtf7) {
        DecodeUtf7(narrow, output);
        return true;
    }
    // Only a text that is ASCII throughout: a decoder may join a letter to the mark after it.
    if (page.asciiAsIs && AsciiPrefixLength(narrow.data(), narrow.size()) == narrow.size()) {
        output.Reserve(narrow.size() * sizeof(char16_t));
        for (std::size_t i = 0; i < narrow.size(); ++i) {
            const char16_t unit = static_cast<unsigned char>(narrow[i]);
            std::memcpy(output.Tail() + i * sizeof unit, &unit, sizeof unit);
        }
        output.Advance(narrow.size() * sizeof(char16_t));
        return true;
    }
    IconvConverter converter{NativeUtf16, page.charset};
    if (!converter.IsOpen()) {
        SetLastError(ErrorInvalidParameter);
        return false;
    }
    return WidenText(converter, rules, narrow, output);
}

// The page of a code page other than UTF-7, which has none.
std::optional<CodePage> PageOf(std::uint32_t codePage) noexcept {
    if (codePage == CpUtf7) return CodePage{.charset = "UTF-7", .asciiAsIs = false};
    return FindCodePage(codePage);
}

// The checks both conversions share, then convert(page, exact, output) into a buffer of this
// call's own, and what it wrote delivered.
template <typename Text, typename Input, typename Convert>
std::optional<Text> ConvertWhole(std::uint32_t codePage, Input input, Unconvertible unconvertible,
                                 Convert convert) {
    if (input.empty()) return Text{};
    const bool exact = unconvertible == Unconvertible::Fail;
    // UTF-7 takes every unit and every byte, and Windows refuses the flag for it.
    if (codePage == CpUtf7 && exact) return FailConversion(ErrorInvalidFlags);
    const std::optional<CodePage> page = PageOf(codePage);
    if (!page) return FailConversion(ErrorInvalidParameter);
    try {
        ConversionBuffer output;
        if (!convert(*page, exact, output)) return std::nullopt;
        return Deliver<Text>(output);
    } catch (const std::bad_alloc&) {
        return FailConversion(ErrorNotEnoughMemory);
    }
}

// Bytes of one piece: small enough to stay in the processor's cache.
constexpr std::size_t PieceRoom = 64 * 1024;

// The units of one piece, in which no unit takes more than the page's most bytes: one in a
// single-byte page, four in GB18030 (a piece's room grows where the page writes more).
std::size_t PieceUnits(const CodePage& page) noexcept {
    return PieceRoom / (page.singleByte ? 1 : 4);
}

}  // namespace

std::optional<std::u16string> WidenFromCodePage(std::uint32_t codePage, std::string_view bytes,
                                                Unconvertible unconvertible) {
    return ConvertWhole<std::u16string>(
        codePage, bytes, unconvertible,
        [&](const CodePage& page, bool exact, ConversionBuffer& output) {
            const WideningRules rules{
                .page = page, .utf8 = IsUtf8Charset(page.charset), .strict = exact};
            return Widen(codePage, page, rules, bytes, output);
        });
}

std::optional<std::string> NarrowToCodePage(std::uint32_t codePage, std::u16string_view text,
                                            Unconvertible unconvertible) {
    return ConvertWhole<std::string>(
        codePage, text, unconvertible,
        [&](const CodePage& page, bool exact, ConversionBuffer& output) {
            std::optional<IconvConverter> converter;
            return Narrow(codePage, page, NarrowingRules{.page = page, .strict = exact}, text,
                          converter, output);
        });
}

bool NarrowToCodePageInPieces(std::uint32_t codePage, TextPieces& text, Unconvertible unconvertible,
                              NarrowedPieces& pieces) {
    const bool exact = unconvertible == Unconvertible::Fail;
    const std::optional<CodePage> page = FindCodePage(codePage);
    std::optional<IconvConverter> converter;
    if (page && !IsUtf8Charset(page->charset)) converter.emplace(page->charset, "WCHAR_T");
    // UTF-7, and a page iconv cannot open, go whole: the conversion refuses what it refuses, and
    // a text that needs no iconv still converts.
    if (!page || (converter && !converter->IsOpen())) {
        const std::u16string_view whole = text.Rest();
        const std::optional<std::string> narrow = NarrowToCodePage(codePage, whole, unconvertible);
        if (!narrow) return false;
        if (!whole.empty()) pieces.Take(*narrow);
        return true;
    }
    const NarrowingRules rules{.page = *page, .strict = exact};
    const std::size_t units = PieceUnits(*page);
    try {
        ConversionBuffer output;
        for (std::u16string_view piece = text.Next(units); !piece.empty();
             piece = text.Next(units)) {
            output.Truncate(0);
            if (!Narrow(codePage, *page, rules, piece, converter, output)) return false;
            if (!pieces.Take({output.Data(), output.Size()})) return true;
        }
        return true;
    } catch (const std::bad_alloc&) {
        FailConversion(ErrorNotEnoughMemory);
        return false;
    }
}

}  // namespace mox::platform
