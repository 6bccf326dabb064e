/*
 * Converts single characters of a Windows code page to UTF-8 by way of UTF-16. OpenMultiByteText
 * checks the code page first and returns null for an invalid one, so the converter need not check
 * again.
 */
#include "platform/MultiByteText.h"

#include <windows.h>

namespace mox::tools {
namespace {

class WindowsText final : public MultiByteText {
  public:
    explicit WindowsText(unsigned codePage) : codePage_(codePage) {}

    // Expects the complete bytes of one character; empty or invalid input, or more than 4 UTF-16
    // units of output, gives an empty string.
    std::string Convert(std::span<const std::uint8_t> character) override {
        wchar_t wide[4];
        const int units = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS,
                                              reinterpret_cast<const char*>(character.data()),
                                              static_cast<int>(character.size()), wide, 4);
        if (units <= 0) return {};
        // Large enough: 4 UTF-16 units take at most 12 bytes of UTF-8.
        char utf8[16];
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
        return size > 0 ? std::string(utf8, size) : std::string();
    }

  private:
    unsigned codePage_;
};

}  // namespace

std::unique_ptr<MultiByteText> OpenMultiByteText(unsigned codePage) {
    if (!IsValidCodePage(codePage)) return nullptr;
    return std::make_unique<WindowsText>(codePage);
}

}  // namespace mox::tools
