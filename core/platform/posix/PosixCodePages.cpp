// MultiByteToWideChar and WideCharToMultiByte through iconv, repairing what iconv refuses the
// way Windows does with flags 0: U+FFFD for bytes that are no character, the default character
// for a character the code page lacks, and Windows' own mappings where its table differs.

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/Platform.h"
#include "core/platform/posix/PosixCodePageNames.h"
#include "core/platform/posix/PosixErrors.h"

namespace mox::platform {

namespace {

using namespace posix;

constexpr std::uint32_t CpUtf7 = 65000;

constexpr const char* NativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t ReplacementCharacter = u'\uFFFD';
constexpr char DefaultCharacter = '?';

class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from) noexcept : cd_(iconv_open(to, from)) {}
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    ~IconvConverter() {
        if (IsOpen()) iconv_close(cd_);
    }

    bool IsOpen() const noexcept { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input and appends it to output. Where iconv stops at input it cannot
    // convert, repair(position, bytesLeft, output) appends a replacement and returns how many
    // bytes it stands for (bytesLeft may be 0); 0 gives up, with the last error set. Throws
    // std::bad_alloc.
    template <typename Repair>
    bool ConvertAll(const char* input, std::size_t size, std::string& output, Repair repair) {
        const char* in = input;
        std::size_t left = size;
        for (;;) {
            const int error = ConvertPiece(&in, &left, output);
            if (error == 0) break;
            if (error != EILSEQ && error != EINVAL) {
                FailWithErrno(error);
                return false;
            }
            const std::size_t skipped = repair(in, left, output);
            if (skipped == 0) return false;
            // glibc's CP949 refuses some undefined pairs after consuming them, leaving less
            // than the repair stands for.
            const std::size_t consumed = std::min(skipped, left);
            in += consumed;
            left -= consumed;
        }
        return Finish(output);
    }

    // Converts input up to its end or to the first byte iconv cannot convert, where in is left;
    // the errno of that stop, or 0. Throws std::bad_alloc.
    int ConvertPiece(const char** in, std::size_t* left, std::string& output) {
        int error;
        do {
            error = Step(in, left, output);
        } while (error == E2BIG);
        return error;
    }

    // Back to the initial shift state, for character sets that have one.
    bool Finish(std::string& output) {
        if (const int error = Step(nullptr, nullptr, output); error != 0) {
            FailWithErrno(error);
            return false;
        }
        return true;
    }

  private:
    // One iconv call into a scratch buffer: its errno, or 0 when all the input went.
    int Step(const char** in, std::size_t* left, std::string& output) {
        char chunk[1024];
        char* out = chunk;
        std::size_t room = sizeof chunk;
        const std::size_t result = iconv(cd_, const_cast<char**>(in), left, &out, &room);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        output.append(chunk, static_cast<std::size_t>(out - chunk));
        return error;
    }

    iconv_t cd_;
};

bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The length of the longest start of a well-formed UTF-8 sequence, at least 1: the bytes that
// one U+FFFD replaces, as Unicode recommends and Windows does.
std::size_t MaximalUtf8Subpart(const char* position, std::size_t left) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(position);
    const unsigned char lead = bytes[0];
    std::size_t trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    std::size_t length = 1;
    while (length <= trailing && length < left && bytes[length] >= low && bytes[length] <= high) {
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

void AppendUnit(std::string& output, char16_t unit) {
    output.append(reinterpret_cast<const char*>(&unit), sizeof unit);
}

// The converted text into the caller's buffer; a size query when capacity is 0.
template <typename Unit>
int Deliver(const std::string& converted, Unit* destination, int capacity) noexcept {
    const std::size_t units = converted.size() / sizeof(Unit);
    if (units > INT_MAX) {
        SetLastError(ErrorNotEnoughMemory);
        return 0;
    }
    if (capacity == 0) return static_cast<int>(units);
    if (units > static_cast<std::size_t>(capacity)) {
        SetLastError(ErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(destination, converted.data(), converted.size());
    return static_cast<int>(units);
}

int FailConversion(Dword error) noexcept {
    SetLastError(error);
    return 0;
}

enum class Outcome { Converted, Unmappable, Failed };

// Appends what Windows writes for the character of length units at text, where the page has
// one. Windows' own mappings come first; a single-byte page gives no more than a byte, where
// iconv would write a base letter and a combining mark. Failed sets the last error.
Outcome ConvertCharacter(IconvConverter& converter, const CodePage& page, const char16_t* text,
                         std::size_t length, std::string& output) {
    if (length == 1) {
        if (const std::optional<std::string_view> windows = WindowsMappingOf(page, *text)) {
            if (windows->empty()) return Outcome::Unmappable;
            output.append(*windows);
            return Outcome::Converted;
        }
    }
    const std::size_t before = output.size();
    const char* in = reinterpret_cast<const char*>(text);
    std::size_t left = length * sizeof(char16_t);
    const int error = converter.ConvertPiece(&in, &left, output);
    const bool decomposed = error == 0 && page.singleByte && output.size() - before > 1;
    if (error == EILSEQ || error == EINVAL || decomposed) {
        output.resize(before);
        return Outcome::Unmappable;
    }
    if (error != 0) {
        FailWithErrno(error);
        return Outcome::Failed;
    }
    return Outcome::Converted;
}

}  // namespace

int MultiByteToWideChar(std::uint32_t codePage, Dword flags, const char* multiByte,
                        int multiByteCount, char16_t* wide, int wideCount) {
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wide == nullptr && wideCount != 0)) {
        return FailConversion(ErrorInvalidParameter);
    }
    const std::optional<CodePage> page = FindCodePage(codePage);
    if (!page) return FailConversion(ErrorInvalidParameter);
    const bool utf8 = IsUtf8Charset(page->charset);
    const bool strict = (flags & MbErrInvalidChars) != 0;
    // Length -1: the terminator too.
    const std::size_t size = multiByteCount == -1 ? std::strlen(multiByte) + 1
                                                  : static_cast<std::size_t>(multiByteCount);

    const auto replaceInvalid = [utf8, strict](const char* position, std::size_t left,
                                               std::string& output) -> std::size_t {
        if (strict) {
            SetLastError(ErrorNoUnicodeTranslation);
            return 0;
        }
        AppendUnit(output, ReplacementCharacter);
        return utf8 && left > 0 ? MaximalUtf8Subpart(position, left) : 1;
    };
    try {
        IconvConverter converter{NativeUtf16, page->charset};
        if (!converter.IsOpen()) return FailConversion(ErrorInvalidParameter);
        std::string converted;
        if (!converter.ConvertAll(multiByte, size, converted, replaceInvalid)) return 0;
        return Deliver(converted, wide, wideCount);
    } catch (const std::bad_alloc&) {
        return FailConversion(ErrorNotEnoughMemory);
    }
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
    const std::optional<CodePage> page = FindCodePage(codePage);
    if (!page) return FailConversion(ErrorInvalidParameter);
    const bool utf8 = IsUtf8Charset(page->charset);
    const bool strict = utf8 && (flags & WcErrInvalidChars) != 0;
    const char substitute = defaultChar != nullptr ? *defaultChar : DefaultCharacter;
    const std::size_t units = wideCount == -1 ? std::char_traits<char16_t>::length(wide) + 1
                                              : static_cast<std::size_t>(wideCount);
    bool usedDefault = false;
    try {
        IconvConverter converter{page->charset, NativeUtf16};
        if (!converter.IsOpen()) return FailConversion(ErrorInvalidParameter);
        std::string converted;
        for (std::size_t at = 0; at < units;) {
            const bool pair =
                at + 1 < units && IsHighSurrogate(wide[at]) && IsLowSurrogate(wide[at + 1]);
            const std::size_t length = pair ? 2 : 1;
            switch (ConvertCharacter(converter, *page, wide + at, length, converted)) {
                case Outcome::Converted:
                    break;
                case Outcome::Failed:
                    return 0;
                case Outcome::Unmappable:
                    // In UTF-8 only an unpaired surrogate.
                    if (strict) return FailConversion(ErrorNoUnicodeTranslation);
                    if (utf8) {
                        converted.append("\xEF\xBF\xBD");  // U+FFFD
                    } else {
                        // One for each unit, as Windows does for a pair too.
                        converted.append(length, substitute);
                        usedDefault = true;
                    }
                    break;
            }
            at += length;
        }
        if (!converter.Finish(converted)) return 0;
        if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? 1 : 0;
        return Deliver(converted, multiByte, multiByteCount);
    } catch (const std::bad_alloc&) {
        return FailConversion(ErrorNotEnoughMemory);
    }
}

}  // namespace mox::platform
