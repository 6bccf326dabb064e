#pragma once
// Turns an ESC/POS byte stream into commands as its bytes arrive: a command cut across two
// pieces waits for the rest, and text comes out as soon as it is seen.

#include <cstdint>
#include <span>
#include <vector>

#include "escpos/Command.h"

namespace mox::escpos {

class Decoder {
  public:
    // Appends to `out` every command completed by these bytes.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out);
    // The stream has ended: a command it ended inside comes out as Truncated.
    void Finish(std::vector<Command>& out);

  private:
    std::vector<std::uint8_t> pending_;
    std::uint64_t pendingOffset_ = 0;
};

// The commands of a whole stream.
std::vector<Command> DecodeAll(std::span<const std::uint8_t> bytes);

}  // namespace mox::escpos
