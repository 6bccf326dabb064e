#pragma once
// A growing byte area that conversions write into directly, without the zero fill of a string:
// a text of a megabyte touches only the room its bytes take.

#include <cstddef>
#include <memory>

namespace mox::platform::posix {

class ConversionBuffer {
  public:
    const char* Data() const noexcept { return data_.get(); }
    std::size_t Size() const noexcept { return size_; }

    // Where the next bytes go, and how many fit there.
    char* Tail() noexcept { return data_.get() + size_; }
    std::size_t Room() const noexcept { return capacity_ - size_; }
    // Counts bytes written at Tail().
    void Advance(std::size_t count) noexcept { size_ += count; }
    void Truncate(std::size_t size) noexcept { size_ = size; }
    // The storage with the content, which the buffer no longer holds.
    std::unique_ptr<char[]> Release() noexcept;

    // At least room bytes after the content; throws std::bad_alloc.
    void Reserve(std::size_t room);
    void Append(const char* bytes, std::size_t count);
    void Append(char byte, std::size_t count);

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace mox::platform::posix
