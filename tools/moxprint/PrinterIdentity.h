#pragma once
// What a printer says of itself through GS I n, and the printer profile those answers match.

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "PrinterProfiles.h"

namespace mox::print {

struct PrinterIdentity {
    // GS I n answer, as sent: one byte for n below 65, else "_" text NUL.
    std::map<std::uint8_t, std::string> answers;

    // The text of a "_" text NUL answer; empty when none came.
    std::string Text(std::uint8_t n) const;
    std::string Maker() const;
    // GS I 67's name, else the model ID byte of GS I 1 ("model ID 0x20"), else empty.
    std::string Model() const;
};

inline constexpr std::uint8_t FirmwareId = 65;
inline constexpr std::uint8_t MakerNameId = 66;
inline constexpr std::uint8_t ModelNameId = 67;
inline constexpr std::uint8_t SerialNumberId = 68;
inline constexpr std::uint8_t FontsId = 69;

// The profile whose GS I answers agree with the printer's (the firmware version and serial
// number aside, which differ between printers of one model), the most agreeing first; else a
// profile that lists no answers but has the model's name (GS I 67) as its model or name. Null
// when none does.
const profiles::PrinterProfile* MatchProfile(
    const PrinterIdentity& identity,
    std::span<const profiles::PrinterProfile> candidates = profiles::AllProfiles());

}  // namespace mox::print
