#pragma once
// What the printer's status bytes and automatic status blocks tell, as MOX_CONDITION_ bits.

#include <array>
#include <cstdint>

namespace mox {

// The answers to DLE EOT 1 to 4, kept as they come: answered says which of them came.
struct StatusAnswers {
    std::array<std::uint8_t, 4> raw{};
    std::array<bool, 4> answered{};

    // request is 1 to 4.
    void Note(std::uint8_t request, std::uint8_t byte) {
        raw[request - 1] = byte;
        answered[request - 1] = true;
    }
    bool Any() const { return answered[0] || answered[1] || answered[2] || answered[3]; }
};

// Conditions only from the answers that came: a missing offline answer says nothing of online.
std::uint32_t ConditionsOfAnswers(const StatusAnswers& answers);
std::uint32_t ConditionsOfAutomaticStatus(const std::array<std::uint8_t, 4>& block);

// The answer to DLE EOT request tells of a reason the printer does not print now (paper out,
// cover open, an error); offline alone is not one, as a printer goes offline for a moment while
// paper is fed.
bool AnswerStopsPrinting(std::uint8_t request, std::uint8_t byte);
bool AnswerSaysOffline(std::uint8_t request, std::uint8_t byte);

}  // namespace mox
