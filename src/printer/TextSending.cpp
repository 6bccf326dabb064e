// Text, UTF-16 text and hex text sent to a port chosen by kind and handle.

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MoxPrinterDll.h"
#include "TextConversion.h"
#include "os/Platform.h"
#include "printer/HexText.h"
#include "printer/PortKindDispatch.h"

using namespace mox;

namespace {

int32_t SendHexText(int32_t kind, uint32_t handle, const char* text) {
    if (text == nullptr) return MOX_HEX_NO_BYTES;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::strlen(text) + 1);
    } catch (const std::bad_alloc&) {
        return MOX_HEX_NO_BUFFER;
    }
    const std::uint32_t count = HexTextToBytes(text, bytes.data());
    if (count == 0) return MOX_HEX_NO_BYTES;
    return WriteByKind(kind, handle, bytes.data(), count);
}

// The units before the terminator, four looked at in each step: a long text is counted at a
// few units a cycle, where the one-by-one count of a view is one. Never reads past the
// terminator.
std::u16string_view TerminatedText(const char16_t* text) noexcept {
    std::size_t units = 0;
    for (;; units += 4) {
        if (text[units] == 0) break;
        if (text[units + 1] == 0) return {text, units + 1};
        if (text[units + 2] == 0) return {text, units + 2};
        if (text[units + 3] == 0) return {text, units + 3};
    }
    return {text, units};
}

// The bytes before the first NUL, eight at a time: the test for a zero byte in a word takes a
// few integer steps, where not every C library's memchr is quick.
std::size_t BytesBeforeNul(const char* bytes, std::size_t size) noexcept {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    std::size_t at = 0;
    for (; at + 2 * sizeof(std::uint64_t) <= size; at += 2 * sizeof(std::uint64_t)) {
        std::uint64_t words[2];
        std::memcpy(words, bytes + at, sizeof words);
        if ((((words[0] - Ones) & ~words[0]) | ((words[1] - Ones) & ~words[1])) & Highs) break;
    }
    while (at < size && bytes[at] != 0) ++at;
    return at;
}

}  // namespace

extern "C" {

int32_t MOX_API SendStringA(int32_t kind, uint32_t handle, const char* text) {
    const auto length = static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0);
    return WriteByKind(kind, handle, text != nullptr ? text : "", length);
}

int32_t MOX_API SendStringW(int32_t kind, uint32_t handle, const MoxWideChar* text,
                            uint32_t codePage) {
    using namespace platform;
    std::optional<ConvertedBytes> narrow;
    if (text != nullptr) {
        narrow = NarrowToCodePageForWriting(codePage,
                                            TerminatedText(reinterpret_cast<const char16_t*>(text)),
                                            Unconvertible::Replace);
        if (!narrow && GetLastError() == ErrorNotEnoughMemory) return MOX_TEXT_NO_BUFFER;
    }
    // Text that does not convert goes as an empty text: the writer still runs, with nothing.
    if (!narrow || narrow->size == 0) return WriteByKind(kind, handle, "", 0);
    // The send stops at the first NUL of the conversion, as it did when the bytes were a C string.
    const char* bytes = narrow->data.get();
    return WriteByKind(kind, handle, bytes,
                       static_cast<uint32_t>(BytesBeforeNul(bytes, narrow->size)));
}

int32_t MOX_API SendHexByStringA(int32_t kind, uint32_t handle, const char* text) {
    return SendHexText(kind, handle, text);
}

int32_t MOX_API SendHexByStringW(int32_t kind, uint32_t handle, const MoxWideChar* text) {
    const std::optional<std::string> narrow = WideToAnsi(reinterpret_cast<const char16_t*>(text));
    if (!narrow) return MOX_HEX_NO_BYTES;
    return SendHexText(kind, handle, narrow->c_str());
}

}  // extern "C"
