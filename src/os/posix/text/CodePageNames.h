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

// Codes first to last (bytes, or pairs of a lead and a trail byte as one number) that Windows reads
// as the private-use characters from unit on, in order, where iconv reads nothing; Windows writes
// the codes for those characters again.
struct PrivateRange {
    std::uint16_t first;
    std::uint16_t last;
    char16_t unit;
};

// What Windows' double-byte pages share: which bytes lead a pair, and the character a pair or a
// lone lead byte the table lacks reads as.
struct DoubleBytes {
    // First and last byte of each range of lead bytes, in turn.
    std::string_view leadRanges;
    char16_t defaultUnit;
};

// A character the page lacks that Windows writes as a look-alike: one byte, or a lead and a trail
// byte.
struct BestFit {
    char16_t unit;
    unsigned char first;
    // 0 for a look-alike of one byte.
    unsigned char second = 0;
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
    std::span<const PrivateRange> privateUse = {};
    // Empty lead ranges for a page of single bytes.
    DoubleBytes doubleBytes = {};
    // Windows reads a byte above 0x7F as the byte without its high bit.
    bool sevenBit = false;
    // Sorted by unit.
    std::span<const BestFit> bestFits = {};
};

// The page with its iconv name; for CP_ACP, CP_OEMCP and CP_THREAD_ACP the character set of the
// calling thread's locale, as iconv has it, and for CP_MACCP the Mac code page Windows gives the
// locale's language. Nothing for a code page with no name here. The
// charset is valid until the thread's locale changes.
std::optional<CodePage> FindCodePage(std::uint32_t codePage) noexcept;

// The bytes Windows writes for one unit, at most two.
class WindowsBytes {
  public:
    WindowsBytes(std::string_view bytes) noexcept;
    std::string_view View() const noexcept { return {bytes_, size_}; }

  private:
    char bytes_[2] = {};
    std::size_t size_ = 0;
};

// Windows' best fit of the named code page, from the generated BestFitTable.cpp: empty for a page
// without one.
std::span<const BestFit> BestFitsOf(std::uint32_t codePage) noexcept;

// The look-alike Windows writes for a unit the page lacks, unless WC_NO_BEST_FIT_CHARS asks for
// the default character; nothing where it writes the default character.
std::optional<WindowsBytes> BestFitOf(const CodePage& page, char16_t unit) noexcept;

// What Windows gives for the unit where it differs from iconv: its bytes, or none for the
// default character. Nothing where iconv's mapping stands.
std::optional<WindowsBytes> WindowsMappingOf(const CodePage& page, char16_t unit) noexcept;

// How Windows reads one character: the unit, the bytes it took, and whether it counts as read
// exactly (MB_ERR_INVALID_CHARS refuses it otherwise).
struct WindowsReading {
    char16_t unit;
    std::size_t length;
    bool exact;
};

// The length of the character at the start of bytes, not empty, as Windows divides them: two for
// a lead byte of a double-byte page with a trail byte that is not NUL, else one.
std::size_t CharacterLength(const CodePage& page, std::string_view bytes) noexcept;
// How Windows reads the character at the start of bytes where iconv reads it otherwise or not at
// all; nothing where iconv's reading stands.
std::optional<WindowsReading> WindowsReadingOf(const CodePage& page,
                                               std::string_view bytes) noexcept;
// What Windows reads for a character of length bytes that iconv refuses.
WindowsReading RefusedReading(const CodePage& page, std::size_t length) noexcept;

bool IsUtf8Charset(const char* charset) noexcept;

}  // namespace mox::platform::posix
