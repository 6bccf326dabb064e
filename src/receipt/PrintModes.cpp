#include "receipt/PrintModes.h"

#include <algorithm>

namespace mox::receipt {
namespace {

constexpr char Esc = 0x1B;
constexpr char Gs = 0x1D;
constexpr std::uint32_t MaxFeedStep = 255;

std::string Command(char prefix, char letter, std::uint8_t value) {
    return {prefix, letter, static_cast<char>(value)};
}

std::uint8_t SizeByte(const PrintModes& modes) {
    return static_cast<std::uint8_t>(((modes.width - 1) << 4) | (modes.height - 1));
}

}  // namespace

std::string ModeChanges(const PrintModes& has, const PrintModes& wanted) {
    std::string out;
    if (has.alignment != wanted.alignment) {
        out += Command(Esc, 'a', static_cast<std::uint8_t>(wanted.alignment));
    }
    if (has.fontB != wanted.fontB) out += Command(Esc, 'M', wanted.fontB ? 1 : 0);
    if (SizeByte(has) != SizeByte(wanted)) out += Command(Gs, '!', SizeByte(wanted));
    if (has.bold != wanted.bold) out += Command(Esc, 'E', wanted.bold ? 1 : 0);
    if (has.underline != wanted.underline) {
        out += Command(Esc, '-', static_cast<std::uint8_t>(wanted.underline));
    }
    if (has.reverse != wanted.reverse) out += Command(Gs, 'B', wanted.reverse ? 1 : 0);
    if (has.upsideDown != wanted.upsideDown) out += Command(Esc, '{', wanted.upsideDown ? 1 : 0);
    return out;
}

std::string JobStart(std::uint8_t codeTableNumber) {
    return std::string{Esc, '@'} + SelectCodeTable(codeTableNumber);
}

std::string SelectCodeTable(std::uint8_t number) {
    return Command(Esc, 't', number);
}

std::string FeedLines(std::uint8_t lines) {
    return Command(Esc, 'd', lines);
}

std::string FeedDots(std::uint32_t dots) {
    std::string out;
    while (dots > 0) {
        const std::uint32_t step = std::min(dots, MaxFeedStep);
        out += Command(Esc, 'J', static_cast<std::uint8_t>(step));
        dots -= step;
    }
    return out;
}

std::string Cut(bool partial) {
    return Command(Gs, 'V', partial ? 1 : 0);
}

std::string FeedToCutterAndCut(bool partial) {
    return Command(Gs, 'V', partial ? 'B' : 'A') + '\0';
}

std::string DrawerPulse(std::uint8_t connector, std::uint8_t onUnits, std::uint8_t offUnits) {
    return Command(Esc, 'p', connector) + static_cast<char>(onUnits) + static_cast<char>(offUnits);
}

}  // namespace mox::receipt
