#include "escpos/Barcodes.h"

#include <algorithm>
#include <array>

namespace mox::escpos {
namespace {

constexpr std::string_view Digits = "0123456789";
constexpr std::string_view Code39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./";
constexpr std::string_view CodabarCharacters = "0123456789ABCDabcd$+-./:";

// m 0-6 and 65-71 are the same seven systems in the two forms.
constexpr std::array Systems{
    BarcodeSystem{"UPC-A", 12, 11, 12, Digits},
    BarcodeSystem{"UPC-E", 12, 6, 12, Digits},
    BarcodeSystem{"EAN-13", 13, 12, 13, Digits},
    BarcodeSystem{"EAN-8", 8, 7, 8, Digits},
    BarcodeSystem{"CODE39", 0, 1, 255, Code39Characters},
    BarcodeSystem{"ITF", 0, 2, 254, Digits},
    BarcodeSystem{"CODABAR", 0, 2, 255, CodabarCharacters},
    BarcodeSystem{"CODE93", 0, 1, 255, {}},
    BarcodeSystem{"CODE128", 0, 2, 255, {}},
    BarcodeSystem{"GS1-128", 0, 2, 255, {}},
    BarcodeSystem{"GS1 DataBar Omnidirectional", 0, 13, 13, Digits},
    BarcodeSystem{"GS1 DataBar Truncated", 0, 13, 13, Digits},
    BarcodeSystem{"GS1 DataBar Limited", 0, 13, 13, Digits},
    BarcodeSystem{"GS1 DataBar Expanded", 0, 2, 255, {}},
    BarcodeSystem{"CODE128 auto", 0, 1, 255, {}},
};

constexpr std::uint8_t Code128 = 73;
// The systems whose last digit, when given, checks the others: UPC-A, EAN-13, EAN-8.
constexpr std::array<std::size_t, 3> CheckedSystems{0, 2, 3};

// The modulo-10 check digit of UPC and EAN: weights 3 and 1 from the rightmost data digit.
char CheckDigit(std::span<const std::uint8_t> digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool InSet(const BarcodeSystem& system, std::uint8_t byte) {
    return system.characters.empty() ||
           system.characters.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

const BarcodeSystem* FindBarcodeSystem(std::uint8_t m) {
    const int index = m <= 6 ? m : m - 65;
    if (index < 0 || index >= static_cast<int>(Systems.size())) return nullptr;
    return &Systems[index];
}

std::optional<std::uint64_t> NulEndedBarcodeLength(std::span<const std::uint8_t> params,
                                                   std::size_t scanned) {
    if (params.empty()) return std::nullopt;
    const BarcodeSystem& system = *FindBarcodeSystem(params[0]);
    for (std::size_t i = std::max<std::size_t>(1, scanned); i < params.size(); ++i) {
        if (params[i] == 0) return i + 1;
        if (!InSet(system, params[i])) return i;
        if (system.fixedMax != 0 && i == system.fixedMax) return i + 1;
    }
    return std::nullopt;
}

std::uint64_t CountedBarcodeLength(std::uint8_t m, std::uint8_t n) {
    const BarcodeSystem* system = FindBarcodeSystem(m);
    if (system != nullptr && (n < system->minCount || n > system->maxCount)) return 2;
    return 2 + std::uint64_t{n};
}

std::span<const std::uint8_t> BarcodeData(const Command& barcode) {
    const std::span<const std::uint8_t> bytes(barcode.bytes);
    if (bytes.size() < 3) return {};
    if (IsNulEndedBarcode(bytes[2])) {
        auto data = bytes.subspan(3);
        if (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
        return data;
    }
    if (bytes.size() < 4) return {};
    return bytes.subspan(4, std::min<std::size_t>(bytes[3], bytes.size() - 4));
}

std::string HumanReadableText(std::uint8_t m, std::span<const std::uint8_t> data) {
    std::string text;
    if (m != Code128) {
        text.assign(data.begin(), data.end());
        return text;
    }
    char codeSet = 'B';
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t byte = data[i];
        if (byte == '{' && i + 1 < data.size()) {
            const char selector = static_cast<char>(data[++i]);
            if (selector == '{') text += '{';
            if (selector == 'A' || selector == 'B' || selector == 'C') codeSet = selector;
            continue;
        }
        if (codeSet == 'C') {
            text += static_cast<char>('0' + byte / 10 % 10);
            text += static_cast<char>('0' + byte % 10);
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::optional<std::string> UnprintedBarcode(std::uint8_t m, std::span<const std::uint8_t> data) {
    const BarcodeSystem* system = FindBarcodeSystem(m);
    if (system == nullptr || std::find(CheckedSystems.begin(), CheckedSystems.end(),
                                       system - Systems.data()) == CheckedSystems.end())
        return std::nullopt;
    if (data.size() != system->fixedMax ||
        !std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b >= '0' && b <= '9'; }))
        return std::nullopt;
    const char wanted = CheckDigit(data.first(data.size() - 1));
    if (static_cast<char>(data.back()) == wanted) return std::nullopt;
    return std::string(system->name) + " not printed: check digit " +
           static_cast<char>(data.back()) + " should be " + wanted;
}

}  // namespace mox::escpos
