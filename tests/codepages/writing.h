#pragma once
// Texts the conversion in pieces is held to on both backends: together the pieces are the bytes
// of the conversion into a string, with its errors, also where the bytes outgrow a piece's room
// (four bytes a unit in GB18030, two for '+' in UTF-7), where pairs fall on every place a piece
// may end, and where the page or the flags are refused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/Platform.h"
#include "os/TextPieces.h"
#include "vectors.h"

namespace mox::test {

struct WritingCase {
    std::uint32_t codePage;
    std::u16string text;
    bool exact;
};

inline std::vector<WritingCase> WritingCases() {
    std::u16string longMixed;
    for (int i = 0; i < 3000; ++i) longMixed += u"a\u00E9\u4E2D\U0001F600+";
    // Three units a step, so that a pair straddles each power of two in turn.
    std::u16string longPairs;
    for (int i = 0; i < 50000; ++i) longPairs += u"\u00E9\U0001F600";
    std::vector<WritingCase> cases = {
        {54936, longMixed, false}, {65001, longMixed, false}, {65000, longMixed, false},
        {936, longMixed, false},   {1252, longMixed, false},  {1252, longMixed, true},
        {65000, u"a", true},       {12345, u"a", false},      {1252, u"", true},
        {1252, longPairs, false},  {65001, longPairs, false}, {936, longPairs, false},
        {54936, longPairs, false},
    };
    for (const CodePageVector& row : CodePageVectors)
        cases.push_back({row.codePage, row.text, false});
    return cases;
}

// How the conversion in pieces parts from the conversion into a string for the case, with the
// backend's last error read by lastError; nothing where they agree. A piece must end with a whole
// character: an unpaired surrogate at its end would be one the text does not have.
inline std::optional<std::string> WritingDifference(const WritingCase& c,
                                                    std::uint32_t (*lastError)()) {
    using namespace platform;
    const Unconvertible unconvertible = c.exact ? Unconvertible::Fail : Unconvertible::Replace;
    const std::optional<std::string> expected = NarrowToCodePage(c.codePage, c.text, unconvertible);
    const std::uint32_t expectedError = lastError();
    struct Joined final : NarrowedPieces {
        bool Take(std::string_view piece) override {
            bytes += piece;
            return true;
        }
        std::string bytes;
    } joined;
    TextPieces text(c.text);
    const bool converted = NarrowToCodePageInPieces(c.codePage, text, unconvertible, joined);
    if (converted != expected.has_value()) return "one converts, the other fails";
    if (converted && joined.bytes != *expected) return "other bytes";
    if (!converted && lastError() != expectedError) return "another error";
    return std::nullopt;
}

}  // namespace mox::test
