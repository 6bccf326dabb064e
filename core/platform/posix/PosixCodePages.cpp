// MultiByteToWideChar and WideCharToMultiByte through iconv, repairing what iconv refuses the
// way Windows does with flags 0: U+FFFD for bytes that are no character, the default character
// for a character the code page lacks.

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "core/Platform.h"
#include "core/platform/posix/PosixCodePageNames.h"
#include "core/platform/posix/PosixErrors.h"

namespace mox::platform {

namespace {

using namespace posix;

constexpr Dword MbErrInvalidChars = 0x0008;
constexpr Dword WcErrInvalidChars = 0x0080;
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
    // bytes it stands for; 0 gives up, with the last error set. Throws std::bad_alloc.
    template <typename Repair>
    bool ConvertAll(const char* input, std::size_t size, std::string& output, Repair repair) {
        char* in = const_cast<char*>(input);
        std::size_t left = size;
        for (;;) {
            const int error = Step(&in, &left, output);
            if (error == 0) break;
            if (error == E2BIG) continue;
            if (error != EILSEQ && error != EINVAL) {
                FailWithErrno(error);
                return false;
            }
            const std::size_t skipped = repair(in, left, output);
            if (skipped == 0) return false;
            in += skipped;
            left -= skipped;
        }
        // Back to the initial shift state, for character sets that have one.
        if (const int error = Step(nullptr, nullptr, output); error != 0) {
            FailWithErrno(error);
            return false;
        }
        return true;
    }

  private:
    // One iconv call into a scratch buffer: its errno, or 0 when all the input went.
    int Step(char** in, std::size_t* left, std::string& output) {
        char chunk[1024];
        char* out = chunk;
        std::size_t room = sizeof chunk;
        const std::size_t result = iconv(cd_, in, left, &out, &room);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        output.append(chunk, static_cast<std::size_t>(out - chunk));
        return error;
    }

    iconv_t cd_;
};

char16_t UnitAt(const char* position) noexcept {
    char16_t unit;
    std::memcpy(&unit, position, sizeof unit);
    return unit;
}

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

}  // namespace

int MultiByteToWideChar(std::uint32_t codePage, Dword flags, const char* multiByte,
                        int multiByteCount, char16_t* wide, int wideCount) {
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wide == nullptr && wideCount != 0)) {
        return FailConversion(ErrorInvalidParameter);
    }
    const char* charset = CharsetOfCodePage(codePage);
    if (charset == nullptr) return FailConversion(ErrorInvalidParameter);
    const bool utf8 = IsUtf8Charset(charset);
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
        return utf8 ? MaximalUtf8Subpart(position, left) : 1;
    };
    try {
        IconvConverter converter{NativeUtf16, charset};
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
    const char* charset = CharsetOfCodePage(codePage);
    if (charset == nullptr) return FailConversion(ErrorInvalidParameter);
    const bool utf8 = IsUtf8Charset(charset);
    const bool strict = utf8 && (flags & WcErrInvalidChars) != 0;
    const char substitute = defaultChar != nullptr ? *defaultChar : DefaultCharacter;
    const std::size_t units = wideCount == -1 ? std::char_traits<char16_t>::length(wide) + 1
                                              : static_cast<std::size_t>(wideCount);
    bool usedDefault = false;

    const auto replaceUnconvertible = [&](const char* position, std::size_t left,
                                          std::string& output) -> std::size_t {
        const char16_t unit = UnitAt(position);
        const bool pair = IsHighSurrogate(unit) && left >= 2 * sizeof(char16_t) &&
                          IsLowSurrogate(UnitAt(position + sizeof(char16_t)));
        const bool unpaired = !pair && (IsHighSurrogate(unit) || IsLowSurrogate(unit));
        if (unpaired && utf8) {
            if (strict) {
                SetLastError(ErrorNoUnicodeTranslation);
                return 0;
            }
            output.append("\xEF\xBF\xBD");  // U+FFFD
            return sizeof(char16_t);
        }
        output.push_back(substitute);
        usedDefault = true;
        return pair ? 2 * sizeof(char16_t) : sizeof(char16_t);
    };
    try {
        IconvConverter converter{charset, NativeUtf16};
        if (!converter.IsOpen()) return FailConversion(ErrorInvalidParameter);
        std::string converted;
        if (!converter.ConvertAll(reinterpret_cast<const char*>(wide), units * sizeof(char16_t),
                                  converted, replaceUnconvertible)) {
            return 0;
        }
        if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? 1 : 0;
        return Deliver(converted, multiByte, multiByteCount);
    } catch (const std::bad_alloc&) {
        return FailConversion(ErrorNotEnoughMemory);
    }
}

}  // namespace mox::platform
