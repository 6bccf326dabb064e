#include "platform/Arguments.h"

namespace mox::tools {

// Linux passes the arguments as the bytes that were typed, which are UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace mox::tools
