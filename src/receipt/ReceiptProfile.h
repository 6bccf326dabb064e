#pragma once
// What the builder needs to know of a printer, looked up by the profile's name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mox::receipt {

struct ReceiptProfile {
    std::string_view name;
    // Characters per line at width 1.
    std::uint32_t columnsFontA;
    std::uint32_t columnsFontB;
    // The code page text is converted to, and the ESC t number that selects it.
    std::uint32_t codePage;
    std::uint8_t codeTableNumber;
    bool hasCutter;
    // How far below the print head the cutter sits, in dots of feed.
    std::uint32_t cutterDistanceDots;
    bool hasDrawer;
    // Dots across the print line.
    std::uint32_t printWidthDots;
    // The image and symbol commands the printer has: GS v 0, ESC *, GS ( k QR and PDF417.
    bool rasterImage;
    bool bitImage;
    bool nativeQr;
    bool nativePdf417;
};

// Null or empty names the generic printer; nothing for an unknown name.
std::optional<ReceiptProfile> FindReceiptProfile(const char* name);

}  // namespace mox::receipt
