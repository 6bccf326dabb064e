#pragma once
// Characters of the double-byte code pages of Kanji mode, as UTF-8, one character at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mox::tools {

class MultiByteText {
  public:
    virtual ~MultiByteText() = default;
    // Empty when the bytes are no character of the code page.
    virtual std::string Convert(std::span<const std::uint8_t> character) = 0;
};

// Windows code page identifiers: 932 Shift-JIS, 20932 EUC-JP, 54936 GB18030, 950 Big5. Null
// when this machine cannot convert from the code page.
std::unique_ptr<MultiByteText> OpenMultiByteText(unsigned codePage);

}  // namespace mox::tools
