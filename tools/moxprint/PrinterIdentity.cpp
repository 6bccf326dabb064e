/*
 * Reads the stored answers of a printer and picks the profile that fits them best. Text answers
 * are stripped of their framing to give the maker and the model. Matching scores each candidate:
 * one that lists answers is judged by those alone, and one that lists none by its name. The
 * highest positive score wins, so a printer that fits nothing gets no profile.
 */
#include "moxprint/PrinterIdentity.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace mox::print {
namespace {

constexpr std::uint8_t ModelByteId = 1;
constexpr char TextHeader = '_';
// The answers a model gives alike on every printer: not its firmware or serial number.
constexpr std::uint8_t ModelWideIds[] = {1, 2, 3, MakerNameId, ModelNameId, FontsId};

// Compares without regard to case. The casts matter because std::tolower is undefined for a
// negative char, which a byte from 0x80 up can be.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// How many model-wide answers agree; -1 when one the printer gave disagrees, or none is shared.
int AgreeingAnswers(const PrinterIdentity& identity, const profiles::PrinterProfile& profile) {
    // For a profile that lists answers 1, 65 and 67, a printer that gave the same 1 and 67 scores
    // 2 whatever its 65 says. With a different 67 the result is -1, however many others agree.
    int agreeing = 0;
    for (const profiles::IdAnswer& expected : profile.idAnswers) {
        if (std::find(std::begin(ModelWideIds), std::end(ModelWideIds), expected.n) ==
            std::end(ModelWideIds))
            continue;
        const auto given = identity.answers.find(expected.n);
        // A question the printer left unanswered counts neither for nor against the profile.
        if (given == identity.answers.end()) continue;
        if (given->second != expected.bytes) return -1;
        ++agreeing;
    }
    return agreeing > 0 ? agreeing : -1;
}

}  // namespace

std::string PrinterIdentity::Text(std::uint8_t n) const {
    const auto answer = answers.find(n);
    if (answer == answers.end() || answer->second.size() < 2 ||
        answer->second.front() != TextHeader)
        return {};
    // Drops the header and the closing NUL: the five bytes "_ABC" NUL give the three characters
    // "ABC". The size check above keeps the subtraction from wrapping round.
    return answer->second.substr(1, answer->second.size() - 2);
}

std::string PrinterIdentity::Maker() const {
    return Text(MakerNameId);
}

std::string PrinterIdentity::Model() const {
    if (std::string name = Text(ModelNameId); !name.empty()) return name;
    const auto id = answers.find(ModelByteId);
    if (id == answers.end() || id->second.size() != 1) return {};
    char text[24];
    // Without the cast, a byte such as 0x80 in a signed char would be widened to a negative int
    // and printed with eight digits.
    std::snprintf(text, sizeof text, "model ID 0x%02X", static_cast<unsigned char>(id->second[0]));
    return text;
}

const profiles::PrinterProfile* MatchProfile(const PrinterIdentity& identity,
                                             std::span<const profiles::PrinterProfile> candidates) {
    const profiles::PrinterProfile* best = nullptr;
    int bestScore = 0;
    const std::string model = identity.Text(ModelNameId);
    for (const profiles::PrinterProfile& profile : candidates) {
        int score = 0;
        // A profile with listed answers is never tried by name, so a disagreeing answer cannot be
        // outweighed by a matching name.
        if (!profile.idAnswers.empty()) {
            score = AgreeingAnswers(identity, profile);
        } else if (!model.empty() &&
                   (SameLetters(model, profile.model) || SameLetters(model, profile.name))) {
            score = SameLetters(identity.Maker(), profile.maker) ? 2 : 1;
        }
        // Strictly greater, so among equal scores the earlier candidate stays, and scores of 0 and
        // -1 are never chosen.
        if (score > bestScore) {
            best = &profile;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace mox::print
