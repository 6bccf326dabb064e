#pragma once
// UTF-8 and UTF-16 text read into code points.

#include <optional>
#include <string>
#include <string_view>

#include "MoxPrinterDll.h"

namespace mox::receipt {

// Nothing when the text is not well formed (a stray or missing continuation, an overlong form,
// a surrogate in UTF-8, an unpaired surrogate in UTF-16).
std::optional<std::u32string> DecodeUtf8(std::string_view text);
std::optional<std::u32string> DecodeUtf16(std::u16string_view text);
// DecodeUtf16 into `out`, whose room is kept from call to call (a long text would otherwise be
// fresh pages each time); false when the text is not well formed.
bool DecodeUtf16Into(std::u16string_view text, std::u32string& out);

// The text up to its terminating zero.
std::u16string_view WideTextView(const MoxWideChar* text);

}  // namespace mox::receipt
