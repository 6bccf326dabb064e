#include "moxprint/QrCode.h"

#include <cctype>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// Bytes a version 40 symbol holds at each level, the most any QR code stores as bytes.
constexpr std::size_t MostBytes[] = {2953, 2331, 1663, 1273};

void AppendFunction(std::vector<std::uint8_t>& out, std::uint8_t function,
                    std::initializer_list<std::uint8_t> parameters, std::string_view data = {}) {
    const std::size_t length = 2 + parameters.size() + data.size();
    out.insert(out.end(), {0x1D, '(', 'k', static_cast<std::uint8_t>(length & 0xFF),
                           static_cast<std::uint8_t>(length >> 8), '1', function});
    out.insert(out.end(), parameters);
    out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

QrErrorLevel ParseQrErrorLevel(std::string_view text) {
    if (text.size() == 1) {
        switch (std::toupper(static_cast<unsigned char>(text[0]))) {
            case 'L':
                return QrErrorLevel::L;
            case 'M':
                return QrErrorLevel::M;
            case 'Q':
                return QrErrorLevel::Q;
            case 'H':
                return QrErrorLevel::H;
        }
    }
    throw UsageError(
        "--qr-ecc takes L, M, Q or H (7, 15, 25 or 30 % of the code may be lost), "
        "not '" +
        std::string(text) + "'");
}

void CheckQrText(std::string_view text, QrErrorLevel level) {
    if (text.empty()) throw UsageError("--qr is empty; give the text or address to encode");
    const std::size_t most = MostBytes[static_cast<int>(level)];
    if (text.size() > most) {
        throw UsageError("--qr: " + std::to_string(text.size()) +
                         " bytes are more than a QR code holds at error level " +
                         "LMQH"[static_cast<int>(level)] + " (" + std::to_string(most) +
                         "); shorten the text or choose --qr-ecc L");
    }
}

std::vector<std::uint8_t> QrCommands(std::string_view text, int moduleDots, QrErrorLevel level) {
    std::vector<std::uint8_t> out;
    AppendFunction(out, 'A', {'2', 0});
    AppendFunction(out, 'C', {static_cast<std::uint8_t>(moduleDots)});
    AppendFunction(out, 'E', {static_cast<std::uint8_t>('0' + static_cast<int>(level))});
    AppendFunction(out, 'P', {'0'}, text);
    AppendFunction(out, 'Q', {'0'});
    return out;
}

}  // namespace mox::print
