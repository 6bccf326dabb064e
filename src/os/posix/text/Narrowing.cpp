#include "os/posix/text/Narrowing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "os/Platform.h"
#include "os/posix/Errors.h"

namespace mox::platform::posix {

namespace {

// Characters given to iconv at once, from a buffer on the stack.
constexpr std::size_t RunUnits = 4096;
// What Windows writes for each unit of a character the page lacks.
constexpr char DefaultCharacter = '?';

static_assert(sizeof(wchar_t) == sizeof(char32_t), "glibc's wchar_t is UCS-4");

bool IsSurrogate(char16_t unit) noexcept {
    return (unit & 0xF800) == 0xD800;
}
bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// U+E0000 to U+E007F, which glibc drops without a word where the page lacks them.
bool IsTagCharacter(char16_t high, char16_t low) noexcept {
    return high == 0xDB40 && low <= 0xDC7F;
}

// The units Windows' table of the page may treat otherwise than iconv lie in [low, low + span]
// or, for its private-use characters, in [privateLow, privateLow + privateSpan].
struct MendedUnits {
    char16_t low = 0xFFFF;
    char16_t span = 0;
    char16_t privateLow = 0xFFFF;
    char16_t privateSpan = 0;

    explicit MendedUnits(const CodePage& page) noexcept {
        char16_t high = 0;
        for (const Remapping& remapping : page.remappings) {
            low = std::min(low, remapping.first);
            high = std::max(high, remapping.last);
        }
        if (!page.passedControls.empty()) {
            low = std::min<char16_t>(low, 0x80);
            high = std::max<char16_t>(high, 0x9F);
        }
        span = high >= low ? static_cast<char16_t>(high - low) : 0;
        char16_t privateHigh = 0;
        for (const PrivateRange& range : page.privateUse) {
            privateLow = std::min(privateLow, range.unit);
            privateHigh = std::max(privateHigh,
                                   static_cast<char16_t>(range.unit + (range.last - range.first)));
        }
        privateSpan =
            privateHigh >= privateLow ? static_cast<char16_t>(privateHigh - privateLow) : 0;
    }

    bool MayHold(char16_t unit) const noexcept {
        return static_cast<char16_t>(unit - low) <= span ||
               static_cast<char16_t>(unit - privateLow) <= privateSpan;
    }
};

// Units looked at together, so that the compiler can test a block of plain text at once.
constexpr std::size_t ScanBlock = 16;

// Written with integers and no early exit, so that it compiles to vector instructions.
bool BlockIsPlain(const char16_t* block, const MendedUnits& mended) noexcept {
    std::uint16_t flagged = 0;
    for (std::size_t i = 0; i < ScanBlock; ++i) {
        const std::uint16_t unit = block[i];
        flagged |= static_cast<std::uint16_t>(
            ((unit & 0xF800) == 0xD800) |
            (static_cast<std::uint16_t>(unit - mended.low) <= mended.span) |
            (static_cast<std::uint16_t>(unit - mended.privateLow) <= mended.privateSpan));
    }
    return flagged == 0;
}

struct Run {
    std::size_t end;
    // Whether it holds a surrogate pair, so that units and characters differ.
    bool pairs;
};

// Where the run from at ends: at the first unit that needs a rule of its own, before a pair
// that limit would cut, or at limit.
Run RunFrom(const CodePage& page, const MendedUnits& mended, const char16_t* text, std::size_t at,
            std::size_t limit, std::size_t units) noexcept {
    bool pairs = false;
    std::size_t i = at;
    while (i < limit) {
        while (i + ScanBlock <= limit && BlockIsPlain(text + i, mended)) i += ScanBlock;
        for (const std::size_t blockEnd = std::min(limit, i + ScanBlock); i < blockEnd; ++i) {
            const char16_t unit = text[i];
            if (IsSurrogate(unit)) {
                const bool pair =
                    IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(text[i + 1]);
                if (!pair || IsTagCharacter(unit, text[i + 1]) || i + 1 == limit) {
                    return {i, pairs};
                }
                pairs = true;
                ++i;
            } else if (mended.MayHold(unit) && WindowsMappingOf(page, unit)) {
                return {i, pairs};
            }
        }
    }
    return {limit, pairs};
}

enum class Outcome { Converted, Unmappable, Failed };

char32_t CodePointAt(const char16_t* text, std::size_t length) noexcept {
    if (length == 1) return text[0];
    return 0x10000 + ((static_cast<char32_t>(text[0]) - 0xD800) << 10) + (text[1] - 0xDC00);
}

// Appends what Windows writes for the character of length units at text, where the page has
// one. Windows' own mappings come first; a single-byte page gives no more than a byte, where
// iconv would write a base letter and a combining mark; a character iconv drops is one the page
// lacks. Failed sets the last error.
Outcome ConvertCharacter(IconvConverter& converter, const CodePage& page, const char16_t* text,
                         std::size_t length, ConversionBuffer& output) {
    if (length == 1) {
        if (const std::optional<WindowsBytes> windows = WindowsMappingOf(page, *text)) {
            const std::string_view bytes = windows->View();
            if (bytes.empty()) return Outcome::Unmappable;
            output.Append(bytes.data(), bytes.size());
            return Outcome::Converted;
        }
    }
    const std::size_t before = output.Size();
    const wchar_t character = static_cast<wchar_t>(CodePointAt(text, length));
    const char* in = reinterpret_cast<const char*>(&character);
    std::size_t left = sizeof character;
    const int error = converter.Convert(&in, &left, output);
    const std::size_t written = output.Size() - before;
    if (error == EILSEQ || (error == 0 && written == 0) ||
        (error == 0 && page.singleByte && written > 1)) {
        output.Truncate(before);
        return Outcome::Unmappable;
    }
    if (error != 0) {
        FailWithErrno(error);
        return Outcome::Failed;
    }
    return Outcome::Converted;
}

// One character at text + at by Windows' rules: the units it took, or 0 on failure. refused
// says that iconv has just stopped at it, in a run without units that Windows maps itself.
std::size_t NarrowCharacter(IconvConverter& converter, const NarrowingRules& rules,
                            const char16_t* text, std::size_t at, std::size_t units, bool refused,
                            ConversionBuffer& output) {
    const bool pair = at + 1 < units && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
    const std::size_t length = pair ? 2 : 1;
    const Outcome outcome =
        refused ? Outcome::Unmappable
                : ConvertCharacter(converter, rules.page, text + at, length, output);
    switch (outcome) {
        case Outcome::Converted:
            return length;
        case Outcome::Failed:
            return 0;
        case Outcome::Unmappable:
            break;
    }
    if (rules.strict) {
        SetLastError(ErrorNoUnicodeTranslation);
        return 0;
    }
    if (length == 1) {
        if (const std::optional<WindowsBytes> fit = BestFitOf(rules.page, text[at])) {
            output.Append(fit->View().data(), fit->View().size());
            return length;
        }
    }
    // One for each unit, as Windows does for a pair too.
    output.Append(DefaultCharacter, length);
    return length;
}

// The run's characters as code points, pairs joined; how many there are.
std::size_t CodePointsOf(const char16_t* text, std::size_t at, const Run& run,
                         wchar_t* characters) noexcept {
    if (!run.pairs) {
        // In blocks of a fixed length, so that the copy compiles to vector instructions.
        std::size_t i = at;
        for (; i + ScanBlock <= run.end; i += ScanBlock) {
            for (std::size_t k = 0; k < ScanBlock; ++k) characters[i - at + k] = text[i + k];
        }
        for (; i < run.end; ++i) characters[i - at] = text[i];
        return run.end - at;
    }
    std::size_t count = 0;
    for (std::size_t i = at; i < run.end; ++i) {
        const std::size_t length = IsHighSurrogate(text[i]) ? 2 : 1;
        characters[count++] = static_cast<wchar_t>(CodePointAt(text + i, length));
        i += length - 1;
    }
    return count;
}

// Where the first count characters from at end.
std::size_t PastCharacters(const char16_t* text, std::size_t at, const Run& run,
                           std::size_t count) noexcept {
    if (!run.pairs) return at + count;
    for (; count > 0; --count) at += IsHighSurrogate(text[at]) ? 2 : 1;
    return at;
}

}  // namespace

// The runs go to iconv as UCS-4: glibc converts that to a code page in one step, and a step
// that stops at a character the page lacks costs no more than the characters before it (from
// UTF-16 glibc converts the whole run again).
bool NarrowText(IconvConverter& converter, const NarrowingRules& rules, std::u16string_view whole,
                ConversionBuffer& output) {
    const char16_t* const text = whole.data();
    const std::size_t units = whole.size();
    // Windows counts a character whose bytes read back as another one as a best fit, which an
    // exact conversion refuses, also where iconv maps it.
    if (rules.strict) {
        for (const char16_t unit : whole) {
            if (BestFitOf(rules.page, unit)) {
                SetLastError(ErrorNoUnicodeTranslation);
                return false;
            }
        }
    }
    const MendedUnits mended(rules.page);
    wchar_t characters[RunUnits];
    for (std::size_t at = 0; at < units;) {
        const Run run =
            RunFrom(rules.page, mended, text, at, std::min(units, at + RunUnits), units);
        if (run.end == at) {
            // A unit with a rule of its own.
            const std::size_t taken =
                NarrowCharacter(converter, rules, text, at, units, false, output);
            if (taken == 0) return false;
            at += taken;
            continue;
        }
        const std::size_t count = CodePointsOf(text, at, run, characters);
        for (std::size_t next = 0; next < count;) {
            const std::size_t before = output.Size();
            const char* in = reinterpret_cast<const char*>(characters + next);
            std::size_t left = (count - next) * sizeof(wchar_t);
            const int error = converter.Convert(&in, &left, output);
            if (error != 0 && error != EILSEQ) {
                FailWithErrno(error);
                return false;
            }
            const std::size_t converted = (count - next) - left / sizeof(wchar_t);
            const std::size_t partEnd = PastCharacters(text, at, run, converted);
            if (rules.page.singleByte && output.Size() - before != converted) {
                // iconv decomposed a character: this part goes again one by one.
                output.Truncate(before);
                while (at < partEnd) {
                    const std::size_t taken =
                        NarrowCharacter(converter, rules, text, at, units, false, output);
                    if (taken == 0) return false;
                    at += taken;
                }
            }
            at = partEnd;
            next += converted;
            if (error == 0) break;
            // The character iconv stopped at is one the page lacks.
            const std::size_t taken =
                NarrowCharacter(converter, rules, text, at, units, true, output);
            if (taken == 0) return false;
            at += taken;
            ++next;
        }
    }
    if (const int error = converter.Finish(output); error != 0) {
        FailWithErrno(error);
        return false;
    }
    return true;
}

}  // namespace mox::platform::posix
