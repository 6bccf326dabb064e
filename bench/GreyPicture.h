#pragma once
// The grey picture the receipt benchmarks print: made by a formula, so that every builder, in
// any language, gets the same pixels (bench/npm/receipt-builders.js makes it too).

#include <cstdint>
#include <vector>

namespace mox::bench {

// The printer the receipt benchmarks build for: 576 dots and 48 columns, so that their pictures
// print at their own size (the virtual printer's profile).
constexpr const char* receiptBenchProfile = "MOX-T80 virtual";

// 8-bit grey, 0 black to 255 white, row after row with no padding: a diagonal ramp with a disc
// of the inverse ramp in its middle, so that each dithering has every grey to work on.
std::vector<std::uint8_t> GreyPicture(std::uint32_t width, std::uint32_t height);

}  // namespace mox::bench
