#pragma once
// Texts the conversion for writing is held to on both backends: the same bytes and errors as the
// conversion into a string, also where the bytes outgrow the room reserved at the start (four
// bytes a unit in GB18030, two for '+' in UTF-7) and where the page or the flags are refused.

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace mox::test
