#pragma once
// Which iconv character set a Windows code page is, and where Windows' table of the page gives
// other bytes than iconv's.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mox::platform::posix {

inline constexpr std::uint32_t CpMacCp = 2;
inline constexpr std::uint32_t CpUtf7 = 65000;

// Units first to last that Windows turns into bytes other than iconv's: into these bytes, or with
// bytes null into the default character.
struct Remapping {
    char16_t first;
    char16_t last;
    const char* bytes;
};

struct CodePage {
    const char* charset;
    // Windows gives at most one byte for each unit, where iconv may decompose a character.
    bool singleByte = false;
    // C1 controls that Windows sends as the byte of the same value, where iconv has no mapping.
    std::string_view passedControls = {};
    std::span<const Remapping> remappings = {};
    // Bytes 0x00 to 0x7F are the units of the same value both ways, as iconv has the page.
    bool asciiAsIs = true;
};

// The page with its iconv name; for CP_ACP, CP_OEMCP and CP_THREAD_ACP the character set of the
// calling thread's locale, as iconv has it, and for CP_MACCP the Mac code page Windows gives the
// locale's language. Nothing for a code page with no name here. The
// charset is valid until the thread's locale changes.
std::optional<CodePage> FindCodePage(std::uint32_t codePage) noexcept;

// What Windows gives for the unit where it differs from iconv: its bytes, or an empty view for
// the default character. Nothing where iconv's mapping stands.
std::optional<std::string_view> WindowsMappingOf(const CodePage& page, char16_t unit) noexcept;

bool IsUtf8Charset(const char* charset) noexcept;

}  // namespace mox::platform::posix
