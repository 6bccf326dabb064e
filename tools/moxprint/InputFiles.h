#pragma once
// Files named on the command line, read whole.

#include <string>

namespace mox::print {

// Throws UsageError, naming the option, when the file cannot be read.
std::string ReadInputFile(const std::string& option, const std::string& path);

}  // namespace mox::print
