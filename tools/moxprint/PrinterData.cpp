#include "moxprint/PrinterData.h"

#include <algorithm>

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"

namespace mox::print {
namespace {

static_assert(sizeof(MoxWideChar) == sizeof(char16_t), "SendStringW takes UTF-16 units");

// Converted, even at three bytes a unit, a piece stays far below the 65535 bytes a write
// takes.
constexpr std::size_t PieceUnits = 2048;

std::int32_t Kind(const PrinterPort& port) {
    return static_cast<std::int32_t>(port.Kind());
}

void Check(const PrinterPort& port, const char* call, std::int32_t result) {
    if (result <= 0) throw CallFailure(call, result, Kind(port));
}

bool IsLeadSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

void SendText(PrinterPort& port, const std::u16string& text, std::uint32_t codePage,
              const std::function<void(std::size_t)>& progress) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + PieceUnits);
        // A surrogate pair stays in one piece.
        if (end < text.size() && IsLeadSurrogate(text[end - 1])) --end;
        const std::u16string piece = text.substr(at, end - at);
        Check(port, "SendStringW", port.RetryWhileBusy([&] {
            return SendStringW(Kind(port), port.Handle(),
                               reinterpret_cast<const MoxWideChar*>(piece.c_str()), codePage);
        }));
        at = end;
        if (progress) progress(at);
    }
}

void SendHexText(PrinterPort& port, const std::string& hexText) {
    Check(port, "SendHexByStringA", port.RetryWhileBusy([&] {
        return SendHexByStringA(Kind(port), port.Handle(), hexText.c_str());
    }));
}

void FeedLines(PrinterPort& port, std::int32_t count) {
    Check(port, "SendCmd_LineFeed",
          port.RetryWhileBusy([&] { return SendCmd_LineFeed(Kind(port), port.Handle(), count); }));
}

void CutPaper(PrinterPort& port, bool partial) {
    Check(port, "SendCmd_CutPaper", port.RetryWhileBusy([&] {
        return SendCmd_CutPaper(Kind(port), port.Handle(), partial ? 1 : 0);
    }));
}

}  // namespace mox::print
