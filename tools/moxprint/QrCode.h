#pragma once
// QR codes: as the printer's own QR command (GS ( k), or as dots for a printer without one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "moxprint/ImageRaster.h"

namespace mox::print {

enum class QrErrorLevel : std::uint8_t { L, M, Q, H };

// L, M, Q or H in either case; throws UsageError for anything else.
QrErrorLevel ParseQrErrorLevel(std::string_view text);

// Throws UsageError when the text is empty or more than a QR code of that level holds.
void CheckQrText(std::string_view text, QrErrorLevel level);

// Model 2, module size, error level, store the text, print: the five GS ( k functions.
std::vector<std::uint8_t> QrCommands(std::string_view text, int moduleDots, QrErrorLevel level);

// The symbol with its quiet zone of 4 modules, each module `moduleDots` square. Throws
// UsageError when it is wider than `widthDots`.
Bitmap QrBitmap(const std::string& text, int moduleDots, QrErrorLevel level, int widthDots);

}  // namespace mox::print
