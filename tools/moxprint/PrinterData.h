#pragma once
// The library's printer-data calls on an open port. Each throws PrinterFailure with the call's
// result when the call fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "moxprint/PrinterPort.h"

namespace mox::print {

// Sent in pieces with SendStringW, converted to `codePage`; `progress` gets the UTF-16 units
// sent so far.
void SendText(PrinterPort& port, const std::u16string& text, std::uint32_t codePage,
              const std::function<void(std::size_t)>& progress = {});
// With SendHexByStringA.
void SendHexText(PrinterPort& port, const std::string& hexText);
void FeedLines(PrinterPort& port, std::int32_t count);
void CutPaper(PrinterPort& port, bool partial);

}  // namespace mox::print
