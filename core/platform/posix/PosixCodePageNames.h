#pragma once
// Which iconv character set a Windows code page is.

#include <cstdint>

namespace mox::platform::posix {

// The iconv name of the code page; for CP_ACP, CP_OEMCP and CP_THREAD_ACP the character set of
// the calling thread's locale. Null for a code page with no name here. Valid until the thread's
// locale changes.
const char* CharsetOfCodePage(std::uint32_t codePage) noexcept;

bool IsUtf8Charset(const char* charset) noexcept;

}  // namespace mox::platform::posix
