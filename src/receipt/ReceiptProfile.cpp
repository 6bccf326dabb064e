#include "receipt/ReceiptProfile.h"

#include <array>
#include <cstring>

namespace mox::receipt {
namespace {

// Stands in for the shared printer profile table until the builder reads that one.
constexpr std::array Profiles{
    ReceiptProfile{.name = "generic",
                   .columnsFontA = 48,
                   .columnsFontB = 64,
                   .codePage = 437,
                   .codeTableNumber = 0,
                   .hasCutter = true,
                   .cutterDistanceDots = 120,
                   .hasDrawer = true,
                   .printWidthDots = 576,
                   .rasterImage = true,
                   .bitImage = true,
                   .nativeQr = true,
                   .nativePdf417 = true},
    ReceiptProfile{.name = "compact-58",
                   .columnsFontA = 32,
                   .columnsFontB = 42,
                   .codePage = 858,
                   .codeTableNumber = 19,
                   .hasCutter = true,
                   .cutterDistanceDots = 300,
                   .hasDrawer = false,
                   .printWidthDots = 384,
                   .rasterImage = false,
                   .bitImage = true,
                   .nativeQr = false,
                   .nativePdf417 = false},
};

}  // namespace

std::optional<ReceiptProfile> FindReceiptProfile(const char* name) {
    if (name == nullptr || *name == '\0') return Profiles.front();
    for (const ReceiptProfile& profile : Profiles) {
        if (profile.name == name) return profile;
    }
    return std::nullopt;
}

}  // namespace mox::receipt
