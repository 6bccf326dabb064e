#pragma once
// The barcode systems of GS k: how much data each takes, which bytes it can encode, and the
// human-readable text printed under the bars.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "escpos/Command.h"

namespace mox::escpos {

// The system selected by m of GS k, for both forms (m 0-6 and m 65-79); nothing for any other m.
struct BarcodeSystem {
    std::string_view name;
    // Data bytes in the first form: at most this many (0: up to the NUL or the first byte
    // outside the set); in the second form n must lie in [minCount, maxCount].
    std::uint8_t fixedMax;
    std::uint8_t minCount;
    std::uint8_t maxCount;
    // Empty: every byte.
    std::string_view characters;
};
const BarcodeSystem* FindBarcodeSystem(std::uint8_t m);

// True for the first form of GS k (m 0-6): data ended by a NUL, a count or a foreign byte.
inline bool IsNulEndedBarcode(std::uint8_t m) {
    return m <= 6;
}

// The parameter bytes after "GS k" of the first form, once `params` (from m on) settles them:
// the fixed count of digits, a NUL (taken), or a byte outside the set (left for new data).
// `scanned` bytes were looked at before without ending it.
std::optional<std::uint64_t> NulEndedBarcodeLength(std::span<const std::uint8_t> params,
                                                   std::size_t scanned);
// The parameter bytes of the second form: m n and the n bytes, or only m n when n is out of
// the system's range (the rest is then new data).
std::uint64_t CountedBarcodeLength(std::uint8_t m, std::uint8_t n);

// The data of a decoded GS k, without m, n or the ending NUL.
std::span<const std::uint8_t> BarcodeData(const Command& barcode);

// What a printer prints under the bars: CODE128's code-set and function selectors ({A {B {C
// {S {1-{4) are left out, "{{" is "{", and code set C shows each byte as two digits.
std::string HumanReadableText(std::uint8_t m, std::span<const std::uint8_t> data);

// Why a printer prints nothing for this barcode although its data has the system's length and
// characters ("EAN-13 not printed: check digit 7 should be 3"); nothing when it prints.
std::optional<std::string> UnprintedBarcode(std::uint8_t m, std::span<const std::uint8_t> data);

}  // namespace mox::escpos
