#include "TextConversion.h"

#include <cstdint>
#include <new>
#include <string_view>

#include "os/Platform.h"

namespace mox {

using namespace platform;

std::optional<std::string> WideToAnsi(const char16_t* text) {
    if (text == nullptr) return std::nullopt;
    const std::size_t units = std::u16string_view(text).size();
    if (units + 1 > INT32_MAX / 2) return std::nullopt;
    const int size = static_cast<int>(2 * (units + 1));
    try {
        std::string buffer(static_cast<std::size_t>(size), '\0');
        if (WideCharToMultiByte(CpThreadAcp, 0, text, -1, buffer.data(), size, nullptr, nullptr) ==
            0) {
            return std::nullopt;
        }
        buffer.resize(std::string_view(buffer.c_str()).size());
        return buffer;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace mox
