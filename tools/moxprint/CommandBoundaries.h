#pragma once
// Where in a job's byte stream a status request may go without the printer taking it as another
// command's parameters: between whole commands, or anywhere inside text. Fed the bytes before
// they are sent, it also tells where a piece may end. A command whose end it cannot find within a
// bounded number of bytes leaves the rest of the stream unknown: nowhere safe.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "escpos/Decoder.h"

namespace mox::print {

class CommandBoundaries {
  public:
    // The bytes that follow those added so far.
    void Add(std::span<const std::uint8_t> bytes);
    std::uint64_t Added() const { return added_; }
    // Whether the first `offset` bytes end on a boundary. Offsets asked must not go down.
    bool SafeAt(std::uint64_t offset);
    // The last boundary in (from, to], if any is known; `from` must not go down either.
    std::optional<std::uint64_t> LastSafeIn(std::uint64_t from, std::uint64_t to);

  private:
    // What lies below `offset` will not be asked again.
    void Forget(std::uint64_t offset);
    void AddSafe(std::uint64_t first, std::uint64_t last);

    escpos::Decoder decoder_{false};
    std::vector<escpos::Command> decoded_;
    // Closed ranges of safe offsets, in order, none below the last offset asked.
    std::deque<std::pair<std::uint64_t, std::uint64_t>> safe_{{0, 0}};
    std::uint64_t added_ = 0;
    bool lost_ = false;
};

}  // namespace mox::print
