#pragma once
// The command-line arguments as UTF-8, whatever the platform's own form.

#include <string>
#include <vector>

namespace mox::tools {

// Without the program name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace mox::tools
