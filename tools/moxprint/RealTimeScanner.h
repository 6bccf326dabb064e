#pragma once
// Finds the real-time requests in the bytes a printer receives as they arrive, wherever they
// are: a printer acts on DLE EOT, DLE ENQ and DLE DC4 at once, even inside another command's
// data (an image's or a symbol's), and long before it prints what came before them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "escpos/Command.h"

namespace mox::print {

struct RealTimeRequest {
    // DLE EOT n (with a for n 7 and 8), DLE ENQ n or DLE DC4 fn with its parameters, as a
    // command StatusReply can answer.
    escpos::Command command;
    // Just past its last byte, in the piece it ended in.
    std::size_t end = 0;
};

class RealTimeScanner {
  public:
    // The requests these bytes complete; one begun in an earlier piece ends in this one.
    std::vector<RealTimeRequest> Scan(std::span<const std::uint8_t> bytes);

  private:
    std::vector<std::uint8_t> partial_;
};

// The requests inside the data of a command that carries pictures or symbols (GS v 0, ESC *,
// GS ( k, GS ( L, GS 8 L), which its own decoding took as dots: a printer acted on them all the
// same. Empty for any other command.
std::vector<RealTimeRequest> RealTimeInsideData(const escpos::Command& command);

}  // namespace mox::print
