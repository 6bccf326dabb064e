#pragma once
// How far the paper moves for each command, in dots: what a printing speed and a roll's length
// are measured in.

#include <cstdint>

#include "escpos/Command.h"

namespace mox::print {

class PaperFeed {
  public:
    // The dots this command feeds; it also takes the line spacing commands set.
    std::uint32_t Dots(const escpos::Command& command);

  private:
    static constexpr std::uint32_t DefaultSpacing = 30;
    std::uint32_t spacing_ = DefaultSpacing;
};

}  // namespace mox::print
