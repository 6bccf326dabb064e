#pragma once
// Storage a caller handed back, kept by its one owner until it is used again.

#include <utility>
#include <vector>

namespace mox::escpos {

// An empty vector: the last one handed back when there is one.
template <typename T>
std::vector<T> TakeSpare(std::vector<std::vector<T>>& spares) {
    if (spares.empty()) return {};
    std::vector<T> spare = std::move(spares.back());
    spares.pop_back();
    return spare;
}

}  // namespace mox::escpos
