// The decoder of the build that has no libpng or libjpeg: stb_image, compiled from its
// header alone.

#include <climits>
#include <memory>

#include "MoxReceipt.h"
#include "receipt/ImageDecoding.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// stb's own limit stays above the library's, so that a picture too large is told by its size.
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace mox::receipt {
namespace {

struct PixelsFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

DecodedImage DecodeKnownFormat(std::span<const std::uint8_t> bytes, ImageFormat format) {
    if (bytes.size() > INT_MAX) return Undecodable(format, "more than 2 GiB");
    const auto length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) &&
        !Decodable(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        return SizeRefused(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    const std::unique_ptr<stbi_uc, PixelsFree> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
    if (!pixels) return Undecodable(format, stbi_failure_reason());
    DecodedImage decoded{
        MOX_RECEIPT_OK,
        {},
        {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}}};
    decoded.image.pixels.assign(pixels.get(), pixels.get() + std::size_t(width) * height * 4);
    return decoded;
}

}  // namespace mox::receipt
