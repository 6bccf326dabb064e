#pragma once
// Reading a PNG or JPEG file named on the command line into 8-bit RGBA pixels. Each build links
// the decoders it has; the interface is the same on every platform.

#include <cstdint>
#include <string>
#include <vector>

namespace mox::print {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // Row after row, four bytes a pixel: red, green, blue, alpha (255 opaque).
    std::vector<std::uint8_t> pixels;
};

// Neither side may exceed this: a larger picture is no receipt logo, and its pixels alone would
// take more than 256 MiB.
inline constexpr int LargestImageSide = 8192;

// Throws UsageError, naming the option and the file, when the file cannot be read, is neither
// PNG nor JPEG, cannot be decoded, or is larger than LargestImageSide.
RgbaImage ReadImageFile(const std::string& option, const std::string& path);

}  // namespace mox::print
