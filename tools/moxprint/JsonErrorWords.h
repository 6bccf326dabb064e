#pragma once
// What nlohmann-json's exceptions say, without their own tag.

#include <string>

namespace mox::print {

// "[json.exception.parse_error.101] parse error at line 2, column 5: ..." -> "parse error at
// line 2, column 5: ...".
inline std::string JsonErrorWords(const char* what) {
    std::string words = what;
    const auto tag = words.find("] ");
    if (words.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
        words.erase(0, tag + 2);
    return words;
}

}  // namespace mox::print
