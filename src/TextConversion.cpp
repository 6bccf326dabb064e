#include "TextConversion.h"

#include <cstdint>
#include <string_view>

#include "os/Platform.h"

namespace mox {

using namespace platform;

std::optional<std::string> WideToAnsi(const char16_t* text) {
    if (text == nullptr) return std::nullopt;
    const std::u16string_view units(text);
    if (units.size() + 1 > INT32_MAX / 2) return std::nullopt;
    std::optional<std::string> narrow =
        NarrowToCodePage(CpThreadAcp, units, Unconvertible::Replace);
    // The room Windows callers give: twice the units and the terminator.
    if (!narrow || narrow->size() + 1 > 2 * (units.size() + 1)) return std::nullopt;
    narrow->resize(std::string_view(narrow->c_str()).size());
    return narrow;
}

}  // namespace mox
