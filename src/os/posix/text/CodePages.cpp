// MultiByteToWideChar and WideCharToMultiByte: the arguments Windows checks, text that needs no
// conversion, UTF-7 and UTF-8 by hand, and the size query whose work the conversion after it takes
// over.

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "os/Platform.h"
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
constexpr char DefaultCharacter = '?';

enum class Direction { Widening, Narrowing };

// Everything besides the text that decides what a conversion writes.
struct ConversionKey {
    Direction direction;
    std::uint32_t codePage;
    Dword flags;
    std::string charset;
    char substitute;

    bool operator==(const ConversionKey&) const = default;
};

// The calling thread's conversion output. A size query's result stays here, with its key and a
// copy of its text, until the next conversion: when that is the same conversion of the same
// text, it takes the result instead of converting again.
struct ThreadConversion {
    ConversionBuffer output;
    std::optional<ConversionKey> keptKey;
    std::string keptText;
    bool keptUsedDefault = false;

    bool Holds(const ConversionKey& key, std::string_view text) const noexcept {
        return keptKey && *keptKey == key && keptText == text;
    }

    // Throws std::bad_alloc.
    void Keep(const ConversionKey& key, std::string_view text, bool usedDefault) {
        keptText.assign(text);
        keptKey = key;
        keptUsedDefault = usedDefault;
    }

    void Forget() noexcept {
        keptKey.reset();
        keptText.clear();
        if (keptText.capacity() > KeptConversionBytes) keptText.shrink_to_fit();
        output.Clear();
    }
};

ThreadConversion& ThisThreadConversion() noexcept {
    thread_local ThreadConversion conversion;
    return conversion;
}

int FailConversion(Dword error) noexcept {
    SetLastError(error);
    return 0;
}

// The converted text into the caller's buffer; a size query when capacity is 0.
template <typename Unit>
int Deliver(const ConversionBuffer& converted, Unit* destination, int capacity) noexcept {
    const std::size_t units = converted.Size() / sizeof(Unit);
    if (units > INT_MAX) return FailConversion(ErrorNotEnoughMemory);
    if (capacity == 0) return static_cast<int>(units);
    if (units > static_cast<std::size_t>(capacity)) {
        return FailConversion(ErrorInsufficientBuffer);
    }
    if (units > 0) std::memcpy(destination, converted.Data(), converted.Size());
    return static_cast<int>(units);
}

// The units before the terminator. Unrolled, as the loop of char_traits takes twice as long on a
// long text; every unit is read only after the one before it was not the terminator.
std::size_t TerminatedLength(const char16_t* text) noexcept {
    for (std::size_t length = 0;; length += 4) {
        if (text[length] == 0) return length;
        if (text[length + 1] == 0) return length + 1;
        if (text[length + 2] == 0) return length + 2;
        if (text[length + 3] == 0) return length + 3;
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

// The conversion itself, into output; false with the last error set. Throws std::bad_alloc.
bool Narrow(std::uint32_t codePage, const CodePage& page, const NarrowingRules& rules,
            const char16_t* wide, std::size_t units, ConversionBuffer& output, bool& usedDefault) {
    if (codePage == CpUtf7) {
        EncodeUtf7(wide, units, output);
        return true;
    }
    if (rules.utf8) return EncodeUtf8(wide, units, rules.strict, output);
    // ASCII needs no iconv in a page that keeps it; the rest goes on from where it stops.
    const std::size_t ascii = page.asciiAsIs ? AsciiPrefixLength(wide, units) : 0;
    output.Reserve(ascii);
    for (std::size_t i = 0; i < ascii; ++i) output.Tail()[i] = static_cast<char>(wide[i]);
    output.Advance(ascii);
    if (ascii == units) return true;
    IconvConverter converter{page.charset, "WCHAR_T"};
    if (!converter.IsOpen()) {
        SetLastError(ErrorInvalidParameter);
        return false;
    }
    return NarrowText(converter, rules, wide + ascii, units - ascii, output, usedDefault);
}

bool Widen(std::uint32_t codePage, const CodePage& page, const WideningRules& rules,
           const char* narrow, std::size_t size, ConversionBuffer& output) {
    if (codePage == CpUtf7) {
        DecodeUtf7(narrow, size, output);
        return true;
    }
    // Only a text that is ASCII throughout: a decoder may join a letter to the mark after it.
    if (page.asciiAsIs && AsciiPrefixLength(narrow, size) == size) {
        output.Reserve(size * sizeof(char16_t));
        for (std::size_t i = 0; i < size; ++i) {
            const char16_t unit = static_cast<unsigned char>(narrow[i]);
            std::memcpy(output.Tail() + i * sizeof unit, &unit, sizeof unit);
        }
        output.Advance(size * sizeof(char16_t));
        return true;
    }
    IconvConverter converter{NativeUtf16, page.charset};
    if (!converter.IsOpen()) {
        SetLastError(ErrorInvalidParameter);
        return false;
    }
    return WidenText(converter, rules, narrow, size, output);
}

// The page of a code page other than UTF-7, which has none.
std::optional<CodePage> PageOf(std::uint32_t codePage) noexcept {
    if (codePage == CpUtf7) return CodePage{.charset = "UTF-7", .asciiAsIs = false};
    return FindCodePage(codePage);
}

// Runs convert unless the kept result of a size query serves, then delivers; what the call
// returns. Forgets the result unless this call is a size query.
template <typename Unit, typename Convert>
int ConvertOnce(const ConversionKey& key, std::string_view text, Unit* destination, int capacity,
                Bool* usedDefaultChar, Convert convert) {
    ThreadConversion& conversion = ThisThreadConversion();
    try {
        bool usedDefault = false;
        if (conversion.Holds(key, text)) {
            usedDefault = conversion.keptUsedDefault;
        } else {
            conversion.Forget();
            if (!convert(conversion.output, usedDefault)) {
                conversion.Forget();
                return 0;
            }
        }
        if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? 1 : 0;
        const int result = Deliver(conversion.output, destination, capacity);
        if (capacity == 0 && result > 0) {
            conversion.Keep(key, text, usedDefault);
        } else {
            conversion.Forget();
        }
        return result;
    } catch (const std::bad_alloc&) {
        conversion.Forget();
        return FailConversion(ErrorNotEnoughMemory);
    }
}

}  // namespace

int MultiByteToWideChar(std::uint32_t codePage, Dword flags, const char* multiByte,
                        int multiByteCount, char16_t* wide, int wideCount) {
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wide == nullptr && wideCount != 0)) {
        return FailConversion(ErrorInvalidParameter);
    }
    if (codePage == CpUtf7 && flags != 0) return FailConversion(ErrorInvalidFlags);
    const std::optional<CodePage> page = PageOf(codePage);
    if (!page) return FailConversion(ErrorInvalidParameter);
    const WideningRules rules{.utf8 = IsUtf8Charset(page->charset),
                              .strict = (flags & MbErrInvalidChars) != 0};
    // Length -1: the terminator too.
    const std::size_t size = multiByteCount == -1 ? std::strlen(multiByte) + 1
                                                  : static_cast<std::size_t>(multiByteCount);
    const ConversionKey key{Direction::Widening, codePage, flags, page->charset, '\0'};
    return ConvertOnce(key, std::string_view(multiByte, size), wide, wideCount, nullptr,
                       [&](ConversionBuffer& output, bool&) {
                           return Widen(codePage, *page, rules, multiByte, size, output);
                       });
}

int WideCharToMultiByte(std::uint32_t codePage, Dword flags, const char16_t* wide, int wideCount,
                        char* multiByte, int multiByteCount, const char* defaultChar,
                        Bool* usedDefaultChar) {
    if (wide == nullptr || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
        (multiByte == nullptr && multiByteCount != 0)) {
        return FailConversion(ErrorInvalidParameter);
    }
    // UTF-8 and UTF-7 hold every character, and Windows refuses a default for them.
    if ((codePage == CpUtf8 || codePage == CpUtf7) &&
        (defaultChar != nullptr || usedDefaultChar != nullptr)) {
        return FailConversion(ErrorInvalidParameter);
    }
    if (codePage == CpUtf7 && flags != 0) return FailConversion(ErrorInvalidFlags);
    const std::optional<CodePage> page = PageOf(codePage);
    if (!page) return FailConversion(ErrorInvalidParameter);
    const bool utf8 = IsUtf8Charset(page->charset);
    const NarrowingRules rules{
        .page = *page,
        .utf8 = utf8,
        .strict = utf8 && (flags & WcErrInvalidChars) != 0,
        .substitute = defaultChar != nullptr ? *defaultChar : DefaultCharacter};
    const std::size_t units =
        wideCount == -1 ? TerminatedLength(wide) + 1 : static_cast<std::size_t>(wideCount);
    const ConversionKey key{Direction::Narrowing, codePage, flags, page->charset, rules.substitute};
    const std::string_view text(reinterpret_cast<const char*>(wide), units * sizeof(char16_t));
    return ConvertOnce(key, text, multiByte, multiByteCount, usedDefaultChar,
                       [&](ConversionBuffer& output, bool& usedDefault) {
                           return Narrow(codePage, *page, rules, wide, units, output, usedDefault);
                       });
}

}  // namespace mox::platform
