/*
 * Opens an iconv descriptor for one of four code pages and wraps it in an object that converts one
 * character per call. The descriptor passes to IconvText, which closes it when destroyed. A code
 * page outside the list and a failed iconv_open both give null.
 */
#include "platform/MultiByteText.h"

#include <iconv.h>

namespace mox::tools {
namespace {

const char* IconvName(unsigned codePage) {
    switch (codePage) {
        case 932:
            return "CP932";
        case 20932:
            return "EUC-JP";
        case 54936:
            return "GB18030";
        case 950:
            return "CP950";
        default:
            return nullptr;
    }
}

// Not copyable, because two copies would close the same descriptor.
class IconvText final : public MultiByteText {
  public:
    explicit IconvText(iconv_t cd) : cd_(cd) {}
    IconvText(const IconvText&) = delete;
    IconvText& operator=(const IconvText&) = delete;
    ~IconvText() override { iconv_close(cd_); }

    std::string Convert(std::span<const std::uint8_t> character) override {
        char out[16];
        // iconv wants a non-const pointer but does not write to the input.
        char* in = const_cast<char*>(reinterpret_cast<const char*>(character.data()));
        size_t inLeft = character.size();
        char* outPos = out;
        size_t outLeft = sizeof out;
        // Each call starts from the initial state, independent of the character before.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A lead byte without its trail byte makes iconv fail, so an incomplete character gives an
        // empty string.
        if (iconv(cd_, &in, &inLeft, &outPos, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return {};
        return std::string(out, outPos);
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::unique_ptr<MultiByteText> OpenMultiByteText(unsigned codePage) {
    const char* name = IconvName(codePage);
    if (name == nullptr) return nullptr;
    const iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvText>(cd);
}

}  // namespace mox::tools
