#pragma once
// The name iconv knows a Windows code page by.

#include <string>

namespace mox::tools {

std::string IconvName(unsigned codePage);

}  // namespace mox::tools
