#pragma once
// Lists of platform function names, as tests compare them with FakePlatform::Functions().

#include <cstddef>
#include <string>
#include <vector>

namespace mox::fake {

using Functions = std::vector<std::string>;

inline Functions operator+(Functions first, const Functions& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline Functions Repeated(const Functions& calls, std::size_t times) {
    Functions all;
    for (std::size_t i = 0; i < times; ++i) all = all + calls;
    return all;
}

}  // namespace mox::fake
