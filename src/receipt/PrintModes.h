#pragma once
// The printer's text modes, and the commands that take the printer from one set to another.

#include <cstdint>
#include <string>

#include "receipt/TableLayout.h"

namespace mox::receipt {

enum class Underline : std::uint8_t { None = 0, Single = 1, Double = 2 };

struct PrintModes {
    bool bold = false;
    Underline underline = Underline::None;
    bool reverse = false;
    bool fontB = false;
    bool upsideDown = false;
    std::uint8_t width = 1;
    std::uint8_t height = 1;
    Alignment alignment = Alignment::Left;

    bool operator==(const PrintModes&) const = default;
};

// The commands for the modes that differ between what the printer has and what is wanted, in a
// fixed order; nothing when they agree.
std::string ModeChanges(const PrintModes& printerHas, const PrintModes& wanted);

// The bytes every job starts with: the printer reset, then the code table chosen.
std::string JobStart(std::uint8_t codeTableNumber);
// ESC t: the code table the bytes that follow print in.
std::string SelectCodeTable(std::uint8_t number);
// Blank lines (1 to 255).
std::string FeedLines(std::uint8_t lines);
// Paper moved by dots, in as many steps as it takes.
std::string FeedDots(std::uint32_t dots);
std::string Cut(bool partial);
// Lets the printer feed the last printed line past its own cutter, then cut (GS V 65/66 0).
std::string FeedToCutterAndCut(bool partial);
// A drawer pulse on pin 2 (connector 0) or pin 5 (connector 1); times in units of 2 ms.
std::string DrawerPulse(std::uint8_t connector, std::uint8_t onUnits, std::uint8_t offUnits);

}  // namespace mox::receipt
