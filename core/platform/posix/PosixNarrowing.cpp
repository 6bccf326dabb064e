#include "core/platform/posix/PosixNarrowing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Platform.h"
#include "core/platform/posix/PosixErrors.h"

namespace mox::platform::posix {

namespace {

// iconv gives up a whole run's work when it stops at a unit it cannot convert, so runs are kept
// short while such units come often, and grow again while they do not.
constexpr std::size_t LongestRun = 16 * 1024;
constexpr std::size_t ShortestRun = 16;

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

// The units Windows' table of the page may treat otherwise than iconv lie in [low, low + span].
struct MendedUnits {
    char16_t low = 0xFFFF;
    char16_t span = 0;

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
    }

    bool MayHold(char16_t unit) const noexcept { return static_cast<char16_t>(unit - low) <= span; }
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
            (static_cast<std::uint16_t>(unit - mended.low) <= mended.span));
    }
    return flagged == 0;
}

// Where the run from at ends: at the first unit that needs a rule of its own, before a pair
// that limit would cut, or at limit.
std::size_t RunEnd(const CodePage& page, const MendedUnits& mended, const char16_t* text,
                   std::size_t at, std::size_t limit, std::size_t units) noexcept {
    std::size_t i = at;
    while (i < limit) {
        while (i + ScanBlock <= limit && BlockIsPlain(text + i, mended)) i += ScanBlock;
        for (const std::size_t blockEnd = std::min(limit, i + ScanBlock); i < blockEnd; ++i) {
            const char16_t unit = text[i];
            if (IsSurrogate(unit)) {
                const bool pair =
                    IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(text[i + 1]);
                if (!pair || IsTagCharacter(unit, text[i + 1]) || i + 1 == limit) return i;
                ++i;
            } else if (mended.MayHold(unit) && WindowsMappingOf(page, unit)) {
                return i;
            }
        }
    }
    return limit;
}

enum class Outcome { Converted, Unmappable, Failed };

// Appends what Windows writes for the character of length units at text, where the page has
// one. Windows' own mappings come first; a single-byte page gives no more than a byte, where
// iconv would write a base letter and a combining mark; a character iconv drops is one the page
// lacks. Failed sets the last error.
Outcome ConvertCharacter(IconvConverter& converter, const CodePage& page, const char16_t* text,
                         std::size_t length, ConversionBuffer& output) {
    if (length == 1) {
        if (const std::optional<std::string_view> windows = WindowsMappingOf(page, *text)) {
            if (windows->empty()) return Outcome::Unmappable;
            output.Append(windows->data(), windows->size());
            return Outcome::Converted;
        }
    }
    const std::size_t before = output.Size();
    const char* in = reinterpret_cast<const char*>(text);
    std::size_t left = length * sizeof(char16_t);
    const int error = converter.Convert(&in, &left, output);
    const std::size_t written = output.Size() - before;
    if (error == EILSEQ || error == EINVAL || (error == 0 && written == 0) ||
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
                            ConversionBuffer& output, bool& usedDefault) {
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
    // In UTF-8 only an unpaired surrogate.
    if (rules.strict) {
        SetLastError(ErrorNoUnicodeTranslation);
        return 0;
    }
    if (rules.utf8) {
        output.Append("\xEF\xBF\xBD", 3);  // U+FFFD
    } else {
        // One for each unit, as Windows does for a pair too.
        output.Append(rules.substitute, length);
        usedDefault = true;
    }
    return length;
}

}  // namespace

bool NarrowText(IconvConverter& converter, const NarrowingRules& rules, const char16_t* text,
                std::size_t units, ConversionBuffer& output, bool& usedDefault) {
    const MendedUnits mended(rules.page);
    std::size_t runLimit = LongestRun;
    for (std::size_t at = 0; at < units;) {
        const std::size_t limit = std::min(units, at + runLimit);
        // Where the page holds every character, iconv itself stops at the units to look at.
        const std::size_t end = rules.page.holdsEveryCharacter
                                    ? limit
                                    : RunEnd(rules.page, mended, text, at, limit, units);
        bool refused = false;
        if (end > at) {
            const std::size_t before = output.Size();
            const char* in = reinterpret_cast<const char*>(text + at);
            std::size_t left = (end - at) * sizeof(char16_t);
            const int error = converter.Convert(&in, &left, output);
            if (error != 0 && error != EILSEQ && error != EINVAL) {
                FailWithErrno(error);
                return false;
            }
            const std::size_t converted = (end - at) - left / sizeof(char16_t);
            if (rules.page.singleByte && output.Size() - before != converted) {
                // iconv decomposed or dropped a character: this part goes again one by one.
                output.Truncate(before);
                for (const std::size_t partEnd = at + converted; at < partEnd;) {
                    const std::size_t taken = NarrowCharacter(converter, rules, text, at, units,
                                                              false, output, usedDefault);
                    if (taken == 0) return false;
                    at += taken;
                }
            } else {
                at += converted;
            }
            if (error == 0) {
                runLimit = std::min(LongestRun, 2 * runLimit);
                continue;
            }
            runLimit = std::max(ShortestRun, runLimit / 2);
            // EILSEQ: a character the page lacks. EINVAL: a pair cut by the end of the run,
            // which goes on its own.
            refused = error == EILSEQ;
        }
        // A unit with a rule of its own, or the one where iconv stopped.
        const std::size_t taken =
            NarrowCharacter(converter, rules, text, at, units, refused, output, usedDefault);
        if (taken == 0) return false;
        at += taken;
    }
    if (const int error = converter.Finish(output); error != 0) {
        FailWithErrno(error);
        return false;
    }
    return true;
}

}  // namespace mox::platform::posix
