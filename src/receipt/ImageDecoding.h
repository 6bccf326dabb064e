#pragma once
// PNG and JPEG bytes decoded to RGBA. Each build links the decoders it has (libpng and libjpeg
// on Linux, stb_image on Windows); the answers are the same.

#include <cstdint>
#include <span>
#include <string>

#include "receipt/GreyImage.h"

namespace mox::receipt {

struct DecodedImage {
    // MOX_RECEIPT_OK, MOX_RECEIPT_BAD_IMAGE for bytes that are no PNG or JPEG or do not decode
    // (cut short or corrupt too), MOX_RECEIPT_BAD_SIZE for a side of more than LargestImageSide
    // or a picture whose pixels would take more than ImageMemoryBudget.
    std::int32_t result;
    std::string words;
    RgbaImage image;
};

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

// What decoding one picture may take: its RGBA pixels and the grey copy made of them, so that a
// small file of a huge picture is refused before it is decoded.
inline constexpr std::uint64_t ImageMemoryBudget = std::uint64_t{128} << 20;

// ---- For the decoders ----

enum class ImageFormat { Png, Jpeg };

// Each build's decoder, given bytes that begin as the format's files do.
DecodedImage DecodeKnownFormat(std::span<const std::uint8_t> bytes, ImageFormat format);

bool SidesInRange(std::uint32_t width, std::uint32_t height);
// Sides in range, and pixels within ImageMemoryBudget.
bool Decodable(std::uint32_t width, std::uint32_t height);
// Why a picture of this size is not decoded.
DecodedImage SizeRefused(std::uint32_t width, std::uint32_t height);
DecodedImage Undecodable(ImageFormat format, const char* reason);

}  // namespace mox::receipt
