// Text, UTF-16 text and hex text sent to a port chosen by kind and handle.

#include <cstring>
#include <new>
#include <optional>
#include <string>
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

}  // namespace

extern "C" {

int32_t MOX_API SendStringA(int32_t kind, uint32_t handle, const char* text) {
    const auto length = static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0);
    return WriteByKind(kind, handle, text != nullptr ? text : "", length);
}

int32_t MOX_API SendStringW(int32_t kind, uint32_t handle, const MoxWideChar* text,
                            uint32_t codePage) {
    using namespace platform;
    std::optional<std::string> narrow;
    if (text != nullptr) {
        narrow = NarrowToCodePage(codePage, reinterpret_cast<const char16_t*>(text),
                                  Unconvertible::Replace);
        if (!narrow && GetLastError() == ErrorNotEnoughMemory) return MOX_TEXT_NO_BUFFER;
    }
    // Text that does not convert goes as an empty text: the writer still runs, with nothing.
    const char* bytes = narrow ? narrow->c_str() : "";
    return WriteByKind(kind, handle, bytes, static_cast<uint32_t>(std::strlen(bytes)));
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
