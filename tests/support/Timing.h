#pragma once

#include <chrono>
#include <utility>

namespace mox::test {

// How long the call took, to be checked against loose bounds only.
template <typename Call>
std::chrono::milliseconds DurationOf(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Call>(call)();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace mox::test
