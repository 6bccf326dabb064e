/*
 * Converts the bytes 0x80 to 0xFF one at a time through a single iconv descriptor, opened with the
 * name IconvName gives. A byte that does not convert, or that becomes a C1 control, leaves an
 * empty string. Only a failed open makes the call return false, and the table is then untouched.
 */
#include "platform/CodePageGlyphs.h"

#include <iconv.h>

#include <string>

#include "platform/posix/IconvNames.h"

namespace mox::tools {
namespace {

class Converter {
  public:
    explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    // iconv_open reports failure as -1, not null, and such a value must not reach iconv_close.
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(char byte) {
        char out[8];
        char* in = &byte;
        size_t inLeft = 1;
        char* outPos = out;
        size_t outLeft = sizeof out;
        // Back to the initial state, so that a byte refused before cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &inLeft, &outPos, &outLeft) == static_cast<size_t>(-1)) return {};
        return std::string(out, outPos);
    }

  private:
    iconv_t cd_;
};

// U+0080 to U+009F are controls, not characters a receipt shows.
bool IsC1Control(const std::string& utf8) {
    // U+0085 is C2 85 and counts as a control; U+00A0 is C2 A0 and does not.
    return utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2 &&
           static_cast<unsigned char>(utf8[1]) < 0xA0;
}

}  // namespace

bool HighHalfGlyphs(unsigned codePage, std::array<std::string, 128>& glyphs) {
    Converter converter(IconvName(codePage));
    if (!converter.Valid()) return false;
    for (unsigned i = 0; i < glyphs.size(); ++i) {
        std::string glyph = converter.Convert(static_cast<char>(0x80 + i));
        glyphs[i] = IsC1Control(glyph) ? std::string() : std::move(glyph);
    }
    return true;
}

}  // namespace mox::tools
