#pragma once
// What the builder needs to know of a printer, taken from the shared profile table by name.

#include <cstdint>
#include <optional>
#include <string_view>

#include "receipt/CodeTables.h"

namespace mox::receipt {

struct ReceiptProfile {
    std::string_view name;
    // Characters per line at width 1; 0 where the printer has no font B.
    std::uint32_t columnsFontA;
    std::uint32_t columnsFontB;
    // The tables text may go in, in the order they are tried; the job starts in the first.
    TextTables codeTables;
    // The first of the printer's Kanji encodings; empty where it has none.
    std::string_view kanjiEncoding;
    bool fullCut;
    bool partialCut;
    // How far below the print head the cutter sits, in dots of feed, where the profile knows it.
    std::optional<std::uint32_t> cutterDistanceDots;
    bool drawerPin2;
    bool drawerPin5;
    // Dots across the print line.
    std::uint32_t printWidthDots;
    // The image and symbol commands the printer has: GS v 0, ESC *, GS ( k QR and PDF417.
    bool rasterImage;
    bool bitImage;
    bool nativeQr;
    bool nativePdf417;
};

// Null or empty names the generic printer; nothing for a name no profile has (letter case aside).
std::optional<ReceiptProfile> FindReceiptProfile(const char* name);

}  // namespace mox::receipt
