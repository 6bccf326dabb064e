#pragma once
// Test names made from the cases' descriptions.

#include <cctype>
#include <string>

namespace mox::escpos::test {

inline std::string CaseName(const char* description) {
    std::string name;
    for (const char* c = description; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

}  // namespace mox::escpos::test
