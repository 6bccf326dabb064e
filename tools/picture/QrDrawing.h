#pragma once
// The modules of a QR code (model 2), encoded with libqrencode.

#include <cstdint>
#include <optional>
#include <span>

#include "picture/DotImage.h"

namespace mox::picture {

// One dot per module; `errorLevel` is 'L', 'M', 'Q' or 'H', `version` 0 for the smallest that
// holds the data. Nothing when the data does not fit in a QR code.
std::optional<DotImage> QrModules(std::span<const std::uint8_t> data, char errorLevel,
                                  int version = 0);

}  // namespace mox::picture
