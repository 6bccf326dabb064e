#pragma once
// Hex text checked before it goes to SendHexByStringA, by the same rules the library reads it
// with: hex digits, in runs between blanks, CRs and LFs.

#include <string_view>

namespace mox::print {

// Throws UsageError naming the first character the library would refuse, or when the text has
// no digit at all.
void CheckHexText(std::string_view hexText);

}  // namespace mox::print
