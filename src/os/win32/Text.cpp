// The text conversions on Windows: Windows' own converters, asked for the size of the output and
// then to convert into exactly that room.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <utility>

#include "os/Platform.h"
#include "os/TextPieces.h"

namespace mox::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text passes to Win32 unconverted");

// The pages whose converter takes WC_ERR_INVALID_CHARS; any other refuses it.
constexpr std::uint32_t Gb18030CodePage = 54936;

bool Refuse(DWORD error) {
    ::SetLastError(error);
    return false;
}

template <typename Text>
std::optional<Text> Failure(DWORD error) {
    Refuse(error);
    return std::nullopt;
}

// convert(nullptr, 0) gives the size, convert(output, size) the text; 0 is a failure unless the
// converter left no error, as UTF-7 does for bits that make no whole unit. Windows refuses an
// empty input, which the callers answer themselves.
template <typename Text, typename Convert>
std::optional<Text> SizeThenConvert(std::size_t inputSize, Convert convert) {
    if (inputSize > INT_MAX) return Failure<Text>(ERROR_NOT_ENOUGH_MEMORY);
    ::SetLastError(ERROR_SUCCESS);
    const int size = convert(nullptr, 0);
    if (size == 0) {
        if (::GetLastError() == ERROR_SUCCESS) return Text{};
        return std::nullopt;
    }
    try {
        Text output(static_cast<std::size_t>(size), typename Text::value_type{});
        if (convert(output.data(), size) != size) return std::nullopt;
        return output;
    } catch (const std::bad_alloc&) {
        return Failure<Text>(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// The WideCharToMultiByte calls of one text with the flags Unconvertible asks for; refusal is
// the error Windows itself would give for the flags, 0 when it takes them.
struct Narrowing {
    Narrowing(std::uint32_t page, Unconvertible unconvertible) : codePage(page) {
        if (unconvertible != Unconvertible::Fail) return;
        // UTF-7 writes every unit and takes no flags: Windows itself would refuse them.
        if (codePage == CP_UTF7) {
            refusal = ERROR_INVALID_FLAGS;
        } else if (codePage == CP_UTF8 || codePage == Gb18030CodePage) {
            flags = WC_ERR_INVALID_CHARS;
        } else {
            // Elsewhere a character the page lacks shows only as the default character; a best
            // fit would hide it.
            flags = WC_NO_BEST_FIT_CHARS;
            usedDefaultReport = &usedDefault;
        }
    }
    Narrowing(const Narrowing&) = delete;
    Narrowing& operator=(const Narrowing&) = delete;

    int Convert(std::u16string_view text, char* output, int room) {
        return ::WideCharToMultiByte(codePage, flags, reinterpret_cast<const wchar_t*>(text.data()),
                                     static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)),
                                     output, room, nullptr, usedDefaultReport);
    }

    std::uint32_t codePage;
    DWORD flags = 0;
    DWORD refusal = 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultReport = nullptr;
};

// The room of one piece: small enough to stay in the processor's cache.
constexpr std::size_t PieceRoom = 64 * 1024;

}  // namespace

std::optional<std::string> NarrowToCodePage(std::uint32_t codePage, std::u16string_view text,
                                            Unconvertible unconvertible) {
    if (text.empty()) return std::string{};
    Narrowing narrowing{codePage, unconvertible};
    if (narrowing.refusal != 0) return Failure<std::string>(narrowing.refusal);
    std::optional<std::string> narrow = SizeThenConvert<std::string>(
        text.size(), [&](char* output, int room) { return narrowing.Convert(text, output, room); });
    if (narrow && narrowing.usedDefault) return Failure<std::string>(ERROR_NO_UNICODE_TRANSLATION);
    return narrow;
}

bool NarrowToCodePageInPieces(std::uint32_t codePage, TextPieces& text, Unconvertible unconvertible,
                              NarrowedPieces& pieces) {
    // A page that cannot say how many bytes a unit takes, and UTF-7, go whole: the conversion
    // gives its own error for a page Windows lacks.
    CPINFO info{};
    const bool whole =
        codePage == CP_UTF7 || !::GetCPInfo(codePage, &info) || info.MaxCharSize == 0;
    const std::size_t units = whole ? 0 : std::max<std::size_t>(2, PieceRoom / info.MaxCharSize);
    std::u16string_view piece = whole ? text.Rest() : text.Next(units);
    if (piece.empty()) return true;
    if (whole) {
        const std::optional<std::string> narrow = NarrowToCodePage(codePage, piece, unconvertible);
        if (!narrow) return false;
        pieces.Take(*narrow);
        return true;
    }
    Narrowing narrowing{codePage, unconvertible};
    const std::size_t room = units * info.MaxCharSize;
    const std::unique_ptr<char[]> output(new (std::nothrow) char[room]);
    if (!output) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
    for (; !piece.empty(); piece = text.Next(units)) {
        const int size = narrowing.Convert(piece, output.get(), static_cast<int>(room));
        if (size == 0) return false;
        if (narrowing.usedDefault) return Refuse(ERROR_NO_UNICODE_TRANSLATION);
        if (!pieces.Take({output.get(), static_cast<std::size_t>(size)})) return true;
    }
    return true;
}

std::optional<std::u16string> WidenFromCodePage(std::uint32_t codePage, std::string_view bytes,
                                                Unconvertible unconvertible) {
    if (bytes.empty()) return std::u16string{};
    const DWORD flags = unconvertible == Unconvertible::Fail ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    return SizeThenConvert<std::u16string>(bytes.size(), [&](char16_t* output, int room) {
        return ::MultiByteToWideChar(codePage, flags, bytes.data(), size,
                                     reinterpret_cast<wchar_t*>(output), room);
    });
}

}  // namespace mox::platform
