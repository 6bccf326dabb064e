#pragma once
// What each known printer model can do, compiled in from data/profiles at build time: its paper,
// fonts, code tables, Kanji systems, commands and the answers GS I gives. Nothing is read at run
// time.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mox::profiles {

struct FontColumns {
    std::string_view name;  // "Font A", "Font B", "Kanji"
    int columns;            // characters of this font across the print line
};

struct CodeTable {
    std::uint8_t number;        // n of ESC t n
    std::string_view encoding;  // the capability database's name: "CP437", "KATAKANA"
    unsigned windowsCodePage;   // 0 where no Windows code page matches
};

// A GS I n reply, as the printer sends it: one byte for n below 65, else "_" text NUL.
struct IdAnswer {
    std::uint8_t n;
    std::string_view bytes;
};

struct Commands {
    bool qr = false;           // GS ( k, QR Code
    bool pdf417 = false;       // GS ( k, PDF417
    bool rasterImage = false;  // GS v 0
    bool graphics = false;     // GS ( L
    bool bitImage = false;     // ESC *
    bool fullCut = false;
    bool partialCut = false;
    bool requestResponse = false;  // GS ( H
    bool autoStatus = false;       // GS a
    bool realTimeStatus = false;   // DLE EOT
};

struct PrinterProfile {
    std::string_view name;   // what FindProfile takes: "TM-T88V", "default"
    std::string_view model;  // as the maker names it
    std::string_view maker;
    double paperWidthMm;
    int printWidthDots;
    double dotsPerMm;
    std::span<const FontColumns> fonts;
    std::span<const CodeTable> codeTables;
    std::span<const std::string_view> kanjiEncodings;
    Commands commands;
    std::optional<double> cutterDistanceMm;  // from the print line to the knife
    bool drawerPin2;
    bool drawerPin5;
    std::span<const IdAnswer> idAnswers;
    // The facts that are this project's defaults, not the model's known facts: "" when none.
    std::string_view assumed;
    bool isDefault;
};

// Every profile, ordered by name.
std::span<const PrinterProfile> AllProfiles();
// By name, letter case aside; nothing for a name no profile has.
const PrinterProfile* FindProfile(std::string_view name);
// The generic profile, for a printer that is not known.
const PrinterProfile& DefaultProfile();

}  // namespace mox::profiles
