#pragma once
// Texts the conversion for writing is held to on both backends: the same bytes and errors as the
// conversion into a string, also where the bytes outgrow the room reserved at the start (four
// bytes a unit in GB18030, two for '+' in UTF-7) and where the page or the flags are refused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/Platform.h"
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
    std::vector<WritingCase> cases = {
        {54936, longMixed, false}, {65001, longMixed, false}, {65000, longMixed, false},
        {936, longMixed, false},   {1252, longMixed, false},  {1252, longMixed, true},
        {65000, u"a", true},       {12345, u"a", false},      {1252, u"", true},
    };
    for (const CodePageVector& row : CodePageVectors)
        cases.push_back({row.codePage, row.text, false});
    return cases;
}

// How the conversion for writing parts from the conversion into a string for the case, with the
// backend's last error read by lastError; nothing where they agree.
inline std::optional<std::string> WritingDifference(const WritingCase& c,
                                                    std::uint32_t (*lastError)()) {
    using namespace platform;
    const Unconvertible unconvertible = c.exact ? Unconvertible::Fail : Unconvertible::Replace;
    const std::optional<std::string> expected = NarrowToCodePage(c.codePage, c.text, unconvertible);
    const std::uint32_t expectedError = lastError();
    const std::optional<ConvertedBytes> bytes =
        NarrowToCodePageForWriting(c.codePage, c.text, unconvertible);
    if (bytes.has_value() != expected.has_value()) return "one converts, the other fails";
    if (bytes && std::string(bytes->data.get(), bytes->size) != *expected) return "other bytes";
    if (!bytes && lastError() != expectedError) return "another error";
    return std::nullopt;
}

}  // namespace mox::test
