#pragma once
// The pictures the tests print, kept beside the tests.

#include <string>

namespace mox::print::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(MOX_FIXTURES_DIR) + "/" + name;
}

}  // namespace mox::print::test
