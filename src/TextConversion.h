#pragma once
// UTF-16 text to narrow text, for the callers that match or send what the platform gives them
// as UTF-16.

#include <optional>
#include <string>

namespace mox {

// The text in the thread's ANSI code page, converted into room for twice its units plus a
// terminator; nothing when it is null, too long for that room to be counted in an int, or does
// not convert into it.
std::optional<std::string> WideToAnsi(const char16_t* text);

}  // namespace mox
