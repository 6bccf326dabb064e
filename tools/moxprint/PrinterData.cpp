/*
 * Sends text, hex data, line feeds and cuts through the library's own calls, repeating a call
 * while a network printer is busy. Each function also works out the bytes its call stands for and
 * hands them to the port, which uses them to follow where commands end. Those bytes are for
 * bookkeeping only; what reaches the printer is produced by the library call. Any final result of
 * zero or less becomes an exception that names the call.
 */
#include "moxprint/PrinterData.h"

#include <algorithm>
#include <optional>
#include <vector>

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

bool IsTrailSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// ASCII as it is and any other character as one printable byte: what tells where commands end.
std::vector<std::uint8_t> LikeSent(const std::u16string& text) {
    // The trail half of a surrogate pair is skipped, so a pair counts as one character: "A"
    // followed by an emoji, three units in all, gives the two bytes "A?".
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text)
        if (!IsTrailSurrogate(unit))
            bytes.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : std::uint8_t{'?'});
    return bytes;
}

std::optional<std::uint8_t> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

bool IsHexSeparator(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// As the library reads checked hex text: pairs of digits, a lone digit between separators.
std::vector<std::uint8_t> HexBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < text.size();) {
        if (IsHexSeparator(text[at])) {
            ++at;
            continue;
        }
        // Take "1B 4 0A": "1B" gives 0x1B; "4" has a separator after it, so it is alone and gives
        // 0x04; then "0A" gives 0x0A.
        const bool alone = at + 1 == text.size() || IsHexSeparator(text[at + 1]);
        const auto high = alone ? std::uint8_t{0} : HexDigit(text[at]).value_or(0);
        const auto low = HexDigit(alone ? text[at] : text[at + 1]).value_or(0);
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        // Two is right for a lone digit too: it steps over the digit and the separator behind it,
        // or just past the end of the text, where the loop stops.
        at += 2;
    }
    return bytes;
}

}  // namespace

void SendText(PrinterPort& port, const std::u16string& text, std::uint32_t codePage,
              const std::function<void(std::size_t)>& progress) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + PieceUnits);
        // A surrogate pair stays in one piece.
        if (end < text.size() && IsLeadSurrogate(text[end - 1])) --end;
        // The call gets no length, so the piece must be a string of its own, ended by a NUL, and
        // not a view into the whole text.
        const std::u16string piece = text.substr(at, end - at);
        Check(port, "SendStringW", port.RetryWhileBusy(LikeSent(piece), [&] {
            return port.Call([&](std::uint32_t handle) {
                return SendStringW(Kind(port), handle,
                                   reinterpret_cast<const MoxWideChar*>(piece.c_str()), codePage);
            });
        }));
        // Reached only once the piece was accepted, since Check throws otherwise; progress
        // therefore never counts units that failed.
        at = end;
        if (progress) progress(at);
    }
}

void SendHexText(PrinterPort& port, const std::string& hexText) {
    Check(port, "SendHexByStringA", port.RetryWhileBusy(HexBytes(hexText), [&] {
        return port.Call([&](std::uint32_t handle) {
            return SendHexByStringA(Kind(port), handle, hexText.c_str());
        });
    }));
}

void FeedLines(PrinterPort& port, std::int32_t count) {
    // `count` must not be negative, as it becomes the size of this vector.
    const std::vector<std::uint8_t> feeds(static_cast<std::size_t>(count), '\n');
    Check(port, "SendCmd_LineFeed", port.RetryWhileBusy(feeds, [&] {
        return port.Call(
            [&](std::uint32_t handle) { return SendCmd_LineFeed(Kind(port), handle, count); });
    }));
}

void CutPaper(PrinterPort& port, bool partial) {
    // GS V with 0 for a full or 1 for a partial cut. It must stay in step with the argument of the
    // call below.
    const std::uint8_t cut[] = {0x1D, 'V', static_cast<std::uint8_t>(partial ? 1 : 0)};
    Check(port, "SendCmd_CutPaper", port.RetryWhileBusy(cut, [&] {
        return port.Call([&](std::uint32_t handle) {
            return SendCmd_CutPaper(Kind(port), handle, partial ? 1 : 0);
        });
    }));
}

}  // namespace mox::print
