/*
 * Grows the storage on demand and appends to it. Each append first asks Reserve for room, then
 * writes at the tail and counts the bytes.
 */
#include "os/posix/text/ConversionBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace mox::platform::posix {

namespace {

constexpr std::size_t SmallestCapacity = 256;

}  // namespace

void ConversionBuffer::Reserve(std::size_t room) {
    if (room <= Room()) return;
    if (room > SIZE_MAX / 2 - size_) throw std::bad_alloc();
    // At least doubling keeps a series of small appends from copying the content each time: 256
    // full bytes and one more give 512.
    const std::size_t capacity = std::max({size_ + room, 2 * capacity_, SmallestCapacity});
    // The old storage stays until the copy is done, so a failed allocation leaves the content
    // intact.
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

std::unique_ptr<char[]> ConversionBuffer::Release() noexcept {
    size_ = 0;
    capacity_ = 0;
    return std::move(data_);
}

void ConversionBuffer::Append(const char* bytes, std::size_t count) {
    Reserve(count);
    std::memcpy(Tail(), bytes, count);
    size_ += count;
}

void ConversionBuffer::Append(char byte, std::size_t count) {
    Reserve(count);
    std::memset(Tail(), byte, count);
    size_ += count;
}

}  // namespace mox::platform::posix
