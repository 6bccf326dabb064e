#pragma once
// Black-and-white pictures as the printer's image commands: what images and drawn symbols share.

#include <cstdint>
#include <string>
#include <vector>

#include "receipt/ReceiptProfile.h"

namespace mox::receipt {

// One byte a dot, 1 for black, row after row.
struct DotBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> dots;
};

// The bitmap as the profile's image commands (GS v 0 bands, else ESC *), placed across the
// print line as alignment (MOX_RECEIPT_ALIGN_) says, its bytes holding no real-time command.
// The placement is white dots before the bitmap, so the printer must be left-justified
// (ReceiptBuilder::AddBitmap sees to it); dots past the print line are cut off.
std::string ImageCommands(const DotBitmap& bitmap, const ReceiptProfile& profile,
                          std::int32_t alignment);

// One ESC * 33 band (24 dots high, a column a dot) of the bitmap's first 24 rows, as wide as it,
// for a place within a line of text; its bytes hold no real-time command.
std::string InlineBitImage(const DotBitmap& bitmap);

}  // namespace mox::receipt
